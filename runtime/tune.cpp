/*
 * Turns tune text into a list of frequencies and durations in one pass, each command letter taking
 * the number or mode letter after it. A length stays in force for the notes that follow until
 * another replaces it.
 */
#include "runtime/tune.h"

#include <cctype>
#include <cmath>

namespace rt {

// Twelve steps double the frequency: 37 gives 261.63 Hz, 49 gives 523.26.
double noteFrequency(int k) { return 261.63 * std::pow(2.0, (k - 37) / 12.0); }

namespace {
// Reads the digits after a command; -1 when there are none.
int readNumber(const std::string& text, std::size_t& i) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Stops growing at six digits, so a long number cannot overflow; the remaining digits are
        // still consumed.
        if (value < 100000) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return value;
}
}  // namespace

Tune parseTune(const std::string& text) {
    Tune tune;
    int length = 4;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = char(std::tolower(static_cast<unsigned char>(text[i++])));
        if (c == 'm') {
            if (i < text.size()) {
                char mode = char(std::tolower(static_cast<unsigned char>(text[i])));
                if (mode == 'b') { tune.background = true; ++i; }
                else if (mode == 'f') { tune.background = false; ++i; }
            }
        } else if (c == 'l') {
            int n = readNumber(text, i);
            if (n >= 1 && n <= 64) length = n;
        } else if (c == 'n') {
            int k = readNumber(text, i);
            // A missing number arrives as -1 and fails this test. Rests bypass the formula, which
            // would give 0 an audible pitch. After "l8" a note lasts 2.0 / 8 = 0.25 seconds.
            if (k >= 0 && k <= 84)
                tune.notes.push_back({k == 0 ? 0.0 : noteFrequency(k), wholeNoteSeconds / length});
        }
    }
    return tune;
}

}  // namespace rt
