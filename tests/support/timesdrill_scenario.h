// Whole runs of timesdrill on the headless platform, filmed: every frame the program shows
// is kept with its virtual time, so a test can follow the messages of the prompt row as
// the child saw them, and how long each one stood.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "tests/support/digit_reader.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"
#include "timesdrill/facts.h"
#include "timesdrill/timesdrill.h"

namespace timesdrilltest {

using timesdrill::Layout;

// The random draws, in the order the program makes them.
struct Draws {
    std::vector<double> values;
    // chooseFact: first factor (redrawn while unacceptable), second factor, layout.
    Draws& fact(int first, int second, Layout layout) {
        values.push_back((first + 0.5) / 10);
        values.push_back((second + 0.5) / 10);
        values.push_back(layout == Layout::stacked ? 0.25 : 0.75);
        return *this;
    }
    // The object of a counting grid, 1-6.
    Draws& symbol(int code) {
        values.push_back((code - 0.5) / 6);
        return *this;
    }
    // A praise word, 1-4: Good work, Good job, That's it, Nice work.
    Draws& word(int k) {
        values.push_back((k - 0.5) / 4);
        return *this;
    }
};

// The big white digit at (x, y), read over its first 12 columns and 13 rows (the next
// digit of an answer, or the second factor under the first, covers the rest): '0'-'9',
// ' ' for an empty place, '?' for anything else.
inline constexpr testkit::DigitWindow firstTwelveColumns{0, 0, 11, 12, false};
inline char digitAt(const rt::Screen& screen, int x, int y) {
    return testkit::bigDigitAt(screen, x, y, firstTwelveColumns);
}

// The digits of an answer written from (x, y), 12 pixels apart.
inline std::string answerAt(const rt::Screen& screen, int x, int y, int digits) {
    return testkit::bigDigitsAt(screen, x, y, digits, 12, firstTwelveColumns);
}

// How often a tune sounded: its notes one after another, each of the given length.
inline int timesPlayed(const std::vector<rt::HeadlessPlatform::LoggedNote>& notes, const std::vector<int>& hz,
                       double noteSeconds) {
    auto fits = [&](std::size_t i, int f) {
        return std::lround(notes[i].frequencyHz) == f && std::abs(notes[i].soundSeconds - noteSeconds * 7 / 8) < 1e-3;
    };
    int times = 0;
    for (std::size_t i = 0; i + hz.size() <= notes.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < hz.size() && all; ++k) all = fits(i + k, hz[k]);
        times += all;
    }
    return times;
}
inline int praiseTunes(const rt::HeadlessPlatform& p) { return timesPlayed(p.notes(), {233, 311, 415, 311, 415}, 1.0 / 15); }
inline int shortTunes(const rt::HeadlessPlatform& p) { return timesPlayed(p.notes(), {415, 311}, 2.0 / 35); }

// A message as it stood in the shown frames, and when it first appeared.
struct Shown {
    double at;
    std::string text;
};

// Runs the program as the menu starts it, in a private working directory.
class TimesdrillTest : public ::testing::Test {
protected:
    rt::RunEnd play(const Draws& draws, const std::string& keys) {
        platform.setRandomValues(draws.values);
        platform.typeText(keys);
        return testkit::runProgram(platform, "timesdrill", timesdrill::runTimesdrill);
    }
    const rt::Screen& screen() const { return rt::screen(); }
    std::string row(int r) const { return testkit::rowText(rt::screen(), r); }

    // The messages of the prompt row from `column` on, in the order they were shown once
    // the problems had begun, with the second line of a shown answer (row 10) after " | ".
    std::vector<Shown> messages(int column) const {
        std::size_t begun = 0;
        for (std::size_t i = 0; i < platform.frames.size(); ++i)
            if (testkit::findRow(platform.frames[i].screen, "How many problems")) begun = i + 1;
        std::vector<Shown> shown;
        for (std::size_t i = begun; i < platform.frames.size(); ++i) {
            const auto& f = platform.frames[i];
            std::string text = testkit::rowText(f.screen, 9, column, 40);
            std::string second = testkit::rowText(f.screen, 10, 25, 40);
            if (!second.empty()) text += " | " + second.substr(second.find_first_not_of(' '));
            if (text.empty() || text.find_first_not_of(' ') == std::string::npos) continue;
            text = text.substr(text.find_first_not_of(' '));
            if (shown.empty() || shown.back().text != text) shown.push_back({f.at, text});
        }
        return shown;
    }
    std::vector<std::string> messageTexts(int column) const {
        std::vector<std::string> texts;
        for (const auto& m : messages(column)) texts.push_back(m.text);
        return texts;
    }

    testkit::FilmedPlatform platform;
    testkit::TemporaryWorkingDirectory dir;
};

}  // namespace timesdrilltest
