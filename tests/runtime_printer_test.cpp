#include "tests/support/machine_fixture.h"

namespace {

using testkit::MachineTest;

class RuntimePrinterTest : public MachineTest {
protected:
    std::string job() {
        rt::endPrintJob();
        return platform.printJobs().empty() ? "" : platform.printJobs().back().stream;
    }
};

TEST_F(RuntimePrinterTest, ControlCharactersPassButTakeNoColumn) {
    rt::printerLine("\x0e", "AB", rt::TabTo{6}, "C");
    rt::printerLine("AB", rt::TabTo{6}, "C");
    rt::printerLine("\x0c");
    EXPECT_EQ(job(), "\x0e" "AB   C\r\nAB   C\r\n\x0c\r\n");
}

TEST_F(RuntimePrinterTest, TabToZeroActsAsOneAndNeverStartsALine) {
    rt::printerText("\x0e", rt::TabTo{0}, rt::Using{"#,###", 45});
    rt::printerText("\x0e", rt::TabTo{14}, rt::Using{"#,###", 1234});
    rt::printerLine();
    EXPECT_EQ(job(), "\x0e   45\x0e        1,234\r\n");
}

TEST_F(RuntimePrinterTest, TabPastTheColumnStartsANewLine) {
    rt::printerText("abcdef", rt::TabTo{4}, "x");
    rt::printerLine();
    EXPECT_EQ(job(), "abcdef\r\n   x\r\n");
}

TEST_F(RuntimePrinterTest, NumbersAndSpacesAsOnTheScreen) {
    rt::printerText("\x0e", 7, rt::Spaces{2}, "\x0e", 0, rt::Spaces{2});
    rt::printerLine();
    rt::printerLine(rt::TabTo{4}, rt::Using{"##", 0}, rt::TabTo{11}, rt::Using{"##", 81});
    EXPECT_EQ(job(), "\x0e 7   \x0e 0   \r\n    0     81\r\n");
}

TEST_F(RuntimePrinterTest, EachJobIsKeptWholeAndSeparately) {
    rt::printerLine("one");
    rt::endPrintJob();
    rt::printerLine("two");
    rt::endPrintJob();
    rt::endPrintJob();  // nothing printed: no empty job
    ASSERT_EQ(platform.printJobs().size(), 2u);
    EXPECT_EQ(platform.printJobs()[0].stream, "one\r\n");
    EXPECT_EQ(platform.printJobs()[0].program, "test");
}

TEST_F(RuntimePrinterTest, AJobIsNamedForThePrinterByItsTitleOrElseByTheProgram) {
    rt::printerLine("one");
    rt::endPrintJob("Division facts worksheet - Kim");
    rt::printerLine("two");
    rt::endPrintJob();
    ASSERT_EQ(platform.printJobs().size(), 2u);
    EXPECT_EQ(platform.printJobs()[0].title, "Division facts worksheet - Kim");
    EXPECT_EQ(platform.printJobs()[1].title, "test");
}

TEST_F(RuntimePrinterTest, TheNoticeJoinsThePrintersPartToWhereTheJobWasSaved) {
    struct Case {
        rt::PrintOutcome outcome;
        std::string notice;
    } cases[] = {
        {{.failure = "Could not save the worksheet: disk full."}, "Could not save the worksheet: disk full."},
        {{.savedAs = "printouts/factsheet-20261218-101500.pdf"}, ""},
        {{.savedAs = "printouts/f.pdf", .printer = "Printed on Classroom-Laser"},
         "Printed on Classroom-Laser, saved as printouts/f.pdf"},
        {{.savedAs = "printouts/f.pdf", .printer = "Not printed: Laser is off", .printerFault = true},
         "Not printed: Laser is off, saved as printouts/f.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::printNotice(c.outcome), c.notice);
}

TEST_F(RuntimePrinterTest, AJobThatDidNotReachItsPrinterIsNotReportedAsDone) {
    platform.setPrinterReport("Not printed: Laser is off", true);
    rt::printerLine("kept");
    EXPECT_FALSE(rt::endPrintJob("sheet"));
    EXPECT_EQ(row(25), "Not printed: Laser is off, saved as prin");
    EXPECT_EQ(platform.printJobs().size(), 1u);  // saved all the same
    platform.setPrinterReport("Printed on Laser", false);
    rt::printerLine("printed");
    EXPECT_TRUE(rt::endPrintJob("sheet"));
}

TEST_F(RuntimePrinterTest, AJobThatCannotBeKeptSaysSoOnTheScreen) {
    platform.setPrintFailure("Could not save the worksheet: disk full.");
    rt::printerLine("lost?");
    rt::endPrintJob();
    EXPECT_EQ(row(25), "Could not save the worksheet: disk full.");
}

}  // namespace
