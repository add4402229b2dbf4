/*
 * Turns the settings of one simulated ad network into an AdNetworkConfig and answers per-placement
 * questions from it. FromSettings reads plain numbers and lists through the Settings getters, then
 * walks the raw JSON for the nested fill table and card texts. Out-of-range numbers are clamped
 * and malformed nested entries are skipped, so loading does not stop on them. FillFor and
 * IsRewarded only read the finished config.
 */
#include "platform/kits/ads/ad_network_config.h"

#include <algorithm>

#include "platform/prefs/settings.h"

namespace nb {

namespace {
// No simulated ad waits or plays longer than this; a larger value is a typo, and past int
// range it would break the card's countdown.
constexpr float kMaxSeconds = 600;

bool Contains(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}
}  // namespace

float AdNetworkConfig::FillFor(std::string_view placement) const {
    const auto it = placementFill.find(placement);
    // An explicit entry wins even over the banner rate: a banner placement listed at 0.2 fills at
    // 0.2, whatever bannerFillRate says.
    if (it != placementFill.end()) return it->second;
    return Contains(bannerPlacements, placement) ? bannerFillRate : fillRate;
}

bool AdNetworkConfig::IsRewarded(std::string_view placement) const {
    return Contains(rewardedPlacements, placement);
}

AdNetworkConfig AdNetworkConfig::FromSettings(const Settings& settings, std::string_view network) {
    AdNetworkConfig c;
    const std::string own = "ads." + std::string(network) + ".";
    // The shared value is looked up first because it serves as the default of the network's own
    // lookup.
    auto number = [&](std::string_view key, float def) {
        const float shared = settings.GetFloat("ads." + std::string(key), def);
        return settings.GetFloat(own + std::string(key), shared);
    };
    auto rate = [&](std::string_view key, float def) { return std::clamp(number(key, def), 0.0f, 1.0f); };
    c.fillRate = rate("fillRate", c.fillRate);
    c.bannerFillRate = rate("bannerFillRate", c.bannerFillRate);
    c.failRate = rate("failRate", c.failRate);
    c.readyDelay = std::clamp(number("readyDelay", c.readyDelay), 0.0f, kMaxSeconds);
    c.cardSeconds = std::clamp(number("cardSeconds", c.cardSeconds), 0.0f, kMaxSeconds);
    // A negative seed becomes 0 before the cast; -5 would otherwise wrap to a huge unsigned value.
    c.seed = static_cast<std::uint64_t>(
        std::max(0, settings.GetInt(own + "seed", settings.GetInt("ads.seed", 1))));
    // Unlike the numbers, these lists have no shared fallback under "ads.".
    c.placements = settings.GetStringList(own + "placements");
    c.rewardedPlacements = settings.GetStringList(own + "rewardedPlacements");
    c.bannerPlacements = settings.GetStringList(own + "bannerPlacements");
    const auto& json = settings.Json();
    const auto ads = json.find("ads");
    if (ads != json.end() && ads->is_object()) {
        const auto net = ads->find(std::string(network));
        if (net != ads->end() && net->is_object()) {
            const auto fills = net->find("placementFill");
            if (fills != net->end() && fills->is_object())
                for (const auto& [name, value] : fills->items())
                    // Clamped as a double: 1e39 is past float range before it is a rate.
                    if (value.is_number())
                        c.placementFill[name] = static_cast<float>(std::clamp(value.get<double>(), 0.0, 1.0));
        }
        // Cards are read from "ads" itself, so every network gets the same ones.
        const auto cards = ads->find("houseCards");
        if (cards != ads->end() && cards->is_array())
            for (const auto& card : *cards)
                if (card.is_object() && card.value("title", nlohmann::json()).is_string() &&
                    card.value("body", nlohmann::json()).is_string())
                    c.cards.push_back({card["title"].get<std::string>(), card["body"].get<std::string>()});
    }
    return c;
}

std::string MaskIdentifier(std::string_view id) {
    // Enough to tell two configurations apart in a log, never enough to use.
    if (id.size() <= 4) return std::string(id.size(), '*');
    // The length is kept: "abcdef" becomes "ab****".
    return std::string(id.substr(0, 2)) + std::string(id.size() - 2, '*');
}

}  // namespace nb
