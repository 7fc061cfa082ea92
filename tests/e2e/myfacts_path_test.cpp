// My Facts in a real window, from the launcher: a child whose facts.csv shows 7 x 8 missed
// plays a session read off the drill line, answering right, and the files record it.
#include <gtest/gtest.h>

#include <fstream>

#include "lesson/history.h"
#include "tests/e2e/drill_line.h"
#include "tests/e2e/package_flow.h"
#include "tests/e2e/pictures.h"
#include "tests/support/screen_reader.h"

namespace {

using namespace e2e;
using namespace e2e::drill;
using testkit::rowText;

// Ties the seeded miss to what the lesson asks: 7 x 8 has to come up three times in twenty
// problems, and the end screen, the menu row and the files each have to agree with the answers
// typed.
TEST(MyFactsInAWindow, AsksTheMissedFactThreeTimesAndRecordsTheSession) {
    const std::string name = "Ben", className = "Blue Group";
    // Starts the launcher at once and creates the work folder, so the facts can be written only
    // after this line. They still have to be there before the lesson is picked.
    PackageRun run(packageFolder() + "/start");
    {
        // Binary mode keeps the "\r\n" as written, and the inner scope closes the stream, so the
        // row is on disk before the lesson starts.
        std::ofstream facts(run.workFolder() + "/" + lesson::factsFileName, std::ios::binary);
        facts << lesson::factsHeader << "\r\n"
              << lesson::factsLine(
                     {"2026-03-02T10:00:00+01:00", className, name, "timesdrill", "Speed Drill", "7x8", "54", 0, 2100});
    }
    enterLesson(run, name, className, 6, "myfacts", "Your choice? (1-1)");
    run.type("1");

    int sevenEights = 0;
    for (int problem = 1; problem <= 20; ++problem) {
        const std::string what = "fact " + std::to_string(problem);
        rt::Screen s = run.waitForScreen("myfacts", what + " waiting for its answer", waitsForAnswer);
        const int first = *readDigit(s, firstX, lineY), second = *readDigit(s, secondX, lineY);
        // Adds one only for 7 x 8 in this order; 8 x 7 does not count.
        sevenEights += first == 7 && second == 8;
        run.type(std::to_string(first * second));
        std::string score = std::to_string(problem);
        // Right-aligns the score in four columns: 7 becomes three blanks and "7". It equals the
        // problem number only while every answer so far was counted right.
        score.insert(0, 4 - score.size(), ' ');
        run.waitForScreen("myfacts", what + " counted in the score box",
                          [&](const rt::Screen& screen) { return scoreShown(screen) == score; });
    }
    EXPECT_EQ(sevenEights, 3);

    rt::Screen s = run.waitForText("myfacts", "What do you want to do?");
    EXPECT_NE(testkit::findRow(s, "by heart."), 0) << testkit::screenText(s);
    EXPECT_NE(testkit::findRow(s, "Practised: 7 x 8, "), 0) << testkit::screenText(s);
    s = leaveLessonForMenu(run, "myfacts");
    const int row = testkit::findRow(s, "Practice");
    ASSERT_NE(row, 0) << testkit::screenText(s);
    EXPECT_NE(rowText(s, row).find("done well, 20 of 20"), std::string::npos) << rowText(s, row);

    // The whole file must be this one record: 15 + 7 characters of class and name, then 24 + 4 + 4
    // of results, 54 bytes in all.
    EXPECT_EQ(run.readFile("scores.DAT"), recordBytes(className, name,
                                                      std::string(24, '0') + "2020"
                                                                             "0000"));
    int recorded = 0, rightSevenEights = 0;
    for (const lesson::FactEntry& e : lesson::parseFacts(run.readFile(lesson::factsFileName)).entries) {
        // Skips the seeded row, whose program is "timesdrill", so that only this session's answers
        // are counted.
        if (e.program != "myfacts") continue;
        ++recorded;
        rightSevenEights += e.problem == "7x8" && e.right == 1 && e.answer == "56";
    }
    EXPECT_EQ(recorded, 20);
    EXPECT_EQ(rightSevenEights, 3);
    EXPECT_NE(run.readFile(lesson::historyFileName).find(",myfacts,Practice,20,20,"), std::string::npos)
        << run.readFile(lesson::historyFileName);
}

}  // namespace
