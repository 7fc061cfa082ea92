// Any 32 bytes as a results field: only values 0-99 and statuses 1-3 come out.
#include <cstdint>
#include <string>

#include "lesson/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string field(reinterpret_cast<const char*>(data), size);
    lesson::Results r = lesson::decodeResults(field);
    for (int p = 1; p <= 4; ++p)
        for (int m = 1; m <= 2; ++m) {
            if (r.at(p, m, 1) < 0 || r.at(p, m, 1) > 99 || r.at(p, m, 2) < 0 || r.at(p, m, 2) > 99) __builtin_trap();
            if (r.at(p, m, 5) < 1 || r.at(p, m, 5) > 3) __builtin_trap();
        }
    std::string again = lesson::encodeResults(r);
    // The text is compared with its own second round trip and not with the input, because damaged
    // input need not come back as it was. One decode and encode must reach a form that another
    // round leaves unchanged.
    if (again.size() != 32 || lesson::encodeResults(lesson::decodeResults(again)) != again) __builtin_trap();
    return 0;
}
