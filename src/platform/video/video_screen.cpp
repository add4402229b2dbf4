/*
 * Connects a VideoPlayer to the Image on the same object. Play builds a new player and gives it a
 * callback; Update advances it, and each picture that falls due comes back through ShowFrame,
 * which copies it into a texture shared with the Image. A press can end playback early.
 */
#include "platform/video/video_screen.h"

#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"

namespace nb {

void VideoScreen::Start() {
    if (playOnStart && !videoName.empty()) Play(videoName);
}

bool VideoScreen::Play(const std::string& name) {
    // Replaced before the path is resolved, so a refused name still stops the previous video and
    // leaves a player that reports finished.
    player_ = std::make_unique<VideoPlayer>();
    const auto file = engine().assets().Resolve(name);
    if (file.empty()) return false;  // refused path, logged by the asset cache
    VideoPlayerDesc desc;
    desc.headless = Renderer::Of(engine()) == nullptr;
    if (auto* audio = engine().services().Get<AudioSystem>()) desc.audio = &audio->device();
    // Capturing this works because the component owns the player, and the callback runs only
    // inside Advance.
    desc.onFrame = [this](const VideoFrame& f) { ShowFrame(f); };
    return player_->Open(file, desc);
}

void VideoScreen::Cancel() {
    if (player_) player_->Cancel();
}

void VideoScreen::ShowFrame(const VideoFrame& frame) {
    // Headless frames carry no pixels, so no texture is created for them.
    if (frame.rgba.empty()) return;
    Image* image = GetComponent<Image>();
    if (!image) return;
    // Created with the first picture and then rewritten in place, so the sprite is assigned only
    // once.
    if (!texture_) {
        texture_ = std::make_shared<Texture>();
        texture_->mipmaps = false;
        image->sprite = Asset<Texture>{texture_, "video:" + videoName};
    }
    // The player gives rows top first; bitmaps keep the bottom row first.
    Bitmap& b = texture_->image;
    if (b.width != frame.width || b.height != frame.height) b = Bitmap(frame.width, frame.height);
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y) {
        // Copies rows in reverse order: at height 4, source row 0 goes to row 3 and row 3 to row
        // 0.
        const auto src = frame.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
        std::copy(src, src + static_cast<std::ptrdiff_t>(row),
                  b.rgba.begin() +
                      static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(frame.height - 1 - y)));
    }
    ++texture_->revision;
}

void VideoScreen::Update() {
    // Leaving here also means that a touch after the end does not reach Cancel.
    if (!player_ || player_->finished()) return;
    if (cancelOnTouch) {
        if (Input* input = engine().services().Get<Input>()) {
            // Only a press that begins in this frame counts, so a finger already held down does
            // not skip the video.
            bool touched = input->GetMouseButtonDown(0);
            for (const Touch& t : input->touches()) touched |= t.phase == TouchPhase::Began;
            if (touched) {
                player_->Cancel();
                return;
            }
        }
    }
    player_->Advance(static_cast<double>(Time().unscaledDeltaTime));
}

void RegisterVideoTypes(TypeRegistry& registry) {
    registry.Register<VideoScreen>();
}

}  // namespace nb
