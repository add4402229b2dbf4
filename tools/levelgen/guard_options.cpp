/*
 * Reads and checks the `key=value` words among a guard line's tokens, then erases them, so the
 * caller's vector keeps only the positional words in their order.
 */
#include "guard_options.h"

#include <algorithm>

namespace levelgen {

GuardOptions TakeGuardOptions(std::vector<std::string>& tokens) {
    GuardOptions o;
    const auto isOption = [](const std::string& w) { return w.find('=') != std::string::npos; };
    for (const std::string& w : tokens) {
        if (!isOption(w)) continue;
        const std::string key = w.substr(0, w.find('=')), value = w.substr(w.find('=') + 1);
        if (key != "health") throw std::invalid_argument("unknown guard option " + w);
        std::size_t used = 0;
        int health = 0;
        try {
            // For `12x` stoi returns 12 with `used` 2, short of size 3, so the word is refused;
            // empty or overflowing digits throw instead.
            health = std::stoi(value, &used);
        } catch (const std::logic_error&) {
            used = 0;
        }
        // A guard with no health is dead at his first frame; above this no blow would matter.
        if (used == 0 || used != value.size() || health < 1 || health > 100000)
            throw std::invalid_argument("health is a whole number from 1 to 100000: " + w);
        o.health = health;
    }
    // Reached only once every option passed: a throw leaves the tokens untouched.
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(), isOption), tokens.end());
    return o;
}

}  // namespace levelgen
