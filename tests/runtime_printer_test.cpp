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
    // In the middle of a line it stays where it is, as tabTo(1) would not.
    rt::printerText("abc", rt::TabTo{0}, "d", rt::TabTo{-3}, "e", rt::TabTo{1}, "f");
    rt::printerLine();
    EXPECT_EQ(job(), "abcde\r\nf\r\n");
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

TEST_F(RuntimePrinterTest, AJobThatCannotBeKeptSaysSoOnTheScreen) {
    platform.setPrintFailure("Could not save the worksheet: disk full.");
    rt::printerLine("lost?");
    rt::endPrintJob();
    EXPECT_EQ(row(25), "Could not save the worksheet: disk full.");
}

}  // namespace
