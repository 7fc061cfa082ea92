// Text typed on the keyboard, as UTF-8, turned into the keys the programs read. The font
// and the programs know ASCII only: a letter with a plain ASCII form arrives as that form
// ("é" as "e", "ß" as "ss"); any other character as one key that no program takes.
#pragma once

#include <string>
#include <vector>

#include "runtime/platform/platform.h"

namespace rt {

// Character 0 and scan code 0: a key the keyboard has no code for, refused by every prompt
// as it refuses any key it does not want.
inline const KeyText keyWithoutAsciiForm = extendedKey(0);

// ASCII characters each as their own key; a mark typed after a letter goes with it.
std::vector<KeyText> keysFromText(const std::string& utf8);
// The same text as the keys it would type: "Zoë" is "Zoe", a character without an ASCII
// form "?". For names typed or printed elsewhere than at the keyboard.
std::string plainText(const std::string& utf8);

}  // namespace rt
