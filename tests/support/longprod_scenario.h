// Whole runs of longprod on the headless platform, filmed: every frame the program shows is
// kept, so a test can look for the moment a message, a digit or a carry appears, and in
// what order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "longprod/longprod.h"
#include "longprod/problem.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "tests/support/digit_reader.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace longprodtest {

// The praise words are drawn as the whole part of 6r + 1: this gives "Good work".
constexpr double goodWork = 0.0;
// The random draws for a run: each digit d as a draw that gives d ("9r + 1", whole part),
// each 'p' as the praise word draw for "Good work".
inline std::vector<double> draws(const std::string& script, std::vector<double> more = {}) {
    std::vector<double> r;
    for (char d : script) r.push_back(d == 'p' ? goodWork : (d - '0' - 0.5) / 9);
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// The text of columns 1 to `lastColumn` of a row, trailing blanks removed (the title
// screen's guide stands right of column 28).
inline std::string textOf(const rt::Screen& screen, int row, int lastColumn) {
    return testkit::rowText(screen, row, 1, lastColumn);
}
constexpr int leftOfGuide = 28;

// The big digits, white or highlighted. Only the box that holds every digit's strokes
// (rows 2-11, columns 3-12) is read, so a comma tucked in beside a digit does not count.
inline constexpr testkit::DigitWindow strokeBox{3, 2, 12, 11, true};
inline char digitAt(const rt::Screen& screen, int x, int y) { return testkit::bigDigitAt(screen, x, y, strokeBox); }
// `count` digit cells 16 pixels apart, the leftmost at x.
inline std::string digitsAt(const rt::Screen& screen, int x, int y, int count) {
    return testkit::bigDigitsAt(screen, x, y, count, 16, strokeBox);
}

// Whether the picture stands at (x, y) as drawn on black; an empty block stands anywhere.
inline bool pictureAt(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y) {
    return testkit::pictureAt(screen, picture, x, y, testkit::EmptyPicture::standsAnywhere);
}

class LongprodScenario : public ::testing::Test {
protected:
    // Runs longprod for Kim of Room 4 until the keys run out, it hands over or it ends.
    void play(const std::string& keys, const std::vector<double>& randoms = {}) {
        platform.typeText(keys);
        platform.setRandomValues(randoms);
        end = testkit::runProgram(platform, "longprod", longprod::runLongprod);
    }
    const rt::Screen& screen() const { return rt::screen(); }
    std::string row(int r) const { return testkit::rowText(rt::screen(), r); }
    std::string text(int r, int lastColumn) const { return textOf(rt::screen(), r, lastColumn); }
    std::string screenText() const { return testkit::screenText(rt::screen()); }

    // The first frame from `from` on for which `seen` holds, or -1.
    int frameWhere(const std::function<bool(const rt::Screen&)>& seen, int from = 0) const {
        for (int i = std::max(from, 0); i < int(platform.frames.size()); ++i)
            if (seen(platform.frames[std::size_t(i)].screen)) return i;
        return -1;
    }
    int frameWithRow(int r, const std::string& wanted, int from = 0, int lastColumn = 40) const {
        return frameWhere([&](const rt::Screen& s) { return textOf(s, r, lastColumn) == wanted; }, from);
    }
    bool anyFrameContains(const std::string& text) const {
        return frameWhere([&](const rt::Screen& s) { return testkit::findRow(s, text) != 0; }) >= 0;
    }
    const rt::Screen& frame(int i) const { return platform.frames.at(std::size_t(i)).screen; }

    int beeps() const { return testkit::beeps(platform); }
    // The tunes' notes, rounded to whole hertz, beeps left out.
    std::vector<int> tuneNotes() const {
        std::vector<int> hz;
        for (const auto& note : platform.notes())
            if (note.frequencyHz != 800) hz.push_back(int(note.frequencyHz + 0.5));
        return hz;
    }

    testkit::TemporaryWorkingDirectory dir;
    testkit::FilmedPlatform platform;
    rt::RunEnd end;
};

// The tunes as their notes sound.
inline const std::vector<int> praiseTune{233, 311, 415, 311, 415};
inline const std::vector<int> shortTune{415, 311};
inline const std::vector<int> wrongTune{415, 73, 73};
inline const std::vector<int> promptTune{233, 311, 415};

}  // namespace longprodtest
