// Any bytes at all offered as a hand-over block: refused or decoded, never a crash.
#include <cstdint>
#include <vector>

#include "runtime/handover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (auto block = rt::decodeHandOver(bytes)) {
        // Whatever decodes must encode to the same bytes again.
        if (rt::encodeHandOver(*block) != bytes) __builtin_trap();
    }
    return 0;
}
