// What a program played, read back from the stream SDL's disk audio driver wrote for it
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=path): mono 16-bit samples at 48 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xkit {

constexpr double recordingRate = 48000;

// A run of sound: where it starts and ends, and where its first and last changes of sign
// are and how many there are (all in samples).
struct Tone {
    std::size_t start, end, firstChange = 0, lastChange = 0;
    int changes = 0;
    double hz(double rate = recordingRate) const {
        return changes > 1 ? (changes - 1) / 2.0 * rate / double(lastChange - firstChange) : 0;
    }
};

// The runs of sound parted by at least `quietGap` samples of silence.
std::vector<Tone> tones(const std::vector<int16_t>& samples, std::size_t quietGap);

// The tones recorded so far (parted by a millisecond of silence), and how many samples the
// driver has written.
std::vector<Tone> recordedTones(const std::string& stream, std::size_t& written);

}  // namespace xkit
