#pragma once
// How a simulated ad network behaves. The networks never go online: whether a load fills,
// how long it takes, and whether a shown ad fails come from these values, which are read from
// settings so that tests and deployers can pin them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

class Settings;

/// Outcome of a shown ad, as the network reports it.
enum class AdResult { Failed, Skipped, Finished };

/// The words of one house card.
struct HouseAdText {
    std::string title;
    std::string body;
};

/// Where a banner sits on the screen.
enum class AdBannerPosition { TopCenter, BottomCenter };

struct AdNetworkConfig {
    /// Chance (0..1) that a load request fills.
    float fillRate = 1;
    /// Chance that a banner load fills (network A's banner, network B's banner placement).
    float bannerFillRate = 1;
    /// Real seconds from a load request to the ad being ready (or the fill failing); at most 600.
    float readyDelay = 0.5f;
    /// Chance that a shown ad fails to play instead of showing its card.
    float failRate = 0;
    /// Real seconds a card plays before it may be counted as watched and closes itself; at
    /// most 600.
    float cardSeconds = 5;
    /// Seed of the network's own draws (fill, failure): the same seed gives the same run.
    std::uint64_t seed = 1;
    /// Per-placement fill rates that override `fillRate` (network B).
    std::map<std::string, float, std::less<>> placementFill;
    /// Placements loaded from initialisation on (network B); others load when first asked for.
    std::vector<std::string> placements;
    /// Placements whose cards must be watched to the end to count as finished.
    std::vector<std::string> rewardedPlacements;
    /// Banner placements, which fill at `bannerFillRate`.
    std::vector<std::string> bannerPlacements;
    /// What the house cards say, shown in turn; empty gives one plain card.
    std::vector<HouseAdText> cards;

    /// Fill rate of one placement.
    float FillFor(std::string_view placement) const;
    bool IsRewarded(std::string_view placement) const;

    /// Values under "ads.<network>" (e.g. "ads.networkA"), each falling back to the shared
    /// "ads.<key>" value and then to the defaults above.
    static AdNetworkConfig FromSettings(const Settings& settings, std::string_view network);
};

/// An identifier with all but its first two characters hidden, for log lines.
std::string MaskIdentifier(std::string_view id);

}  // namespace nb
