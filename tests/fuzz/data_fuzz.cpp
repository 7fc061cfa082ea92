// Any text as built-in data, read in any order of numbers, texts and restores.
#include <cstdint>
#include <string_view>

#include "runtime/data.h"
#include "runtime/image.h"
#include "runtime/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    rt::DataReader reader(text);
    unsigned plan = data[0];
    for (int step = 0; step < 64; ++step) {
        switch ((plan + step) % 4) {
            case 0: reader.readNumber(); break;
            case 1: reader.readText(); break;
            case 2: reader.restore((plan * 7 + step) % 5); break;
            case 3: {
                rt::ImageBlock block(31);
                rt::buildPicture(block, 0, 0, 13, 13, -1, {}, {{1, 30}}, reader);
                // A height word from the table may not fit the block; drawing must refuse it.
                static rt::Screen screen;
                bool drawn = screen.drawImage(10, 10, block, rt::actionXor);
                if (drawn != block.wellFormed()) __builtin_trap();
                break;
            }
        }
    }
    return 0;
}
