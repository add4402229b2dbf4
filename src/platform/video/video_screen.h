#pragma once
// Shows a video full screen on its object's UI Image (stretched to its rectangle, black
// around): the splash logo. Playback runs in real time whatever the time scale; a touch or
// click cancels it when `cancelOnTouch` is set. Without a renderer the video is still decoded
// and timed (headless runs), so "finished" comes at the same moment.
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/render/texture.h"
#include "platform/video/video_player.h"

namespace nb {

class VideoScreen : public Component {
    NB_COMPONENT(VideoScreen)

    /// Asset path of the video ("video/Corvex.mp4"); empty plays nothing.
    std::string videoName;
    bool playOnStart = true;
    bool cancelOnTouch = true;

    void Start() override;
    void Update() override;

    /// Starts `name` (an asset path) from its beginning; false (logged) when it cannot play.
    bool Play(const std::string& name);
    void Cancel();
    /// Ended, cancelled, failed, or never started.
    bool IsFinished() const { return !player_ || player_->finished(); }
    bool WasCancelled() const { return player_ && player_->cancelled(); }
    const VideoPlayer* player() const { return player_.get(); }

    static void Describe(TypeBuilder<VideoScreen>& t) {
        t.Field("videoName", &VideoScreen::videoName)
            .Field("playOnStart", &VideoScreen::playOnStart)
            .Field("cancelOnTouch", &VideoScreen::cancelOnTouch)
            .Method("Cancel", &VideoScreen::Cancel);
    }

  private:
    void ShowFrame(const VideoFrame& frame);
    std::unique_ptr<VideoPlayer> player_;
    std::shared_ptr<Texture> texture_;
};

void RegisterVideoTypes(TypeRegistry& registry);

}  // namespace nb
