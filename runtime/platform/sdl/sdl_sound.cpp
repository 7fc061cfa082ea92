#include "runtime/platform/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/platform/sdl/system_clock.h"

namespace rt {

namespace {

constexpr int audioBufferSamples = 512;
constexpr int16_t amplitude = 6000;
constexpr double idleSoundSeconds = 3;
constexpr double streamSlackSeconds = 0.05;
constexpr double lateNoteSeconds = 0.03;
constexpr double streamFollowShare = 0.2;

}  // namespace

// Shared with the audio callback; touched by the program only with the device locked.
//
// The stream is a count of samples, and a note sounds for exactly its length in samples,
// as a sound card plays it. Where a note begins comes from the program's clock: each
// sample's time is estimated from when the device takes the buffers, so a tune keeps the
// clock's time whatever the device's pace, and only the rests between notes give.
struct SdlSound::Stream {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    std::vector<Note> notes;  // waiting to sound, by start time
    double toneHz = 0;
    int64_t toneEnd = 0;  // the sample after the sounding note's last
    double phase = 0;
    int64_t nextSample = 0;  // the next sample the stream takes
    // The clock's time of sample anchorSample; the samples after it follow at the rate.
    bool anchored = false;
    double anchorSeconds = 0;
    int64_t anchorSample = 0;
    std::atomic<bool> muted{false};
};

namespace {

using Stream = SdlSound::Stream;

double sampleSeconds(const Stream& s, int64_t n) {
    return s.anchorSeconds + double(n - s.anchorSample) / s.rate;
}

int64_t firstSampleAt(const Stream& s, double seconds) {
    return s.anchorSample + int64_t(std::ceil((seconds - s.anchorSeconds) * s.rate));
}

// Called as each buffer is taken: its first sample is heard about now. The estimate moves a
// share of the way there, so the jitter of the callbacks stays out of the notes' places,
// and jumps there after a stall.
void followClock(Stream& s) {
    double now = steadySeconds();
    double expected = s.anchored ? sampleSeconds(s, s.nextSample) : now;
    bool jump = !s.anchored || std::abs(now - expected) > streamSlackSeconds;
    s.anchorSeconds = jump ? now : expected + (now - expected) * streamFollowShare;
    s.anchorSample = s.nextSample;
    s.anchored = true;
}

// At sample n with nothing sounding: starts the first waiting note that is due, dropping
// those whose time has long passed.
void startDueNote(Stream& s, int64_t n) {
    while (!s.notes.empty()) {
        Note q = s.notes.front();
        int64_t due = firstSampleAt(s, q.startSeconds);
        if (n < due) return;
        s.notes.erase(s.notes.begin());
        int64_t length = std::llround(q.soundSeconds * s.rate);
        if (n >= due + length + std::llround(lateNoteSeconds * s.rate)) continue;  // missed
        // A note that reaches the stream late (a tune's first, queued for now) takes the notes
        // after it along, so the tune keeps its rhythm.
        double late = double(n - due) / s.rate;
        for (Note& later : s.notes)
            if (later.startSeconds >= q.startSeconds) later.startSeconds += late;
        s.toneHz = q.frequencyHz;
        s.toneEnd = n + length;
        s.phase = 0;
        return;
    }
}

void renderSound(void* user, Uint8* stream, int length) {
    Stream& s = *static_cast<Stream*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int count = length / int(sizeof(int16_t));
    followClock(s);
    bool muted = s.muted.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        int64_t n = s.nextSample + i;
        if (n >= s.toneEnd) startDueNote(s, n);
        int16_t value = 0;
        if (n < s.toneEnd) {
            s.phase += s.toneHz / s.rate;
            s.phase -= std::floor(s.phase);
            value = s.phase < 0.5 ? amplitude : int16_t(-amplitude);
        }
        out[i] = muted ? 0 : value;
    }
    s.nextSample += count;
}

}  // namespace

SdlSound::SdlSound() : stream_(std::make_unique<Stream>()) {}

SdlSound::~SdlSound() { close(); }

bool SdlSound::works() {
    if (tried_) return works_;
    tried_ = true;
    // No sound device is common (servers, tests): the program then runs silent, on time.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (!openDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    works_ = true;
    // Nothing to sound yet: the first note opens it again.
    close();
    return true;
}

bool SdlSound::openDevice() {
    Stream& s = *stream_;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = audioBufferSamples;
    want.callback = renderSound;
    want.userdata = &s;
    s.anchored = false;
    s.toneEnd = 0;
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (s.device == 0) return false;
    s.rate = have.freq;
    busyUntil_ = std::max(busyUntil_, steadySeconds());
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

void SdlSound::play(const std::vector<Note>& notes) {
    Stream& s = *stream_;
    if (!works()) return;
    if (!s.device && !openDevice()) return;
    SDL_LockAudioDevice(s.device);
    for (const Note& n : notes) {
        s.notes.push_back(n);
        busyUntil_ = std::max(busyUntil_, n.startSeconds + n.soundSeconds);
    }
    std::stable_sort(s.notes.begin(), s.notes.end(),
                     [](const Note& a, const Note& b) { return a.startSeconds < b.startSeconds; });
    SDL_UnlockAudioDevice(s.device);
}

void SdlSound::closeIfIdle() {
    Stream& s = *stream_;
    if (s.device && steadySeconds() > busyUntil_ + idleSoundSeconds) {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
        s.notes.clear();
    }
}

double SdlSound::idleCloseAt() const {
    // A hair past the moment, as closeIfIdle looks for a time after it.
    return stream_->device ? busyUntil_ + idleSoundSeconds + 1e-3 : std::numeric_limits<double>::infinity();
}

void SdlSound::close() {
    if (stream_->device) SDL_CloseAudioDevice(stream_->device);  // its thread stops first
    stream_->device = 0;
}

void SdlSound::silence() {
    Stream& s = *stream_;
    if (!s.device) return;
    SDL_LockAudioDevice(s.device);
    s.notes.clear();
    s.toneEnd = 0;
    SDL_UnlockAudioDevice(s.device);
    busyUntil_ = steadySeconds();
}

bool SdlSound::muted() const { return stream_->muted.load(); }

void SdlSound::setMuted(bool muted) { stream_->muted = muted; }

}  // namespace rt
