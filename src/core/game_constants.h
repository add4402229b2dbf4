#pragma once
// The game's shared state: which level and scene, the running level's phase and kill
// counters, the mode flags, and the fixed objective and cut-scene texts. The scenes are torn
// down on every change; this is how one hands information to the next. Components read and
// write the members directly and poll for changes; there are no accessors by design.
#include <array>
#include <string>
#include <string_view>

namespace nb {
class Settings;
}

/// Process-wide game state: class-wide members only, never instantiated. Initialised before
/// main and never re-initialised; all access is from the main thread.
class GameConstants {
  public:
    GameConstants() = delete;

    /// Phase of the running level. Writers request a phase; the HUD polls it every frame.
    enum class GameState : int { GamePlay = 0, LevelCompleted, LevelFailed, LevelPaused, LevelObjective };

    // ---- Mutable state -------------------------------------------------------------------
    // The HUD sets the per-level counters and flags back at every level start.

    static inline GameState currentGameState = GameState::GamePlay;
    /// Story level being played, from 0 (0 while a dungeon challenge runs).
    static inline int currentLevel = 0;
    /// Highest level the menu lets the player choose; persisted as "unlockedLevel_ep".
    static inline int unlockedLevel = 0;
    /// Scene the loading scene opens next.
    static inline std::string currentScene = "MainMenu";
    static inline bool isDungeonModeActivated = false;
    /// Dungeon challenge 0, 1 or 2 (offered after story levels 1, 4 and 7).
    static inline int currentDungeonLevel = 0;
    /// Asks the menu to open on its level-selection page.
    static inline bool isLevelSelectionMenu = false;
    /// The menu has started once this run and loaded the saved progress.
    static inline bool isGamePlayVisited = false;
    static inline bool isShieldVisible = false;
    static inline bool isTrackedByEnemy = false;
    /// Index of the sword model the player carries.
    static inline int currentSword = 0;
    /// Percentage bonus on the player's hitting power against guards.
    static inline int boostFactore = 0;
    static inline int EnemyDiedCounter = 0;
    static inline int EnemyDiedByArrowCounter = 0;
    static inline int EnemyDiedBySurrikenCounter = 0;
    static inline int CivillionDiedCounter = 0;

    // ---- Constants -----------------------------------------------------------------------

    static inline const std::string MAIN_SCREEN = "MainMenu";
    static inline const std::string GAMEPLAY_SCREEN = "GamePlay";
    static inline const std::string LOADING_SCREEN = "Loading";
    /// Story levels in the completion flow; completing index Total_Levels_In_Game - 1 unlocks nothing.
    static constexpr int Total_Levels_In_Game = 9;
    /// Seconds the player's shield stays up.
    static constexpr float Shield_Time = 120.0f;

    // ---- Outside links -------------------------------------------------------------------
    // Deployer settings ("links.*" in settings.json), filled by LoadSettings at start-up. The
    // shipped values below stand in until then and for any setting that is missing or bad.

    static constexpr std::string_view Default_Game_PrivacyPolicy_URL = "https://nightblade.example/privacy";
    static constexpr std::string_view Default_Game_Package_Name = "com.corvex.nightblade";
    static constexpr std::string_view Default_More_Game_URL =
        "https://store.example/store/apps/developer?id=Corvex+Games";

    static inline std::string Game_PrivacyPolicy_URL{Default_Game_PrivacyPolicy_URL};
    static inline std::string Game_Package_Name{Default_Game_Package_Name};
    /// The publisher's page in the app store.
    static inline std::string More_Game_URL{Default_More_Game_URL};
    /// This game's page in the app store: "market://details?id=" + Game_Package_Name.
    static inline std::string Rate_Us_URL = "market://details?id=" + std::string(Default_Game_Package_Name);

    /// Fills the four outside links from `settings`; call once at start-up.
    static void LoadSettings(const nb::Settings& settings);

    // ---- Text tables (fixed, never written) ----------------------------------------------
    // Verbatim as written, trailing blanks included: the cut scenes type them out as they are.

    // clang-format off

    /// Objective of each story level, by currentLevel.
    static inline const std::array<std::string, 10> objectiveTexts{
        "Kill the gate keepers and go inside the castle to find your targets!",
        "Kill the captain guards with bow and collect the treasure-chest key. Keep some distance otherwise they will locate you!",
        "Takeout the other captain guards with bow and collect the more arrows!",
        "Collect the Royal's documents. Eliminate the 6 guards on the way!",
        "Kill all the Royal's guards! ",
        "Takeout 4 captain guards and collect the Spell book.",
        "Kill the captain guards guarding the castle from the towers. Hint: Use surrikens for them!",
        "Kill King's personal gurads which placed on top of the building and collects the Treasure-Chest.",
        "Find and collect the Treasure-Chest",
        "Accept the final challenge, and kill all of guards and Gladiators.",
    };

    /// Objective of each dungeon challenge, by currentDungeonLevel.
    static inline const std::array<std::string, 3> dungeonTxts{
        "The best way to survive is to kill them all.",
        "The best way to survive is to kill all guards and Gladiators.",
        "The best way to survive is to kill them all.",
    };

    /// Cut-scene lines: row currentLevel, column the text id the cut-scene animation asks for.
    static inline const std::array<std::array<std::string, 3>, 10> cutSceneTexts{
        std::array<std::string, 3>{"You're inside the caslt now! Move ahead and find your targets.", "These are the castle guards, you should kill them all.", "Warning! He is the captain guard, Use bow to kill him. Hint: Stay away from his sight."},
        std::array<std::string, 3>{"Now, Use bow & arrow to kill captain guards and stay away from them.", "Don't move ahead before killing him. Otherwise he'll see you.", "Kill him before you move forward."},
        std::array<std::string, 3>{"Kill him with surrikens and go upstairs!", "Be aware! He'll catch you. So, Find another way to go up. ", "Kill him with surrikens!"},
        std::array<std::string, 3>{"Kill any 5 guards and collect the lockup key from secret chamber of castle.", "", ""},
        std::array<std::string, 3>{"Kill everyone who come into your way to Escape the prisoners. Good Luck!", "", ""},
        std::array<std::string, 3>{"", "", ""},
        std::array<std::string, 3>{"", "", ""},
        std::array<std::string, 3>{"", "", ""},
        std::array<std::string, 3>{"", "", ""},
        std::array<std::string, 3>{"Kill all of them and get the treasure chest. Best of Luck!", "", ""},
    };

    /// Cut-scene line of a dungeon challenge, by text id.
    static inline const std::array<std::string, 1> cutSceneDungeonTexts{
        "Kill all of them and get free coins. Best of Luck!",
    };
    // clang-format on
};
