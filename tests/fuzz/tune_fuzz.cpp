// Any text as a tune: notes of sane lengths and pitches, never a crash or a hang.
#include <cstdint>
#include <string>

#include "runtime/tune.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::Tune tune = rt::parseTune(std::string(reinterpret_cast<const char*>(data), size));
    for (const rt::TuneNote& n : tune.notes) {
        if (!(n.lengthSeconds > 0 && n.lengthSeconds <= 2.0)) __builtin_trap();
        if (n.frequencyHz != 0 && !(n.frequencyHz > 30 && n.frequencyHz < 5000)) __builtin_trap();
    }
    if (tune.notes.size() > size) __builtin_trap();
    return 0;
}
