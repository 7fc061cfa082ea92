// Any bytes offered as a hand-over block: refused or decoded, never a crash. The header
// and the checksum are put right first, as a real program's would be, so that the mutated
// bytes reach the decoding of the fields instead of stopping at the checksum.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/handover.h"
#include "runtime/checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    static const std::vector<uint8_t> header = rt::encodeHandOver(rt::HandOverBlock{});
    constexpr std::size_t magicAndVersion = 12, sizeField = 12;
    if (bytes.size() >= 20) {
        std::memcpy(bytes.data(), header.data(), magicAndVersion);
        const uint32_t total = uint32_t(bytes.size());
        std::memcpy(bytes.data() + sizeField, &total, 4);
        const uint32_t crc = rt::crc32(bytes.data(), bytes.size() - 4);
        std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
    }
    if (auto block = rt::decodeHandOver(bytes)) {
        // Whatever decodes must encode to the same bytes again.
        if (rt::encodeHandOver(*block) != bytes) __builtin_trap();
    }
    return 0;
}
