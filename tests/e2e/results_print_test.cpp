// The teacher's `results --practice --print` run as the teacher runs it, against a cupsd of
// the test's own: the sheets reach a ready queue under their name, page for page, and when
// they cannot be printed the PDF is still written and the message says why, never "Sent".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "lesson/history.h"
#include "tests/e2e/cups_server.h"
#include "tests/e2e/package_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string jobTitle = "Practice sheets";

// Room 12 with one child who missed facts in a drill and answered one slowly.
void writeClassFolder(const testkit::TemporaryWorkingDirectory& dir) {
    const std::string time = "2026-11-03T10:00:00+01:00";
    dir.write("history.csv",
              std::string(lesson::historyHeader) + "\r\n" +
                  lesson::historyLine(
                      {time, "Room 12", "Kim", "timesdrill", "Do it yourself", 10, 7, 120, {"7x8", "6x9", "8x7"}}));
    std::string facts = std::string(lesson::factsHeader) + "\r\n";
    for (const char* problem : {"7x8", "6x9", "8x7"})
        facts += lesson::factsLine({time, "Room 12", "Kim", "timesdrill", "Do it yourself", problem, "1", 0, 2000});
    facts += lesson::factsLine({time, "Room 12", "Kim", "timesdrill", "Do it yourself", "3x4", "12", 1, 9000});
    dir.write("facts.csv", facts);
}

// The number of pages pdfinfo finds (0 when it finds no PDF).
int pageCount(const std::string& pdf) {
    xkit::ToolResult info = xkit::runTool({"pdfinfo", pdf}, 30);
    std::smatch pages;
    return std::regex_search(info.output, pages, std::regex(R"(\nPages:\s+([0-9]+)\n)")) ? std::stoi(pages[1]) : 0;
}

std::string pdfText(const std::string& pdf) { return xkit::runTool({"pdftotext", "-layout", pdf, "-"}, 30).output; }

class ResultsPrintCups : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = CupsServer::missing(); !why.empty())
            GTEST_SKIP() << "no CUPS server to print on: " << why;
        if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
            GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
        writeClassFolder(dir_);
        pdf_ = dir_.path() + "/sheets/room12.pdf";
        fs::create_directories(dir_.path() + "/sheets");
    }

    // A fresh cupsd with the ready queue Practice-Laser; the file its jobs go to.
    std::string startServer() {
        server_.reset();
        server_ = std::make_unique<CupsServer>();
        return server_->addQueue("Practice-Laser");
    }

    // results --practice --print with the test's cupsd and `printer` as MULTIPLICATION_PRINTER
    // (nullptr: not set at all).
    xkit::ToolResult printPractice(const char* printer) {
        fs::remove(pdf_);
        std::vector<std::string> environment = server_->clientEnvironment();
        environment.push_back(printer ? std::string("MULTIPLICATION_PRINTER=") + printer : "MULTIPLICATION_PRINTER");
        environment.push_back("MULTIPLICATION_CALLER_DIR");
        return xkit::runTool(
            {RESULTS_PROGRAM, "--practice", "--class", "Room 12", "--data", dir_.path(), "--out", pdf_, "--print"}, 60,
            environment);
    }

    // The sheets were written whole whatever became of the printing.
    void expectSheetsWritten(const xkit::ToolResult& ran) {
        EXPECT_NE(ran.output.find("Practice sheets for 1 child written to " + pdf_), std::string::npos) << ran.output;
        EXPECT_GE(pageCount(pdf_), 2) << "a sheet and its answers";
    }

    static void expectNotSentNorPrinted(const xkit::ToolResult& ran) {
        EXPECT_NE(ran.status, 0) << ran.output;
        EXPECT_EQ(ran.output.find("Sent"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("Printed"), std::string::npos) << ran.output;
    }

    testkit::TemporaryWorkingDirectory dir_;
    std::unique_ptr<CupsServer> server_;
    std::string pdf_;
};

// Named, or as CUPS's default destination: the queue gets the sheets' pages under their name.
TEST_F(ResultsPrintCups, AReadyQueueGetsThePracticeSheetsAndIsNamedAsSentTo) {
    const std::string printed = startServer();
    ASSERT_EQ(server_->admin({"/usr/sbin/lpadmin", "-d", "Practice-Laser"}).status, 0);
    for (const char* printer : {"Practice-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + printer);
        xkit::ToolResult ran = printPractice(printer);
        EXPECT_EQ(ran.status, 0) << ran.output;
        expectSheetsWritten(ran);
        EXPECT_NE(ran.output.find("Sent to Practice-Laser\n"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("Not printed"), std::string::npos) << ran.output;
        server_->waitForPrintedJob("Practice-Laser");
        EXPECT_EQ(pageCount(printed), pageCount(pdf_));
        EXPECT_EQ(pdfText(printed), pdfText(pdf_));
        EXPECT_NE(pdfText(printed).find("Kim"), std::string::npos);
    }
    EXPECT_EQ(server_->finishedJobTitles("Practice-Laser"), (std::vector<std::string>{jobTitle, jobTitle}));
}

TEST_F(ResultsPrintCups, SheetsThatCannotBePrintedAreWrittenAndSayWhy) {
    struct Case {
        const char* name;
        std::function<void(CupsServer&)> setUp;
        const char* printer;
        std::string message;
    } cases[] = {
        {"paused",
         [](CupsServer& s) {
             ASSERT_EQ(s.admin({"/usr/sbin/cupsdisable", "Practice-Laser"}).status, 0);
         },
         "Practice-Laser", "results: Not printed: Practice-Laser is paused\n"},
        {"refusing jobs",
         [](CupsServer& s) {
             ASSERT_EQ(s.admin({"/usr/sbin/cupsreject", "Practice-Laser"}).status, 0);
         },
         "Practice-Laser", "results: Not printed: Practice-Laser refuses jobs\n"},
        {"no such queue", [](CupsServer&) {}, "Staff-Room", "results: Not printed: Staff-Room not found\n"},
        {"server down", [](CupsServer& s) { s.stop(); }, "Practice-Laser",
         "results: Not printed: no answer from the printers\n"},
        {"server down, default printer",
         [](CupsServer& s) {
             ASSERT_EQ(s.admin({"/usr/sbin/lpadmin", "-d", "Practice-Laser"}).status, 0);
             s.stop();
         },
         "", "results: Not printed: no answer from the printers\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = startServer();
        c.setUp(*server_);
        xkit::ToolResult ran = printPractice(c.printer);
        expectNotSentNorPrinted(ran);
        expectSheetsWritten(ran);
        EXPECT_NE(ran.output.find(c.message), std::string::npos) << ran.output;
        EXPECT_FALSE(fs::exists(printed)) << "a job reached the printer";
    }
}

// A server with a queue but no default destination, with the setting unset or empty, or
// printing switched off: no printer to send the sheets to, and the teacher asked for one.
TEST_F(ResultsPrintCups, NoPrinterSetUpIsSaidAndTheSheetsWritten) {
    const std::string printed = startServer();
    for (const char* printer : {static_cast<const char*>(nullptr), "", "none"}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + (printer ? printer : "(unset)"));
        xkit::ToolResult ran = printPractice(printer);
        expectNotSentNorPrinted(ran);
        expectSheetsWritten(ran);
        EXPECT_NE(ran.output.find("results: not printed: no printer is set up"), std::string::npos) << ran.output;
    }
    EXPECT_FALSE(fs::exists(printed)) << "a job reached the printer";
    EXPECT_TRUE(server_->finishedJobTitles("Practice-Laser").empty());
}

}  // namespace
