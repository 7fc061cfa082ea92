/*
 * Checks the character stream that the printer calls build and what becomes of a finished job.
 * printerText and printerLine add to one open job; endPrintJob closes it and passes it to the
 * platform, whose printJobs list the tests read. Columns count from 1 and carry on from one call
 * to the next until the line ends. Other tests check how the outcome is worded for the screen, and
 * set a printer report or a failure on the platform before the job ends.
 */
#include "tests/support/machine_fixture.h"

namespace {

using testkit::MachineTest;

class RuntimePrinterTest : public MachineTest {
protected:
    // Ends the open job and returns the latest stream, so a test can print and call it several
    // times. With nothing printed since the last call no job is added, and the earlier stream
    // would come back.
    std::string job() {
        rt::endPrintJob();
        return platform.printJobs().empty() ? "" : platform.printJobs().back().stream;
    }
};

TEST_F(RuntimePrinterTest, ControlCharactersPassButTakeNoColumn) {
    // After "AB" the column is 3 with or without the control character, so both lines get three
    // blanks before "C". Had it counted, this line would get two.
    rt::printerLine("\x0e", "AB", rt::TabTo{6}, "C");
    rt::printerLine("AB", rt::TabTo{6}, "C");
    rt::printerLine("\x0c");
    // The literal is split after \x0e because A and B are hex digits and would be read as part of
    // the escape.
    EXPECT_EQ(job(), "\x0e" "AB   C\r\nAB   C\r\n\x0c\r\n");
}

TEST_F(RuntimePrinterTest, TabToZeroActsAsOneAndNeverStartsALine) {
    rt::printerText("\x0e", rt::TabTo{0}, rt::Using{"#,###", 45});
    // The first number fills columns 1 to 5, so the tab from column 6 to 14 adds eight blanks.
    rt::printerText("\x0e", rt::TabTo{14}, rt::Using{"#,###", 1234});
    rt::printerLine();
    EXPECT_EQ(job(), "\x0e   45\x0e        1,234\r\n");
    // In the middle of a line it stays where it is, as tabTo(1) would not.
    rt::printerText("abc", rt::TabTo{0}, "d", rt::TabTo{-3}, "e", rt::TabTo{1}, "f");
    rt::printerLine();
    // Tabs to 0 and -3 add nothing, so "d" and "e" follow "abc" directly. The tab to 1 comes at
    // column 6, which is past it, and so starts the line with "f".
    EXPECT_EQ(job(), "abcde\r\nf\r\n");
}

TEST_F(RuntimePrinterTest, TabPastTheColumnStartsANewLine) {
    // The column is 7 after "abcdef". The line is closed first, then three blanks bring "x" to
    // column 4.
    rt::printerText("abcdef", rt::TabTo{4}, "x");
    rt::printerLine();
    EXPECT_EQ(job(), "abcdef\r\n   x\r\n");
}

TEST_F(RuntimePrinterTest, NumbersAndSpacesAsOnTheScreen) {
    // A plain number takes a blank for its sign in front and one blank behind, so 7 with two
    // spaces gives " 7" and three blanks.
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
    // An ASSERT, since the lines below index the list.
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

TEST_F(RuntimePrinterTest, TheNoticePutsThePrintersPartAboveWhereTheJobWasSaved) {
    const std::string kept = "printouts/factsheet-20261218-101500.pdf";
    using Lines = std::vector<std::string>;
    // A row's receipt names just the fields it needs; the others keep their defaults. A receipt
    // with a failure gives no lines at all, and shownAs takes the place of the "Saved:" part.
    struct Case {
        const char* what;
        rt::PrintReceipt receipt;
        Lines lines;
        int rows = 0;  // the rows the notice may take (0: as many as it needs)
    } cases[] = {
        {"not kept", {.failure = "Could not save the worksheet: disk full."}, {}},
        {"kept, no printer", {.keptAs = kept}, {"Saved: printouts/", "       factsheet-20261218-101500.pdf"}},
        {"kept in the current folder", {.keptAs = "f.pdf"}, {"Saved: f.pdf"}},
        {"sent",
         {.keptAs = kept, .printer = "Sent to Classroom-Laser"},
         {"Sent to Classroom-Laser.", "Saved: printouts/", "       factsheet-20261218-101500.pdf"}},
        {"a fault too long for one row",
         {.keptAs = kept, .printer = "Not printed: Classroom-Laser is paused", .printerFault = true},
         {"Not printed: Classroom-Laser is", "paused.", "Saved: printouts/", "       factsheet-20261218-101500.pdf"}},
        {"sent to a printer with a fault",
         {.keptAs = kept, .printer = "Sent to Classroom-Laser. Classroom-Laser is not answering", .printerFault = true},
         {"Sent to Classroom-Laser.", "Classroom-Laser is not answering.", "Saved: printouts/",
          "       factsheet-20261218-101500.pdf"}},
        {"a name with no space to break at",
         {.keptAs = "printouts/f.pdf", .printer = "Sent to Room-4-Colour-Laser-Upstairs-West"},
         {"Sent to", "Room-4-Colour-Laser-Upstairs-West.", "Saved: printouts/", "       f.pdf"}},
        {"kept where no file shows it",
         {.keptAs = "Worksheets", .shownAs = "Ready: see Worksheets beside the screen."},
         {"Ready: see Worksheets beside the", "screen."}},
        {"a word wider than the row",
         {.keptAs = "p/" + std::string(40, 'x')},
         {"Saved: p/", "       " + std::string(30, 'x'), "       " + std::string(10, 'x')}},
        {"a long path broken only after a slash",
         {.keptAs = "~/Documents/Year 4 teachers/Multiplication/f.pdf"},
         {"Saved: ~/Documents/Year 4 teachers/", "       Multiplication/", "       f.pdf"}},
        {"too few rows: folders go from the left",
         {.keptAs = "~/Documents/Year 4 teachers/Multiplication/f.pdf"},
         {"Saved: .../Multiplication/", "       f.pdf"},
         2},
        {"the printer's part stays whole",
         {.keptAs = "~/Documents/Year 4 teachers/Multiplication/f.pdf", .printer = "Printed on Laser"},
         {"Printed on Laser.", "Saved: .../Multiplication/", "       f.pdf"},
         3},
        {"rows enough: nothing goes",
         {.keptAs = kept},
         {"Saved: printouts/", "       factsheet-20261218-101500.pdf"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "Saved: " takes 7 of the 37 columns and later path rows are indented as far, which
        // leaves 30 for the path: 40 x's become 30 and 10. Folders break after a slash, and a file
        // name behind a folder gets its own row. The printer's part is wrapped at blanks and
        // closed with a full stop, which counts too: "Not printed: Classroom-Laser is paused." is
        // 39 wide, so its last word moves down.
        Lines lines = rt::printNotice(c.receipt, 37, c.rows);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 37u) << line;
    }
}

TEST_F(RuntimePrinterTest, APathIsShortenedFromTheLeftAtASlash) {
    struct Case {
        const char* path;
        std::size_t width;
        const char* shown;
    } cases[] = {{"~/Documents/Multiplication", 40, "~/Documents/Multiplication"},
                 {"~/Documents/Year 4 teachers/Multiplication", 30, ".../Multiplication"},
                 {"~/Documents/Year 4 teachers/Multiplication", 34, ".../Year 4 teachers/Multiplication"},
                 {"/media/a-folder-name-far-too-long", 10, "...oo-long"}};
    // The long path has 42 characters. With "..." for its first folders it is exactly 34, which
    // fits the third row; at 30 another folder must go. If not even the last folder fits, the end
    // of the name is kept: 3 dots and 7 characters make 10.
    for (const Case& c : cases) EXPECT_EQ(rt::shortenedPath(c.path, c.width), c.shown) << c.path << " in " << c.width;
}

TEST_F(RuntimePrinterTest, AJobThatDidNotReachItsPrinterIsStillKept) {
    platform.setPrinterReport("Not printed: Laser is off", true);
    rt::printerLine("kept");
    rt::PrintReceipt receipt;
    // The result tells whether the job was kept, not whether it was printed, so a printer fault
    // still gives true. The caller learns of the fault from the receipt.
    EXPECT_TRUE(rt::endPrintJob("sheet", &receipt));
    EXPECT_TRUE(receipt.printerFault);
    EXPECT_EQ(receipt.printer, "Not printed: Laser is off");
    EXPECT_FALSE(receipt.keptAs.empty());
    EXPECT_EQ(row(25), "");  // the program says it where it shows where the job was kept
    EXPECT_EQ(platform.printJobs().size(), 1u);
}

TEST_F(RuntimePrinterTest, AJobThatCannotBeKeptSaysSoOnTheScreen) {
    platform.setPrintFailure("Could not save the worksheet: disk full.");
    rt::printerLine("lost?");
    // No receipt is passed here, so the failure text has to reach the user through row 25.
    rt::endPrintJob();
    EXPECT_EQ(row(25), "Could not save the worksheet: disk full.");
}

}  // namespace
