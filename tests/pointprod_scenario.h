// Runs of pointprod on the headless platform, whole or a step at a time, with the random
// draws that give chosen problems and readers for the digits, points and pointers on screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "pointprod/pointprod.h"
#include "pointprod/problem.h"
#include "pointprod/teaching.h"
#include "runtime/builtin.h"
#include "runtime/platform/headless.h"
#include "runtime/runtime.h"
#include "tests/support/package.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_dir.h"

namespace pointprodtest {

class FilmedPlatform : public rt::HeadlessPlatform {
public:
    struct Frame {
        double at;
        rt::Screen screen;
    };
    void present(const rt::Screen& screen) override {
        HeadlessPlatform::present(screen);
        frames.push_back({now(), screen});
    }
    std::vector<Frame> frames;
};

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
    std::string s = testkit::rowText(screen, row).substr(0, std::size_t(lastColumn));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The big digit at (x, y): '0'-'9' in white, 'h' highlighted (colour 2), ' ' an empty cell,
// '?' anything else. The last column of the cell is left out: a decimal point may stand there.
inline char digitAt(const rt::Screen& screen, int x, int y) {
    if (testkit::countColour(screen, x, y, x + 12, y + 13, 0) == 13 * 14) return ' ';
    for (int d = 0; d <= 9; ++d) {
        const rt::ImageBlock& picture = rt::shared().digitPictures[std::size_t(d)];
        bool white = true, highlighted = true;
        for (int py = 0; py < 14; ++py)
            for (int px = 0; px < 13; ++px) {
                int c = screen.pixel(x + px, y + py);
                bool stroke = picture.pixel(px, py) != 0;
                white &= c == (stroke ? 3 : 0);
                highlighted &= c == (stroke ? 2 : 0);
            }
        if (white) return char('0' + d);
        if (highlighted) return 'h';
    }
    return '?';
}

// `count` digit cells 16 pixels apart, the leftmost at x.
inline std::string digitsAt(const rt::Screen& screen, int x, int y, int count) {
    std::string s;
    for (int k = 0; k < count; ++k) s += digitAt(screen, x + 16 * k, y);
    return s;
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

inline int beepsIn(const rt::HeadlessPlatform& platform) {
    int n = 0;
    for (const auto& note : platform.notes()) n += note.frequencyHz == 800;
    return n;
}

// A pointprod machine after start and menu, with its own pictures built, for running one
// routine at a time.
class PointprodStep : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setBlock(testkit::packageBlock());
        rt::startMachine(platform, "pointprod");
        lesson::beginProgram(lesson::Program::pointprod);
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

    FilmedPlatform platform;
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
    FilmedPlatform platform;
    rt::RunEnd end;
};

}  // namespace pointprodtest
