// The window platform's sound: square-wave notes through an SDL audio callback, placed on
// the program's clock. Without a sound device the program runs silent, on time.
#pragma once

#include <memory>
#include <vector>

#include "runtime/platform/platform.h"

namespace rt {

class SdlSound {
public:
    SdlSound();
    ~SdlSound();
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Tries the sound device once; later calls only say whether that worked.
    bool works();
    void play(const std::vector<Note>& notes);
    // An open device wakes the audio thread a hundred times a second even in silence, so a
    // program that has been quiet for a while lets it go; the next note opens it again.
    void closeIfIdle();
    // When closeIfIdle will let the device go (infinity while none is open).
    double idleCloseAt() const;
    // Stops the audio thread; nothing sounds after it.
    void close();
    // Drops the notes waiting and the one sounding, as the end of a program does; the
    // device stays open for the next.
    void silence();

    bool muted() const;
    void setMuted(bool muted);

    struct Stream;

private:
    bool openDevice();

    std::unique_ptr<Stream> stream_;
    bool tried_ = false;
    bool works_ = false;          // a device could be opened
    double busyUntil_ = 0;        // when the last queued note ends
};

}  // namespace rt
