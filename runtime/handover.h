// The hand-over block: the values every program of the package declares the same way,
// the shared pictures and word lists, and what the next program needs to show the same
// screen in the same window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/image.h"
#include "runtime/platform/platform.h"
#include "runtime/screen.h"

namespace rt {

struct HandOverValues {
    std::string studentName;
    std::string studentKey;
    int16_t recordNumber = 0;

    // Word lists, entry 0 always empty.
    std::array<std::string, 6> optionNames;
    std::array<std::string, 10> choiceLabels;
    std::array<std::string, 7> praiseWords;
    std::array<std::string, 5> endChoices;

    ImageBlock cornerPicture{501};
    ImageBlock pressKeyPicture{701};
    ImageBlock bannerPicture{1001};
    std::array<ImageBlock, 10> digitPictures{ImageBlock{31}, ImageBlock{31}, ImageBlock{31}, ImageBlock{31},
                                             ImageBlock{31}, ImageBlock{31}, ImageBlock{31}, ImageBlock{31},
                                             ImageBlock{31}, ImageBlock{31}};
    ImageBlock programTitlePicture{1201};
    ImageBlock guidePicture{901};
    ImageBlock donePicture{901};
};

// Type-ahead a key queue holds. A key held down fills it and no more, so a program is
// never left working through minutes of repeats (and the beeps that refuse them).
constexpr std::size_t keyQueueCapacity = 15;

// Everything a hand-over carries.
struct HandOverBlock {
    HandOverValues values;
    std::array<uint8_t, screenWidth * screenHeight> pixels{};
    int cursorRow = 1, cursorColumn = 1;
    WindowPlace window;
    std::vector<KeyText> keys;  // typed and not yet read, oldest first
};

constexpr std::size_t maxTextBytes = 255;

std::vector<uint8_t> encodeHandOver(const HandOverBlock& block);
// Refuses (nullopt) a block that is torn, of another version, has any size out of range, or
// a text with anything but printable ASCII or longer than its field.
std::optional<HandOverBlock> decodeHandOver(const std::vector<uint8_t>& bytes);

}  // namespace rt
