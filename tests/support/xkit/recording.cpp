/*
 * Splits a signed 16-bit recording into runs of sound by counting silent samples, and
 * `recordedTones` feeds that splitter from a raw stream file.
 */
#include "tests/support/xkit/recording.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace xkit {

std::vector<Tone> tones(const std::vector<int16_t>& samples, std::size_t quietGap) {
    std::vector<Tone> found;
    // Starting with a full gap makes the first non-zero sample open a tone, so `back()` is not
    // called on an empty list.
    std::size_t quiet = quietGap;
    int lastSign = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++quiet;
            continue;
        }
        int sign = samples[i] > 0 ? 1 : -1;
        if (quiet >= quietGap) {
            found.push_back({i, i + 1});
        } else if (sign != lastSign) {
            Tone& t = found.back();
            if (t.changes++ == 0) t.firstChange = i;
            t.lastChange = i;
        }
        found.back().end = i + 1;
        lastSign = sign;
        quiet = 0;
    }
    return found;
}

std::vector<Tone> recordedTones(const std::string& stream, std::size_t& written) {
    std::ifstream in(stream, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The division drops an odd last byte, as a half-written sample would leave.
    std::vector<int16_t> samples(bytes.size() / 2);
    // A device that never opened left no stream: no samples, and no copy from nothing.
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    written = samples.size();
    // 48000 * 0.001 gives a gap of 48 samples.
    return tones(samples, std::size_t(recordingRate * 0.001));
}

}  // namespace xkit
