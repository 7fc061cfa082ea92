// The platform's printing through a real cupsd of the test's own: what each state of the
// printer makes of a saved PDF, what reaches the printer, and that a print service that
// never answers is given up on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>
#include <cstdlib>
#include <filesystem>

#include "runtime/platform/printer_cups.h"
#include "runtime/platform/printer_pdf.h"
#include "tests/e2e/cups_server.h"
#include "tests/e2e/package_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// Hands the PDF over and waits up to 60 for the submission to end. A submission still running is
// marked with ADD_FAILURE, which does not stop the test, so the report is returned and compared
// either way.
rt::PrinterReport printThrough(const char* setting, const std::string& pdf, const std::string& title) {
    rt::PrinterSubmission submission(rt::printerChoice(setting), pdf, title);
    if (!submission.finished(60)) ADD_FAILURE() << "the submission did not end";
    return submission.report();
}

// Each test gets a server, a queue, a working directory and a saved PDF of its own, so a paused
// queue or a printed job does not carry over to the next test.
class PrinterCups : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with server_ null.
        if (std::string why = CupsServer::missing(); !why.empty()) GTEST_SKIP() << "no CUPS server to print on: " << why;
        server_ = std::make_unique<CupsServer>();
        // putenv keeps the pointer it is given instead of copying the text. The strings therefore
        // live in a member, and in a deque, whose emplace_back does not move earlier elements as a
        // growing vector would.
        for (const std::string& entry : server_->clientEnvironment()) putenv(environment_.emplace_back(entry).data());
        laser_ = server_->addQueue("Classroom-Laser");
        // Two form feeds end two pages, the sheet and its answers. savePrintJob returns an empty
        // string on success and puts the PDF's path in pdf_.
        rt::PrintJob job{"factsheet", "MULTIPLICATION FACTS WORKSHEET\r\n\x0c\r\nANSWERS\r\n\x0c\r\n"};
        ASSERT_EQ(rt::savePrintJob(job, folder_.path(), 0, &pdf_), "");
    }
    void TearDown() override { unsetenv("CUPS_SERVER"); }

    // Declared first and so destroyed last: the server is gone before the working directory is.
    testkit::TemporaryWorkingDirectory folder_;
    std::unique_ptr<CupsServer> server_;
    std::deque<std::string> environment_;
    std::string laser_, pdf_;
};

TEST_F(PrinterCups, AReadyPrinterGetsTheSavedPdfUnderTheSheetsName) {
    // With a default destination set, the empty setting has a printer to find, so both passes
    // below expect the same report.
    ASSERT_EQ(server_->admin({"/usr/sbin/lpadmin", "-d", "Classroom-Laser"}).status, 0);
    for (const char* setting : {"Classroom-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        rt::PrinterReport report = printThrough(setting, pdf_, "Multiplication facts worksheet - Kim");
        EXPECT_EQ(report.text, "Printed on Classroom-Laser");
        EXPECT_FALSE(report.fault);
        EXPECT_EQ(readBytes(server_->waitForPrintedJob("Classroom-Laser")), readBytes(pdf_));
    }
    // One title for each of the two passes.
    EXPECT_EQ(server_->finishedJobTitles("Classroom-Laser"),
              (std::vector<std::string>{"Multiplication facts worksheet - Kim", "Multiplication facts worksheet - Kim"}));
}

TEST_F(PrinterCups, APrinterThatCannotPrintNowIsNamedWithItsFaultAndGetsNoJob) {
    struct Case {
        // The cases share one queue and run in order: the second lifts the pause left by the
        // first, so that refusing jobs is the queue's fault then. The third needs no command, as
        // no queue has its name.
        std::vector<std::vector<std::string>> admin;
        const char* setting;
        std::string report;
    } cases[] = {
        {{{"/usr/sbin/cupsdisable", "Classroom-Laser"}}, "Classroom-Laser", "Not printed: Classroom-Laser is paused"},
        {{{"/usr/sbin/cupsenable", "Classroom-Laser"}, {"/usr/sbin/cupsreject", "Classroom-Laser"}},
         "Classroom-Laser",
         "Not printed: Classroom-Laser refuses jobs"},
        {{}, "Staff-Room", "Not printed: Staff-Room not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        for (const auto& command : c.admin) ASSERT_EQ(server_->admin(command).status, 0) << command[0];
        rt::PrinterReport report = printThrough(c.setting, pdf_, "Multiplication facts worksheet - Kim");
        EXPECT_EQ(report.text, c.report);
        EXPECT_TRUE(report.fault);
    }
    EXPECT_TRUE(server_->finishedJobTitles("Classroom-Laser").empty());
    // laser_ is the path addQueue returned, where a printed job would have left a file.
    EXPECT_FALSE(fs::exists(laser_)) << "a job reached the printer";
    EXPECT_TRUE(fs::exists(pdf_));
}

TEST_F(PrinterCups, NoPrinterOrPrintingSwitchedOffSaysNothing) {
    // The server has a printer but no default destination; "none" asks nothing at all.
    for (const char* setting : {"", "none", "NONE"}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        rt::PrinterReport report = printThrough(setting, pdf_, "Multiplication facts worksheet - Kim");
        EXPECT_EQ(report.text, "");
        EXPECT_FALSE(report.fault);
    }
    EXPECT_TRUE(server_->finishedJobTitles("Classroom-Laser").empty());
}

// A print service that takes the connection and never answers.
struct SilentService {
    // Listens but does not call accept: the kernel completes up to the backlog's connections by
    // itself, so a client connects, sends its request and waits.
    SilentService(const std::string& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is left out of the copy, so the path stays
        // terminated.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0)
            throw std::runtime_error("cannot listen on " + path);
    }
    // Closing a Unix socket leaves its file behind, hence the unlink.
    ~SilentService() {
        close(fd_);
        unlink(path_.c_str());
    }
    std::string path_;
    int fd_;
};

TEST(PrinterCupsService, OneThatNeverAnswersIsGivenUpOnAndSaid) {
    testkit::TemporaryWorkingDirectory folder;
    SilentService silent(folder.path() + "/cups.sock");
    // CUPS takes a server name that starts with a slash as the path of a domain socket.
    setenv("CUPS_SERVER", silent.path_.c_str(), 1);
    for (const char* setting : {"Classroom-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        auto started = std::chrono::steady_clock::now();
        // The PDF does not exist, yet the expected text speaks of the missing answer, not of the
        // file. The limit of 20 seconds is forty times the 0.5 given here, room for several
        // exchanges.
        rt::PrinterReport report = rt::printOnPrinter(rt::printerChoice(setting), "/nonexistent.pdf", "Sheet", 0.5);
        // Bounded by the answer time-out of each exchange, not by the service.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        // A printer asked for by name has its failure told; with the empty setting nobody asked
        // for one, so the report stays empty.
        if (*setting) EXPECT_EQ(report.text, "Not printed: no answer from the printers");
        else EXPECT_EQ(report.text, "");
    }
    // The submission the window waits on gives up by itself.
    rt::PrinterSubmission submission(rt::printerChoice("Classroom-Laser"), "/nonexistent.pdf", "Sheet");
    submission.finished(rt::printerPatienceSeconds);
    EXPECT_EQ(submission.report().text, "Not printed: no answer from the printers");
    unsetenv("CUPS_SERVER");
}

}  // namespace
