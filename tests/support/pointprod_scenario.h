// Runs of pointprod on the headless platform, whole or a step at a time, with the random
// draws that give chosen problems and readers for the digits, points and pointers on screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin/pointprod.h"
#include "lesson/lesson.h"
#include "pointprod/pointprod.h"
#include "pointprod/problem.h"
#include "pointprod/teaching.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/runtime.h"
#include "tests/support/digit_reader.h"
#include "tests/support/filmed_platform.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace pointprodtest {

// The draws of one problem, in the order they are taken: lower places, lower digits, upper
// places, upper digits. Each value lies in the middle of the range that gives its result.
inline std::vector<double> draws(const std::string& top, int topPlaces, const std::string& bottom, int bottomPlaces) {
    auto digit = [](char d) { return (d - '0' - 0.5) / 9; };
    std::vector<double> r{(bottomPlaces - 0.5) / 2};
    for (char d : bottom) r.push_back(digit(d));
    r.push_back((topPlaces - 0.5) / 4);
    for (char d : top) r.push_back(digit(d));
    return r;
}
inline std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The praise word is drawn as the whole part of 6r + 1: this gives "Good work".
const std::vector<double> goodWork{0.0};

inline const rt::KeyText left = rt::extendedKey(rt::scanLeft);
inline const rt::KeyText right = rt::extendedKey(rt::scanRight);

// The text of a row up to a column, trailing blanks removed: the messages stand on the left,
// the problem's pictures from column 25 on.
inline std::string textOf(const rt::Screen& screen, int row, int lastColumn = 24) {
    return testkit::rowText(screen, row, 1, lastColumn);
}

// The big digits, white or highlighted (colour 2). The last column of the cell is left
// out: a decimal point may stand there.
inline constexpr testkit::DigitWindow besidePoint{0, 0, 12, 13, true};
inline char digitAt(const rt::Screen& screen, int x, int y) { return testkit::bigDigitAt(screen, x, y, besidePoint); }
// `count` digit cells 16 pixels apart, the leftmost at x.
inline std::string digitsAt(const rt::Screen& screen, int x, int y, int count) {
    return testkit::bigDigitsAt(screen, x, y, count, 16, besidePoint);
}

// The positions (0-6) of the product row where a point of colour 2 stands, as digits.
inline std::string productPoints(const rt::Screen& screen) {
    std::string s;
    for (int n = 0; n <= 6; ++n)
        if (testkit::countColour(screen, 292 - 16 * n, 146, 294 - 16 * n, 148, 2) == 9) s += char('0' + n);
    return s;
}
// The positions where a pointer stands under the product row.
inline std::string pointers(const rt::Screen& screen) {
    std::string s;
    for (int n = 0; n <= 6; ++n)
        if (testkit::countColour(screen, 289 - 16 * n, 150, 298 - 16 * n, 155, 1) == 14) s += char('0' + n);
    return s;
}

// Whether the picture stands at (x, y) as drawn on black; an empty block stands anywhere.
inline bool pictureAt(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y) {
    return testkit::pictureAt(screen, picture, x, y, testkit::EmptyPicture::standsAnywhere);
}

// A pointprod machine after start and menu, with its own pictures built, for running one
// routine at a time.
class PointprodStep : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setBlock(testkit::packageBlock());
        rt::startMachine(platform, "pointprod");
        lesson::beginProgram(pointprod::form());
        lesson::state().studentName = "Kim";
        rt::DataReader data(builtin::pointprod);
        pointprod::buildLessonPictures(data);
        rt::clearScreen();
    }
    // The problem drawn by newDecimalProblem from the draws of `draws`.
    const pointprod::DecimalProblem& drawProblem(const std::vector<double>& values) {
        platform.setRandomValues(values);
        pointprod::newDecimalProblem();
        return pointprod::problem();
    }
    // The problem set out and walked through in `option`, as the problem loop leaves it
    // before the decimal point.
    void setOut(const std::vector<double>& values, int option) {
        drawProblem(values);
        lesson::state().option = option;
        rt::RunEnd end = platform.run([&] {
            lesson::clearFromRow(9);
            pointprod::drawProblemFrame(pointprod::problem(), option);
            pointprod::walkPartialProducts(pointprod::problem(), option);
        });
        ASSERT_EQ(end.why, rt::RunEnd::Why::exited);
    }
    rt::RunEnd run(const std::function<void()>& f) { return platform.run(f); }
    const rt::Screen& screen() const { return rt::screen(); }
    std::string row(int r) const { return textOf(rt::screen(), r); }

    testkit::FilmedPlatform platform;
};

// A whole run of pointprod for Kim of Room 4, from menu's hand-over.
class PointprodRun : public ::testing::Test {
protected:
    void play(const std::vector<double>& randoms = {}) {
        platform.setRandomValues(randoms);
        end = testkit::runProgram(platform, "pointprod", pointprod::runPointprod);
    }
    void type(const std::string& keys) { platform.typeText(keys); }
    void press(const rt::KeyText& key, int times = 1) {
        for (int i = 0; i < times; ++i) platform.type(key);
    }
    std::string row(int r) const { return textOf(rt::screen(), r, 40); }
    // Left of the guide, which stands from column 29 on.
    std::string text(int r) const { return textOf(rt::screen(), r, 28); }
    std::string screenText() const { return testkit::screenText(rt::screen()); }

    testkit::TemporaryWorkingDirectory dir;
    testkit::FilmedPlatform platform;
    rt::RunEnd end;
};

}  // namespace pointprodtest
