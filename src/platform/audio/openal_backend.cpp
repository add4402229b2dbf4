// OpenAL Soft back end: a real output device or the ALC_SOFT_loopback device, which mixes only
// when Render asks and hands the samples back.
//
// Every source is head-relative with OpenAL's distance attenuation switched off: the AudioSource
// computes roll-off itself and passes a direction already in listener space (see audio_space.h),
// so OpenAL only pans and mixes. The listener stays at OpenAL's origin, facing -z.
#include <al.h>
#include <alc.h>
#include <alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace nb::detail {
namespace {

// OpenAL Soft rejects pitches far above this; nothing in a game needs more.
constexpr float kMaxPitch = 8.0f;
// A held voice (pitch 0) still needs a positive pitch for OpenAL; it is also silenced.
constexpr float kHeldPitch = 1e-3f;

// Looks up an ALC extension function by name. An unknown name gives a null pointer, so callers
// must test the result before calling it; a null device asks for entry points that belong to no
// particular device.
template <typename F>
F LoadAlc(ALCdevice* device, const char* name) {
    void* p = alcGetProcAddress(device, name);
    F f = nullptr;
    static_assert(sizeof f == sizeof p);
    // The bytes are copied because standard C++ does not guarantee a cast from an object pointer
    // to a function pointer; the static_assert above ensures that both have the same size.
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// Picks the 16-bit format for a clip or stream: 2 gives stereo and any other count gives mono. The
// quad layout exists for the loopback mix, not for source data.
ALenum FormatOf(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

class AlBackend;

/// Stops a mixer source, lets go of its buffers and deletes it; `source` is 0 afterwards.
void DeleteSource(ALuint& source) {
    alSourceStop(source);
    // OpenAL refuses to change the buffer of a playing source and to delete a buffer still in use.
    // So the stop comes first, and detaching here (which also empties a stream's queue) lets
    // callers delete the buffers afterwards.
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    source = 0;
}

// Plays a whole clip from a buffer that AlBackend owns and shares between voices; the voice owns
// just its source. A source_ of 0 means that none could be made or that the voice was released,
// and playback calls then do nothing. While a buffer is attached, clip_ must hold its clip,
// because Collect deletes the buffers of expired clips.
class AlVoice final : public VoiceImpl {
  public:
    explicit AlVoice(AlBackend& backend);
    ~AlVoice() override { Release(); }

    void Play(std::shared_ptr<const AudioClip> clip, float fromSeconds) override;
    void Stop() override {
        if (source_) alSourceStop(source_);
    }
    void Pause() override {
        if (source_ && state() == VoiceState::Playing) alSourcePause(source_);
    }
    void Resume() override {
        // The Paused test matters: alSourcePlay on a playing or stopped source would start the
        // clip again from its beginning.
        if (source_ && state() == VoiceState::Paused) alSourcePlay(source_);
    }
    VoiceState state() const override {
        if (!source_) return VoiceState::Stopped;
        ALint s = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &s);
        if (s == AL_PLAYING) return VoiceState::Playing;
        if (s == AL_PAUSED) return VoiceState::Paused;
        // A source that has never been played is in OpenAL's initial state, which counts as
        // Stopped too.
        return VoiceState::Stopped;
    }
    float time() const override {
        if (!source_ || state() == VoiceState::Stopped) return 0;
        ALfloat t = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetTime(float seconds) override {
        if (!source_ || !clip_ || clip_->empty()) return;
        alSourcef(source_, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, clip_->length()));
    }
    void Set(const VoiceParams& p) override {
        if (!source_) return;
        // Written as a negated test so that zero, negative and NaN pitches all count as held.
        // Pitch 0 gives gain 0 and rate 0.001, so the position creeps by about a millisecond per
        // second; pitch 12 is cut to 8.
        const bool held = !(p.pitch > 0);
        alSourcef(source_, AL_GAIN, held ? 0.0f : std::clamp(p.gain, 0.0f, 1.0f));
        alSourcef(source_, AL_PITCH, held ? kHeldPitch : std::min(p.pitch, kMaxPitch));
        alSourcei(source_, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        alSource3f(source_, AL_POSITION, p.position.x, p.position.y, p.position.z);
    }
    // Lets the voice outlive its back end: source_ becomes 0 here, so later calls and the
    // destructor find nothing to do and never reach the cleared backend_.
    void Detach() override {
        Release();
        backend_ = nullptr;
    }

  private:
    void Release() {
        if (!source_) return;
        DeleteSource(source_);
        // Dropped after the source is gone, so the clip cannot expire while its buffer is still
        // attached.
        clip_.reset();
    }
    AlBackend& al() const;
    ALuint source_ = 0;
};

// Plays a queue of small buffers that it owns itself, unlike AlVoice. queued_ mirrors OpenAL's own
// queue, oldest first, and free_ holds buffers that have been played and can be refilled, so a
// steady stream soon stops creating new ones.
class AlStream final : public StreamImpl {
  public:
    AlStream(AudioBackend& backend, int channels, int frequency);
    ~AlStream() override { Release(); }

    void Queue(std::span<const std::int16_t> interleaved) override {
        // Whole frames are counted, so an incomplete last frame is left out: 5 stereo samples make
        // 2 frames, and 4 samples are uploaded.
        const auto frames = static_cast<ALsizei>(interleaved.size() / static_cast<std::size_t>(channels_));
        if (!source_ || frames == 0) return;
        // Played buffers must leave the queue before the new one joins. A source that ran dry
        // restarts at the front of its queue, so anything left there would be heard again.
        Reclaim();
        ALuint buffer = 0;
        if (!free_.empty()) {
            buffer = free_.back();
            free_.pop_back();
        } else {
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) return;
        }
        // alBufferData copies the samples, so the caller's memory may be reused as soon as Queue
        // returns.
        alBufferData(
            buffer, FormatOf(channels_), interleaved.data(),
            static_cast<ALsizei>(static_cast<std::size_t>(frames * channels_) * sizeof(std::int16_t)),
            frequency_);
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.push_back({buffer, frames});
        // A stream that ran dry stops by itself; more data restarts it.
        if (wantPlaying_ && StateOf() != AL_PLAYING) alSourcePlay(source_);
    }
    double queuedSeconds() override {
        if (!source_) return 0;
        Reclaim();
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        // The offset counts from the start of the oldest buffer still queued, which is why Reclaim
        // runs first. With two chunks of 4410 frames at 44100 Hz and an offset of 2205, 6615
        // frames remain, or 0.15 seconds.
        double frames = -offset;
        for (const auto& q : queued_) frames += q.frames;
        return std::max(0.0, frames / frequency_);
    }
    void Play() override {
        wantPlaying_ = true;
        // With nothing queued yet, just the wish to play is recorded, and the next Queue call
        // starts the source.
        if (source_ && !queued_.empty()) alSourcePlay(source_);
    }
    void Pause() override {
        // Cleared so that chunks queued during the pause do not restart the source.
        wantPlaying_ = false;
        if (source_) alSourcePause(source_);
    }
    void Stop() override {
        wantPlaying_ = false;
        if (!source_) return;
        alSourceStop(source_);
        Reclaim();
    }
    void SetGain(float gain) override {
        if (source_) alSourcef(source_, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    }
    bool IsPlaying() const override { return source_ && wantPlaying_; }
    void Detach() override {
        Release();
        backend_ = nullptr;
    }

  private:
    struct Queued {
        ALuint buffer;
        ALsizei frames;
    };
    ALint StateOf() const {
        ALint s = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &s);
        return s;
    }
    // Moves the buffers OpenAL has finished with from the queue to free_. OpenAL unqueues in the
    // order of queueing, so the front of queued_ is the buffer being returned; both sides must
    // shrink together or the frame counts would drift.
    void Reclaim() {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued_.empty()) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            free_.push_back(b);
            queued_.pop_front();
        }
    }
    void Release() {
        if (!source_) return;
        // The source goes first because its queued buffers cannot be deleted while it holds them.
        // The queued ones then join free_, so a single call deletes them all.
        DeleteSource(source_);
        for (const auto& q : queued_) free_.push_back(q.buffer);
        queued_.clear();
        if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
        free_.clear();
    }
    ALuint source_ = 0;
    std::deque<Queued> queued_;
    std::vector<ALuint> free_;
    // What the caller asked for, as opposed to what OpenAL is doing. Queue compares the two to
    // tell a starved stream, which it restarts, from a paused or stopped one, which it leaves
    // alone.
    bool wantPlaying_ = false;
};

// Owns the device, its context and one buffer per clip in use, while voices and streams own their
// sources. The al* calls name no device and act on the current context, so this context must stay
// current for as long as the back end lives.
class AlBackend final : public AudioBackend {
  public:
    AlBackend(AudioDeviceKind kind, ALCdevice* device, ALCcontext* context, int rate, int channels,
              bool floatOut, LPALCRENDERSAMPLESSOFT render)
        : kind_(kind),
          device_(device),
          context_(context),
          rate_(rate),
          channels_(channels),
          floatOut_(floatOut),
          render_(render) {}
    ~AlBackend() override {
        // Teardown runs from user to owner: sources before the buffers they hold, buffers before
        // the context, and the context made non-current before it is destroyed and the device
        // closed. Clearing the current context also lets OpenOpenAl succeed again later.
        DetachAll();
        for (auto& [clip, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    AudioDeviceKind kind() const override { return kind_; }
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    std::unique_ptr<VoiceImpl> CreateVoice() override { return std::make_unique<AlVoice>(*this); }
    std::unique_ptr<StreamImpl> CreateStream(int channels, int frequency) override {
        return std::make_unique<AlStream>(*this, channels, frequency);
    }
    void SetListenerGain(float gain) override { alListenerf(AL_GAIN, std::max(gain, 0.0f)); }

    bool Render(std::span<float> out, int frames) override {
        // render_ is null for an output device, which mixes by itself, so the call reports false
        // and leaves `out` untouched. Otherwise `out` must have room for frames × channels_
        // samples.
        if (!render_ || frames <= 0) return false;
        if (floatOut_) {
            render_(device_, out.data(), frames);
        } else {
            scratch_.resize(static_cast<std::size_t>(frames * channels_));
            render_(device_, scratch_.data(), frames);
            // Scales 16-bit samples to -1..1: -32768 becomes -1 and 16384 becomes 0.5.
            for (std::size_t i = 0; i < scratch_.size(); ++i)
                out[i] = static_cast<float>(scratch_[i]) / 32768.0f;
        }
        return true;
    }

    void Collect() override {
        std::erase_if(buffers_, [](auto& entry) {
            // Voices hold their clip for as long as its buffer is attached, so an expired clip
            // means that no source uses the buffer and OpenAL will let it be deleted.
            if (!entry.second.clip.expired()) return false;
            alDeleteBuffers(1, &entry.second.buffer);
            return true;
        });
    }

    /// The OpenAL buffer holding `clip`, made on first use; 0 if OpenAL refuses it.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) {
            // A matching address is not enough, since the map is keyed by raw pointer; the weak
            // reference proves that it is still the same clip.
            if (it->second.clip.lock() == clip) return it->second.buffer;
            // A dead clip's address reused by a new one: its buffer is attached to no source.
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        // Clears any error left by earlier calls, so the check below reports on this upload alone.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, FormatOf(clip->channels()), clip->data().data(),
                     static_cast<ALsizei>(clip->data().size() * sizeof(std::int16_t)), clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            Log::Warningf("audio: the mixer refused clip '{}'; it will be silent", clip->name());
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        // Stored as a weak reference, so the cache does not keep a clip alive; Collect relies on
        // that.
        buffers_[clip.get()] = {clip, buffer};
        return buffer;
    }

  private:
    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer;
    };
    AudioDeviceKind kind_;
    ALCdevice* device_;
    ALCcontext* context_;
    int rate_;
    int channels_;
    bool floatOut_;
    LPALCRENDERSAMPLESSOFT render_;
    std::vector<std::int16_t> scratch_;
    std::unordered_map<const AudioClip*, Cached> buffers_;
};

/// A mixer source set up for our own panning, or 0 (logged) when the mixer has none left;
/// `what` names what will then be silent.
ALuint NewSource(const char* what) {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning(std::string("audio: the mixer has no free voices; ") + what + " will be silent");
        return 0;
    }
    // Positions are taken relative to the listener, so the direction from VoiceParams can be used
    // as it stands. A source starts at the origin, which is heard without direction.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    return source;
}

AlVoice::AlVoice(AlBackend& backend) : VoiceImpl(backend), source_(NewSource("a sound")) {}

// Needs a non-null backend_. Play meets this by returning early when source_ is 0, as it is after
// Detach.
AlBackend& AlVoice::al() const {
    return static_cast<AlBackend&>(*backend_);
}

void AlVoice::Play(std::shared_ptr<const AudioClip> clip, float fromSeconds) {
    if (!source_) return;
    alSourceStop(source_);
    // The old buffer is detached before clip_ is replaced, since letting go of the old clip may
    // leave its buffer open to deletion.
    alSourcei(source_, AL_BUFFER, 0);
    clip_ = std::move(clip);
    if (!clip_ || clip_->empty()) return;
    const ALuint buffer = al().BufferFor(clip_);
    if (!buffer) return;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    // The offset is set before playback starts, so the beginning of the clip is not heard first;
    // it is capped at the clip's length.
    if (fromSeconds > 0) alSourcef(source_, AL_SEC_OFFSET, std::min(fromSeconds, clip_->length()));
    alSourcePlay(source_);
}

AlStream::AlStream(AudioBackend& backend, int channels, int frequency)
    : StreamImpl(backend, channels, frequency), source_(NewSource("a stream")) {}

/// ALSA's error handler type (alsa/error.h), declared here so no ALSA headers are needed.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

/// Opening an output device on a machine without a sound card makes OpenAL and the ALSA
/// library it uses print a dozen lines of their own; the caller's one warning says it better.
/// Keeps an OpenAL log level the user set, and leaves ALSA alone where it is not loaded.
void QuietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
        // Gives back the reference taken by dlopen. RTLD_NOLOAD succeeds just when the library was
        // already loaded, so its other users keep it in memory.
        dlclose(alsa);
    }
}

}  // namespace

// Opens the device, makes a context current and hands both to an AlBackend. On failure it returns
// null with the reason in `why`, after closing whatever it had opened.
std::unique_ptr<AudioBackend> OpenOpenAl(AudioDeviceKind kind, const std::string& outputName, int sampleRate,
                                         int channels, std::string& why) {
    // The current context is shared by the whole process, so a second device would take over the
    // al* calls of the first.
    if (alcGetCurrentContext() != nullptr) {
        why = "another audio device is already open in this process";
        return nullptr;
    }
    ALCdevice* device = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool floatOut = false;
    std::vector<ALCint> attrs;
    if (kind == AudioDeviceKind::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            why = "OpenAL has no loopback device (ALC_SOFT_loopback)";
            return nullptr;
        }
        auto open = LoadAlc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
        auto supported = LoadAlc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
        render = LoadAlc<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
        if (!open || !supported || !render || !(device = open(nullptr))) {
            why = "the OpenAL loopback device cannot be opened";
            return nullptr;
        }
        const ALCint layout = channels == 1 ? ALC_MONO_SOFT : channels == 4 ? ALC_QUAD_SOFT : ALC_STEREO_SOFT;
        // Float output is preferred as it needs no conversion; failing that, 16-bit is accepted
        // and Render converts it.
        floatOut = supported(device, sampleRate, layout, ALC_FLOAT_SOFT) == ALC_TRUE;
        if (!floatOut && supported(device, sampleRate, layout, ALC_SHORT_SOFT) != ALC_TRUE) {
            alcCloseDevice(device);
            why = "the OpenAL loopback device cannot mix at the requested rate";
            return nullptr;
        }
        // A loopback context has no hardware to take a format from, so layout, sample type and
        // rate are given as name and value pairs.
        attrs = {ALC_FORMAT_CHANNELS_SOFT,
                 layout,
                 ALC_FORMAT_TYPE_SOFT,
                 floatOut ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                 ALC_FREQUENCY,
                 sampleRate};
    } else {
        QuietSoundLibraries();
        device = alcOpenDevice(outputName.empty() ? nullptr : outputName.c_str());
        if (!device) {
            why = outputName.empty() ? "no sound output device"
                                     : "no sound output device named '" + outputName + "'";
            return nullptr;
        }
    }
    // Plain panning: results must not depend on whether this machine has an HRTF set installed.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    // OpenAL reads the attribute list up to a zero, so this must be added last.
    attrs.push_back(0);
    ALCcontext* context = alcCreateContext(device, attrs.data());
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "OpenAL cannot create a mixing context";
        return nullptr;
    }
    // Applies to the current context, so it has to follow alcMakeContextCurrent. Distance fading
    // is already part of the gain each voice is given.
    alDistanceModel(AL_NONE);
    if (kind == AudioDeviceKind::Output) {
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        // Hardware may run at a rate other than the one asked for, so the device's own rate is
        // reported; the requested one stands if the query gives nothing usable.
        sampleRate = rate > 0 ? rate : sampleRate;
        channels = 2;
    }
    return std::make_unique<AlBackend>(kind, device, context, sampleRate, channels, floatOut, render);
}

}  // namespace nb::detail
