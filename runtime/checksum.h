// The checksums of the package's binary formats: CRC-32 guards PNG chunks and the
// hand-over block, Adler-32 the PNG's compressed stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// CRC-32 with the reflected polynomial 0xEDB88320, as zlib and PNG compute it.
uint32_t crc32(const uint8_t* data, std::size_t size);
uint32_t adler32(const uint8_t* data, std::size_t size);

}  // namespace rt
