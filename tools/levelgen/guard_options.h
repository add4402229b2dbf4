#pragma once
// Words a guard line may end with, `key=value`, that set what its kind's prefab leaves at the
// default: `health=N` (the guard's currentHealth, e.g. a captain who takes four star hits).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace levelgen {

struct GuardOptions {
    std::optional<int> health;
};

/// Removes the `key=value` words from a guard line's tokens and returns what they set. Throws
/// std::invalid_argument naming the word on an unknown key or a value out of range.
GuardOptions TakeGuardOptions(std::vector<std::string>& tokens);

}  // namespace levelgen
