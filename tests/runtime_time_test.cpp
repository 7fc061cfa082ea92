#include <cmath>

#include "runtime/tune.h"
#include "tests/support/machine_fixture.h"

namespace {

using testkit::MachineTest;

class RuntimeTimeTest : public MachineTest {};

TEST_F(RuntimeTimeTest, PraiseTuneReturnsAtOnceAndSoundsFiveNotes) {
    double before = platform.now();
    rt::playTune("mb L30 n35n40n45n40n45");
    EXPECT_EQ(platform.now(), before);
    const auto& n = platform.notes();
    ASSERT_EQ(n.size(), 5u);
    const double expected[] = {233, 311, 415, 311, 415};
    for (int i = 0; i < 5; ++i) {
        // L30 is a length, not a note, so the first pitch is n35, two semitones below middle C.
        EXPECT_NEAR(n[i].frequencyHz, expected[i], 0.5) << i;
        EXPECT_NEAR(n[i].startSeconds, before + i / 15.0, 1e-9) << i;
        // A whole note lasts two seconds, so L30 gives 2/30, or 1/15 s, from one note to the next.
        // The note sounds for seven eighths of that and the rest is a gap.
        EXPECT_NEAR(n[i].soundSeconds, 7.0 / 8 / 15, 1e-9) << i;
    }
}

TEST_F(RuntimeTimeTest, LowerCaseLengthReadsTheSame) {
    EXPECT_EQ(rt::parseTune("mb l35 n45n40").notes.size(), 2u);
    auto a = rt::parseTune("mb l35 n45n40"), b = rt::parseTune("MB L35 N45N40");
    ASSERT_EQ(a.notes.size(), b.notes.size());
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.notes[i].lengthSeconds, 2.0 / 35);
        EXPECT_DOUBLE_EQ(a.notes[i].frequencyHz, b.notes[i].frequencyHz);
    }
    EXPECT_TRUE(a.background);
    // Note 37 is middle C, from which the other expected pitches follow in semitones.
    EXPECT_NEAR(rt::noteFrequency(37), 261.63, 1e-9);
}

TEST_F(RuntimeTimeTest, ATuneQueuedWhileAnotherSoundsFollowsIt) {
    rt::playTune("mb L15 n45n15n15");
    rt::playTune("mb l35 n45n40");
    const auto& n = platform.notes();
    ASSERT_EQ(n.size(), 5u);
    // Three notes of 2/15 s each take 0.4 s, and the second tune starts there, not at the moment
    // it was queued.
    EXPECT_NEAR(n[3].startSeconds, 3 * 2.0 / 15, 1e-9);
}

TEST_F(RuntimeTimeTest, RestsTakeTimeButSoundNothing) {
    rt::playTune("mb L4 n0 n37");
    ASSERT_EQ(platform.notes().size(), 1u);
    // At L4 the rest lasts half a second. It shifts the next note but is not passed on as a note,
    // so the list holds one entry.
    EXPECT_NEAR(platform.notes()[0].startSeconds, 0.5, 1e-9);
}

TEST_F(RuntimeTimeTest, ForegroundTuneWaitsToItsEnd) {
    rt::playTune("L4 n37 n37");
    // Without mb the call returns when the tune is over: two notes of half a second.
    EXPECT_NEAR(platform.now(), 1.0, 1e-6);
}

TEST_F(RuntimeTimeTest, MalformedTunesKeepOnlyTheirWellFormedNotes) {
    // Lengths outside 1-64 leave the length at its default 4 (a quarter of two seconds);
    // notes outside 0-84 and commands without digits are left out.
    struct Case {
        const char* text;
        std::size_t notes;
        double firstHz, firstSeconds;
    };
    // A minus sign is no digit, so n-5 counts as a command without a number. A number too large
    // for an int must be left out too, not wrap round into the valid range. Rests do count among
    // the parsed notes, with frequency 0, as the last case shows.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"n", 0, 0, 0},
        {"L", 0, 0, 0},
        {"m", 0, 0, 0},
        {"L0 n99999999999", 0, 0, 0},
        {"xyz n-5 L65 n85", 0, 0, 0},
        {"L0 n85 n-1", 0, 0, 0},
        {"n37n", 1, 261.63, 0.5},
        {"L65 n37", 1, 261.63, 0.5},
        {"L0 n49", 1, 523.25, 0.5},
        {"L64 n84", 1, 3951.07, 2.0 / 64},
        {"x n0 n1", 2, 0, 0.5},
    };
    for (const Case& c : cases) {
        const rt::Tune t = rt::parseTune(c.text);
        ASSERT_EQ(t.notes.size(), c.notes) << c.text;
        // With no notes there is no first one to look at.
        if (c.notes == 0) continue;
        EXPECT_NEAR(t.notes[0].frequencyHz, c.firstHz, 0.5) << c.text;  // middle C, C5, B7
        EXPECT_DOUBLE_EQ(t.notes[0].lengthSeconds, c.firstSeconds) << c.text;
    }
}

TEST_F(RuntimeTimeTest, ClockTicksEighteenPointTwoTimesASecond) {
    // The clock reads the last whole tick: 100.05 s is 1820.9 ticks, so the reading is
    // tick 1820, 100 s exactly; 100.06 s is past tick 1821, 100.0549 s.
    const std::pair<double, double> readings[] = {
        {0.0, 0.0}, {0.054, 0.0}, {0.055, 1 / 18.2}, {100.05, 100.0}, {100.06, 100.054945}, {3600.0, 3600.0}};
    // The first tick falls between the second and third readings: 0.054 s is 0.98 ticks and still
    // reads 0, while 0.055 s is 1.001 ticks.
    for (auto [wall, shown] : readings) {
        platform.setWallClock(wall);
        EXPECT_NEAR(rt::secondsClock(), shown, 1e-6) << wall;
    }
}

TEST_F(RuntimeTimeTest, WaitSecondsLastsItsTimeAndLeavesKeysWaiting) {
    double before = platform.now();
    rt::waitSeconds(0);
    EXPECT_EQ(platform.now(), before);
    platform.typeNow("7");
    platform.typeNow("\r");
    rt::waitSeconds(2);
    // The tolerance is a little more than one clock tick, 1/18.2 or about 0.055 s.
    EXPECT_NEAR(platform.now() - before, 2.0, 0.06);
    EXPECT_EQ(rt::pollKey(), "7");
    EXPECT_EQ(rt::pollKey(), "\r");
}

TEST_F(RuntimeTimeTest, WaitSecondsHoldsAcrossMidnight) {
    // Midnight comes half a second into the wait and the seconds since midnight start again from
    // 0. A deadline of 86401.5 on that clock would never be reached.
    platform.setWallClock(86400.0 - 0.5);
    double before = platform.now();
    rt::waitSeconds(2);
    EXPECT_NEAR(platform.now() - before, 2.0, 0.06);
}

// A wall clock set back or forward during a wait (a daylight-saving change, a correction).
class ClockSetDuringWait : public rt::HeadlessPlatform {
public:
    explicit ClockSetDuringWait(double jumpSeconds) : jump_(jumpSeconds) {}
    // Sleeps first and then shifts the wall clock, so the change falls inside the wait. It happens
    // once: a shift at every sleep would be a clock that keeps running wrong, not one that was
    // set.
    void sleepUntil(double deadline, rt::Idle idle) override {
        HeadlessPlatform::sleepUntil(deadline, idle);
        if (!jumped_) setWallClock(secondsSinceMidnight() + jump_);
        jumped_ = true;
    }

private:
    double jump_;
    bool jumped_ = false;
};

TEST(RuntimeWaitTest, WaitSecondsLastsItsTimeWhateverTheWallClockDoes) {
    for (double jump : {-3600.0, -30.0, 3600.0}) {
        ClockSetDuringWait platform(jump);
        // Starting at noon keeps the clock within the same day after a jump of an hour either way,
        // so midnight plays no part here.
        platform.setWallClock(12 * 3600.0);
        rt::startMachine(platform, "test");
        double before = platform.now();
        rt::waitSeconds(2);
        EXPECT_NEAR(platform.now() - before, 2.0, 0.06) << "clock set by " << jump << " s";
    }
}

TEST_F(RuntimeTimeTest, BeepLastsAQuarterSecondAt800Hz) {
    rt::beep();
    ASSERT_EQ(platform.notes().size(), 1u);
    EXPECT_DOUBLE_EQ(platform.notes()[0].frequencyHz, 800);
    // A beep sounds for its full length, without the gap that notes of a tune have.
    EXPECT_DOUBLE_EQ(platform.notes()[0].soundSeconds, 0.25);
    EXPECT_NEAR(platform.now(), 0.25, 1e-9);
}

TEST_F(RuntimeTimeTest, RandomComesFromTheTestsListThenStaysInRange) {
    platform.setRandomValues({0.5, 0.0, 0.999});
    // Exact comparison is right here, because values from the list must come through unchanged.
    EXPECT_EQ(rt::random(), 0.5);
    EXPECT_EQ(rt::random(), 0.0);
    EXPECT_EQ(rt::random(), 0.999);
    rt::seedRandom();
    for (int i = 0; i < 1000; ++i) {
        double r = rt::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

// A handed-over program draws from the platform it runs on, never from the list of the
// platform before it; a value out of range is kept below 1.
TEST_F(RuntimeTimeTest, EachProgramDrawsFromItsOwnPlatformsList) {
    platform.setRandomValues({0.25, 0.25, 0.25});
    rt::HeadlessPlatform next;
    rt::startMachine(next, "next");
    // The first platform still has three unused values of 0.25, so drawing from the wrong list
    // would show within the first few draws.
    next.setRandomValues({1.5});
    EXPECT_LT(rt::random(), 1.0);
    for (int i = 0; i < 100; ++i) ASSERT_NE(rt::random(), 0.25) << "draw " << i;
}

TEST_F(RuntimeTimeTest, DateHasTenCharacters) {
    platform.setDate(2026, 3, 7);
    // The month comes first, and month and day are padded to two digits, which keeps the length at
    // ten.
    EXPECT_EQ(rt::currentDate(), "03-07-2026");
}

}  // namespace

// The deadlines of the waits for a key, as the program asks the platform for them.
class KeyWaitDeadlines : public rt::HeadlessPlatform {
public:
    std::vector<double> fromNow;  // each deadline less the time it was asked at
    void sleepUntil(double deadline, rt::Idle idle) override {
        if (idle == rt::Idle::forKey) fromNow.push_back(deadline - now());
        HeadlessPlatform::sleepUntil(deadline, idle);
    }
};

// A program waiting at a prompt has nothing to wake for before a key; one that watches the
// clock meanwhile wakes at its next tick, and only then.
TEST(RuntimeKeyWaitTest, AKeyWaitHasNoDeadlineUnlessTheProgramWatchesTheClock) {
    KeyWaitDeadlines platform;
    rt::startMachine(platform, "test");
    platform.type("a", 5);
    platform.run([] {
        while (rt::pollKey().empty()) {}
    });
    ASSERT_EQ(platform.fromNow.size(), 1u);
    EXPECT_TRUE(std::isinf(platform.fromNow[0])) << platform.fromNow[0];
    EXPECT_NEAR(platform.now(), 5, 1e-9) << "the virtual clock goes on to the key";

    platform.fromNow.clear();
    platform.type("b");
    platform.run([] {
        while (rt::pollKey().empty()) (void)rt::secondsClock();
    });
    ASSERT_EQ(platform.fromNow.size(), 1u);
    EXPECT_GT(platform.fromNow[0], 0);
    EXPECT_LE(platform.fromNow[0], 1 / 18.2 + 1e-6);
}
