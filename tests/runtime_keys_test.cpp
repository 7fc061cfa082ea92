#include "tests/support/filmed_platform.h"
#include "tests/support/machine_fixture.h"

namespace {

using testkit::MachineTest;

class RuntimeKeysTest : public MachineTest {};

TEST_F(RuntimeKeysTest, PollReturnsEmptyAtOnceWhenNothingWaits) {
    platform.type("5");
    EXPECT_EQ(rt::pollKey(), "");
    EXPECT_EQ(platform.now(), 0);
}

TEST_F(RuntimeKeysTest, ArrowsArriveAsTwoCharacterKeysWhenNotTrapped) {
    platform.typeNow(rt::extendedKey(rt::scanLeft));
    rt::KeyText k = rt::pollKey();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], '\0');
    EXPECT_EQ(k[1], char(75));
}

TEST_F(RuntimeKeysTest, TrappedArrowsRunTheirHandlerBetweenStepsAndNeverQueue) {
    int lefts = 0, rights = 0;
    rt::armArrowTrap(rt::ArrowKey::left, [&] { ++lefts; });
    rt::armArrowTrap(rt::ArrowKey::right, [&] { ++rights; });
    rt::enableArrowTraps();
    platform.type(rt::extendedKey(rt::scanLeft));
    platform.type(rt::extendedKey(rt::scanLeft));
    platform.type(rt::extendedKey(rt::scanRight));
    platform.type(rt::extendedKey(rt::scanDelete));
    platform.type("\r");
    std::vector<rt::KeyText> seen;
    auto end = platform.run([&] {
        for (;;) {
            rt::KeyText k = rt::pollKey();
            if (k.empty()) continue;
            seen.push_back(k);
            if (k == "\r") break;
        }
    });
    EXPECT_EQ(end.why, rt::RunEnd::Why::exited);
    EXPECT_EQ(lefts, 2);
    EXPECT_EQ(rights, 1);
    ASSERT_EQ(seen.size(), 2u);  // Delete is not trapped; Enter ends
    EXPECT_EQ(seen[0], rt::extendedKey(rt::scanDelete));
    rt::disableArrowTraps();
    platform.typeNow(rt::extendedKey(rt::scanLeft));
    EXPECT_EQ(rt::pollKey(), rt::extendedKey(rt::scanLeft));
    EXPECT_EQ(lefts, 2);
}

TEST_F(RuntimeKeysTest, AHandlerThatBeepsIsNotReenteredByItsOwnWait) {
    int depth = 0, maxDepth = 0, calls = 0;
    auto handler = [&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        rt::beep();
        --depth;
    };
    rt::armArrowTrap(rt::ArrowKey::left, handler);
    rt::armArrowTrap(rt::ArrowKey::right, handler);
    rt::enableArrowTraps();
    platform.typeNow(rt::extendedKey(rt::scanLeft));
    platform.typeNow(rt::extendedKey(rt::scanRight));
    rt::pollKey();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(RuntimeKeysTest, AKeyHeldDownQueuesNoMoreThanTheTypeAheadHolds) {
    // Forty repeats arrive while the program is busy: fifteen wait for it, the rest are
    // dropped.
    platform.typeNow("x");
    for (int i = 0; i < 39; ++i) platform.typeNow("x", rt::KeyKind::repeat);
    rt::waitSeconds(1);
    int queued = 0;
    while (rt::pollKey() == "x") ++queued;
    EXPECT_EQ(queued, 15);
}

TEST_F(RuntimeKeysTest, EveryPressOfATrappedArrowCountsButAHeldOneQueuesNoRepeats) {
    // At the end of its range the handler beeps. A held arrow repeats while it does: the
    // repeats are dropped, so holding it beeps once. Presses that arrive while it beeps
    // (quick taps) each beep in turn.
    struct Case {
        const char* what;
        int pressesDuringTheBeep, repeatsDuringTheBeep, handled;
    };
    for (Case c : {Case{"held", 0, 40, 1}, Case{"three quick taps", 2, 0, 3}, Case{"taps and repeats", 2, 20, 3}}) {
        rt::HeadlessPlatform p;
        rt::startMachine(p, "test");
        int moves = 0;
        rt::armArrowTrap(rt::ArrowKey::right, [&] {
            if (++moves == 1) {
                for (int i = 0; i < c.repeatsDuringTheBeep; ++i) p.typeNow(rt::extendedKey(rt::scanRight), rt::KeyKind::repeat);
                for (int i = 0; i < c.pressesDuringTheBeep; ++i) p.typeNow(rt::extendedKey(rt::scanRight));
            }
            rt::beep();
        });
        rt::enableArrowTraps();
        p.typeNow(rt::extendedKey(rt::scanRight));
        p.run([] { rt::pollKey(); });
        EXPECT_EQ(moves, c.handled) << c.what;
        EXPECT_EQ(testkit::beeps(p), c.handled) << c.what;
    }

    // Presses typed faster than the program reads them all count; repeats queue behind no
    // press of their own key.
    rt::startMachine(platform, "test");
    int moves = 0;
    rt::armArrowTrap(rt::ArrowKey::right, [&] { ++moves; });
    rt::enableArrowTraps();
    for (int i = 0; i < 3; ++i) platform.typeNow(rt::extendedKey(rt::scanRight));
    for (int i = 0; i < 5; ++i) platform.typeNow(rt::extendedKey(rt::scanRight), rt::KeyKind::repeat);
    platform.run([] { rt::pollKey(); });
    EXPECT_EQ(moves, 3);
    // A repeat with nothing of its key waiting moves the point on, as holding a key should.
    platform.typeNow(rt::extendedKey(rt::scanRight), rt::KeyKind::repeat);
    platform.run([] { rt::pollKey(); });
    EXPECT_EQ(moves, 4);
}

TEST_F(RuntimeKeysTest, TrappedArrowsAndKeysAreServedInTheOrderTheyArrived) {
    std::string order;
    rt::armArrowTrap(rt::ArrowKey::left, [&] { order += "L"; });
    rt::enableArrowTraps();
    platform.typeNow("\r");
    platform.typeNow(rt::extendedKey(rt::scanLeft));
    platform.typeNow("5");
    rt::waitSeconds(0.5);  // all three arrive during a wait
    platform.run([&] {
        for (;;) {
            rt::KeyText k = rt::pollKey();
            if (!k.empty()) order += k == "\r" ? "E" : k;
        }
    });
    EXPECT_EQ(order, "EL5");
}

TEST_F(RuntimeKeysTest, ANoticeUntilAKeyGoesWithTheKeyItDoesNotTake) {
    rt::drawLine(0, 0, 319, 15, 2, rt::LineShape::filledBox);
    rt::setCursor(9, 9);
    rt::showNoticeUntilKey(1, 3, {"Saved:", "  here"});
    EXPECT_EQ(row(1).substr(2), "Saved:");
    EXPECT_EQ(row(2).substr(4), "here");
    EXPECT_EQ(rt::cursorRow(), 9);
    EXPECT_EQ(rt::cursorColumn(), 9);
    EXPECT_EQ(rt::pollKey(), "");  // no key yet: the notice stays
    EXPECT_EQ(row(1).substr(2), "Saved:");
    platform.typeNow("x");
    EXPECT_EQ(rt::pollKey(), "x");
    // Only its own cells come back, as they were: the magenta band is whole again.
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 0, 319, 15, 2), 320 * 16);

    // A cleared screen leaves nothing to put back.
    rt::showNoticeUntilKey(25, 1, {"gone"});
    rt::clearScreen();
    rt::drawLine(0, 192, 319, 199, 1, rt::LineShape::filledBox);
    platform.typeNow("y");
    EXPECT_EQ(rt::pollKey(), "y");
    EXPECT_EQ(testkit::countColour(rt::screen(), 0, 192, 319, 199, 1), 320 * 8);
}

TEST_F(RuntimeKeysTest, EndOfTheScriptEndsTheRunInsteadOfSpinning) {
    platform.typeText("ab");
    int got = 0;
    auto end = platform.run([&] {
        for (;;)
            if (!rt::pollKey().empty()) ++got;
    });
    EXPECT_EQ(end.why, rt::RunEnd::Why::outOfKeys);
    EXPECT_EQ(got, 2);
}

}  // namespace
