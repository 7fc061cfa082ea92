// The music notation of the package's tunes: "mb"/"mf" (background or not), "L n" note
// length 1/n of a whole note, "n k" note k of the equal-tempered scale (37 = middle C,
// 0 = rest), blanks ignored, letters in either case.
#pragma once

#include <string>
#include <vector>

namespace rt {

struct TuneNote {
    double frequencyHz = 0;  // 0 for a rest
    double lengthSeconds = 0;
};

struct Tune {
    bool background = false;
    std::vector<TuneNote> notes;
};

// At 120 quarter notes a minute a whole note lasts two seconds.
constexpr double wholeNoteSeconds = 2.0;
// A note sounds for the first seven eighths of its length.
constexpr double soundingShare = 7.0 / 8.0;

double noteFrequency(int k);
// Reads a tune; anything it does not know is skipped, so no text can make it fail.
Tune parseTune(const std::string& text);

}  // namespace rt
