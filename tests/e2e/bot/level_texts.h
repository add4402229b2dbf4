#pragma once
// What each story level tells the player, as the level texts give it: the intro's captions,
// the objective and the camera cut scene's captions, with the guard a camera caption is about
// (the cut-scene camera must be looking at him while it is up). Kept here as literal text, so
// a table in the game that drifts from them is caught.
#include <array>
#include <string>
#include <vector>

struct CameraCaption {
    std::string text;
    /// The guard it speaks of ("" for one about the level as a whole).
    std::string guard;
};

struct LevelTexts {
    std::vector<std::string> intro;
    std::string objective;
    std::vector<CameraCaption> camera;
};

inline const std::array<LevelTexts, 5>& StoryLevelTexts() {
    static const std::array<LevelTexts, 5> t{{
        {{"Now you back into your city to save your people from King and take revenge!",
          "These are the castle guards, you should kill them all and reach inside the ring!",
          "Warning! He is the captain guard. Hint: Stay away from his sight."},
         "Kill the gate keepers and go inside the castle to find your targets!",
         {{"You're inside the caslt now! Move ahead and find your targets.", ""}}},
        {{"Warning! These are the captain guards, Use bow to kill them. Hint: Stay away from their sights!",
          "Collects the treasure key and kill all the protecting guards!"},
         "Kill the captain guards with bow and collect the treasure-chest key. Keep some distance otherwise "
         "they will locate you!",
         {{"Now, Use bow & arrow to kill captain guards and stay away from them.", ""},
          {"Don't move ahead before killing him. Otherwise he'll see you.", "CaptainGuard_1"},
          {"Kill him before you move forward.", "CaptainGuard_2"}}},
        {{"Kill the Captain guards because they protects the king!"},
         "Takeout the other captain guards with bow and collect the more arrows!",
         {{"Kill him with surrikens and go upstairs!", "StairGuard"},
          {"Be aware! He'll catch you. So, Find another way to go up. ", "StairWatcher"},
          {"Kill him with surrikens!", "TerraceGuard"}}},
        {{"The Royal guard which has the keys of Royal presioner, kill and got the key!",
          "Go inside the building and collects the Magna Carta!"},
         "Collect the Royal's documents. Eliminate the 6 guards on the way!",
         {{"Kill any 5 guards and collect the lockup key from secret chamber of castle.", ""}}},
        {{"Takeout all the guards and help to escape the Royal presioner!",
          "They are surrounding around the building."},
         "Kill all the Royal's guards! ",
         {{"Kill everyone who come into your way to Escape the prisoners. Good Luck!", ""}}},
    }};
    return t;
}

/// The captions one text field showed, in order: each run of typing is kept as the text it
/// reached before the field turned to something else, with the number of steps it grew by.
class TypedRuns {
  public:
    struct Run {
        std::string text;
        int steps = 0;
    };
    /// The field's text this frame ("" while it is not on screen).
    void Sample(const std::string& now) {
        if (now == last_) return;
        const bool grows =
            !last_.empty() && now.size() > last_.size() && now.compare(0, last_.size(), last_) == 0;
        if (grows) {
            ++runs_.back().steps;
        } else {
            if (!now.empty()) runs_.push_back({now, 1});
        }
        if (!now.empty()) runs_.back().text = now;
        last_ = now;
    }
    const std::vector<Run>& runs() const { return runs_; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Run& r : runs_) out.push_back(r.text);
        return out;
    }

  private:
    std::string last_;
    std::vector<Run> runs_;
};
