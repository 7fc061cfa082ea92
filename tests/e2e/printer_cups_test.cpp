// The platform's printing through a real cupsd of the test's own: what each state of the
// printer makes of a saved PDF, what reaches the printer, on what paper, and that a print
// service that is down, never answers or stops answering part way is said to give no answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "runtime/platform/print/printer_cups.h"
#include "runtime/platform/print/printer_pdf.h"
#include "tests/e2e/cups_server.h"
#include "tests/e2e/package_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string noAnswer = "Not printed: no answer from the printers";
const std::string sheetTitle = "Multiplication facts worksheet - Kim";
const std::string sheetStream = "MULTIPLICATION FACTS WORKSHEET\r\n\x0c\r\nANSWERS\r\n\x0c\r\n";

// printOnPrinter as the submission runs it, on a thread of its own: libcups reads which
// server to ask once a thread.
rt::PrinterReport printOnItsOwnThread(const char* setting, const std::string& pdf, const std::string& stream,
                                      double answerSeconds) {
    rt::PrinterReport report;
    std::thread([&] {
        report = rt::printOnPrinter(rt::printerChoice(setting), pdf, sheetTitle, stream, answerSeconds);
    }).join();
    return report;
}

rt::PrinterReport printThrough(const char* setting, const std::string& pdf, const std::string& stream = sheetStream) {
    rt::PrinterSubmission submission(rt::printerChoice(setting), pdf, sheetTitle, stream);
    if (!submission.finished(60)) ADD_FAILURE() << "the submission did not end";
    return submission.report();
}

// An environment variable set (or unset, for nullptr) for the test's time only.
class Setting {
public:
    Setting(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Setting() {
        if (before_) setenv(name_.c_str(), before_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// A listening socket on a free port of 127.0.0.1.
int listenOnLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// A print service that takes connections (the kernel completes them) and never answers.
struct SilentService {
    SilentService() { fd_ = listenOnLoopback(port_); }
    ~SilentService() { close(fd_); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int fd_, port_ = 0;
};

// A print service on 127.0.0.1 that passes each connection on to a real cupsd until the
// client has sent `stallAfter` bytes on it, and from then on passes nothing either way.
class StallingProxy {
public:
    StallingProxy(std::string upstream, std::size_t stallAfter)
        : upstream_(std::move(upstream)), stallAfter_(stallAfter) {
        listener_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~StallingProxy() {
        stopping_ = true;
        thread_.join();
        for (const Pair& p : pairs_) close(p.client), close(p.server);
        close(listener_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Connections that stalled.
    int stalled() const { return stalled_; }

private:
    struct Pair {
        int client, server;
        std::size_t sent = 0;
        bool stalled = false;
    };

    int connectUpstream() const {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        upstream_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Passes what one side has on to the other; false once either side has closed.
    static bool pass(int from, int to, std::size_t limit, std::size_t& count) {
        char buffer[4096];
        ssize_t n = read(from, buffer, std::min(sizeof buffer, limit));
        if (n <= 0) return false;
        count += std::size_t(n);
        return write(to, buffer, std::size_t(n)) == n;
    }

    void run() {
        while (!stopping_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            std::vector<Pair*> polled;
            for (Pair& p : pairs_)
                if (!p.stalled) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                    polled.push_back(&p);
                }
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Pair& p = *polled[i];
                const short client = fds[1 + 2 * i].revents, server = fds[2 + 2 * i].revents;
                std::size_t ignored = 0;
                if (client & (POLLIN | POLLHUP | POLLERR)) {
                    if (!pass(p.client, p.server, stallAfter_ - p.sent, p.sent)) {
                        p.stalled = true;  // closed by the client
                        continue;
                    }
                    // From here on, nothing more is read of the request and nothing answered.
                    if (p.sent >= stallAfter_) {
                        p.stalled = true;
                        ++stalled_;
                        continue;
                    }
                }
                if ((server & (POLLIN | POLLHUP | POLLERR)) && !pass(p.server, p.client, 4096, ignored))
                    p.stalled = true;
            }
            if (fds[0].revents & POLLIN) {
                int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                int server = client >= 0 ? connectUpstream() : -1;
                if (server >= 0) pairs_.push_back({client, server});
                else if (client >= 0) close(client);
            }
        }
    }

    std::string upstream_;
    std::size_t stallAfter_;
    int listener_ = -1, port_ = 0;
    std::list<Pair> pairs_;  // stays put while polled
    std::atomic<bool> stopping_{false};
    std::atomic<int> stalled_{0};
    std::thread thread_;
};

class PrinterCups : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = CupsServer::missing(); !why.empty()) GTEST_SKIP() << "no CUPS server to print on: " << why;
        server_ = std::make_unique<CupsServer>();
        for (const std::string& entry : server_->clientEnvironment()) putenv(environment_.emplace_back(entry).data());
        laser_ = server_->addQueue("Classroom-Laser");
        ASSERT_EQ(rt::savePrintJob({"factsheet", sheetStream}, folder_.path(), 0, &pdf_), "");
    }
    void TearDown() override { unsetenv("CUPS_SERVER"); }

    // Declared first and so destroyed last: the server is gone before the working directory is.
    testkit::TemporaryWorkingDirectory folder_;
    std::unique_ptr<CupsServer> server_;
    std::deque<std::string> environment_;
    std::string laser_, pdf_;
};

TEST_F(PrinterCups, AReadyPrinterGetsTheSavedPdfUnderTheSheetsName) {
    ASSERT_EQ(server_->admin({"/usr/sbin/lpadmin", "-d", "Classroom-Laser"}).status, 0);
    for (const char* setting : {"Classroom-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        rt::PrinterReport report = printThrough(setting, pdf_);
        EXPECT_EQ(report.text, "Sent to Classroom-Laser");
        EXPECT_FALSE(report.fault);
        EXPECT_EQ(readBytes(server_->waitForPrintedJob("Classroom-Laser")), readBytes(pdf_));
    }
    EXPECT_EQ(server_->finishedJobTitles("Classroom-Laser"), (std::vector<std::string>{sheetTitle, sheetTitle}));
}

TEST_F(PrinterCups, APrinterThatCannotPrintNowIsNamedWithItsFaultAndGetsNoJob) {
    struct Case {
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
        rt::PrinterReport report = printThrough(c.setting, pdf_);
        EXPECT_EQ(report.text, c.report);
        EXPECT_TRUE(report.fault);
    }
    EXPECT_TRUE(server_->finishedJobTitles("Classroom-Laser").empty());
    EXPECT_FALSE(fs::exists(laser_)) << "a job reached the printer";
    EXPECT_TRUE(fs::exists(pdf_));
}

TEST_F(PrinterCups, NoPrinterOrPrintingSwitchedOffSaysNothing) {
    // The server has a printer but no default destination; "none" asks nothing at all.
    for (const char* setting : {"", "none", "NONE"}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        rt::PrinterReport report = printThrough(setting, pdf_);
        EXPECT_EQ(report.text, "");
        EXPECT_FALSE(report.fault);
    }
    EXPECT_TRUE(server_->finishedJobTitles("Classroom-Laser").empty());
}

// A job CUPS takes is sent, not printed: the printer may be off. Once CUPS knows it cannot
// reach the printer, the next sheet says so; the jobs wait in the queue for it.
TEST_F(PrinterCups, APrinterSwitchedOffIsSentToAndItsFaultSaidOnceCupsKnowsIt) {
    server_->addSwitchedOffQueue("Hall-Laser");
    rt::PrinterReport first = printThrough("Hall-Laser", pdf_);
    EXPECT_TRUE(first.text.starts_with("Sent to Hall-Laser")) << first.text;
    server_->waitForStateMessage("Hall-Laser", "The printer may not exist or is unavailable");
    rt::PrinterReport second = printThrough("Hall-Laser", pdf_);
    EXPECT_EQ(second.text, "Sent to Hall-Laser. Hall-Laser is not answering");
    EXPECT_TRUE(second.fault);
    EXPECT_EQ(server_->unfinishedJobTitles("Hall-Laser"), (std::vector<std::string>{sheetTitle, sheetTitle}));
}

// What the printer says of itself is said with the sheet when it is a fault a teacher can
// act on, and left out when it is passing or of no concern.
TEST_F(PrinterCups, APrintersFaultIsSaidWithTheSheetSentToIt) {
    struct Case {
        std::vector<std::string> reasons;
        std::string message, report;
    } cases[] = {
        {{"media-empty-error"}, "", "Sent to Classroom-Laser. Classroom-Laser is out of paper"},
        {{"media-jam"}, "", "Sent to Classroom-Laser. Classroom-Laser has a paper jam"},
        {{"toner-low-warning", "media-low-report"}, "", "Sent to Classroom-Laser"},
        {{"connecting-to-device"}, "Connecting to printer.", "Sent to Classroom-Laser"},
        // An idle printer's message is the last one it gave, perhaps long ago.
        {{"none"}, "The printer may not exist or is unavailable at this time.", "Sent to Classroom-Laser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasons[0]);
        server_->setPrinterState("Classroom-Laser", c.reasons, c.message);
        rt::PrinterReport report = printThrough("Classroom-Laser", pdf_);
        EXPECT_EQ(report.text, c.report);
        EXPECT_EQ(report.fault, c.report.find(". ") != std::string::npos);
        server_->waitForPrintedJob("Classroom-Laser");
    }
}

TEST_F(PrinterCups, AJobTheQueueHoldsIsSaidToBeHeld) {
    ASSERT_EQ(server_->admin({"/usr/sbin/lpadmin", "-p", "Classroom-Laser", "-o", "job-hold-until-default=indefinite"})
                  .status,
              0);
    rt::PrinterReport report = printThrough("Classroom-Laser", pdf_);
    EXPECT_EQ(report.text, "Sent to Classroom-Laser. Classroom-Laser is holding it");
    EXPECT_TRUE(report.fault);
    EXPECT_EQ(server_->unfinishedJobTitles("Classroom-Laser"), (std::vector<std::string>{sheetTitle}));
}

// A print service that has gone down is no answer, for CUPS's default printer as for a named one.
TEST_F(PrinterCups, AServiceThatWentDownGivesNoAnswerForTheDefaultPrinterToo) {
    ASSERT_EQ(server_->admin({"/usr/sbin/lpadmin", "-d", "Classroom-Laser"}).status, 0);
    server_->stop();
    for (const char* setting : {"Classroom-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        rt::PrinterReport report = printThrough(setting, pdf_);
        EXPECT_EQ(report.text, noAnswer);
        EXPECT_TRUE(report.fault);
    }
}

// A stall part way through the sheet is a time-out: said as no answer, logged with a reason,
// and the job it left in the queue cancelled.
TEST_F(PrinterCups, AServiceThatStopsAnsweringPartWayGivesNoAnswerAndLeavesNoJob) {
    // A sheet well past the first kilobytes of the exchange, where the stall comes.
    std::string longSheet;
    for (int line = 0; line < 500; ++line) longSheet += std::to_string(line * 7919 % 10007) + " x 7 =\r\n";
    std::string pdf;
    ASSERT_EQ(rt::savePrintJob({"factsheet", longSheet}, folder_.path() + "/long", 0, &pdf), "");
    ASSERT_GT(fs::file_size(pdf), 12000u);
    StallingProxy proxy(server_->socketPath(), 4000);
    Setting service("CUPS_SERVER", proxy.address().c_str());

    testing::internal::CaptureStderr();
    rt::PrinterReport report = printOnItsOwnThread("Classroom-Laser", pdf, longSheet, 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.text, noAnswer);
    EXPECT_TRUE(report.fault);
    EXPECT_EQ(proxy.stalled(), 1);
    EXPECT_NE(log.find("no answer in time"), std::string::npos) << log;
    EXPECT_EQ(log.find("Success"), std::string::npos) << log;
    EXPECT_TRUE(server_->unfinishedJobTitles("Classroom-Laser").empty()) << "a job was left in the queue";
    EXPECT_EQ(server_->finishedJobTitles("Classroom-Laser"), (std::vector<std::string>{sheetTitle})) << "cancelled";
    EXPECT_FALSE(fs::exists(laser_)) << "a part of the sheet was printed";
}

// The words of a PDF with their boxes in points, as pdftotext finds them, and its page size.
struct Word {
    double xMin, xMax;
    std::string text;
};
std::vector<Word> pdfWords(const std::string& pdf) {
    xkit::ToolResult html = xkit::runTool({"pdftotext", "-bbox", pdf, "-"}, 30);
    EXPECT_EQ(html.status, 0) << html.output;
    std::vector<Word> words;
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.output.begin(), html.output.end(), word); it != std::sregex_iterator();
         ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    return words;
}
// The first page's size in whole points, "595 x 842".
std::string pageSize(const std::string& pdf) {
    xkit::ToolResult info = xkit::runTool({"pdfinfo", pdf}, 30);
    std::smatch size;
    if (!std::regex_search(info.output, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) return "";
    return std::to_string(std::lround(std::stod(size[1]))) + " x " + std::to_string(std::lround(std::stod(size[2])));
}

// The sheet is laid out on the printer's paper whatever the locale's: on A4 the first and
// the 80th column are on the page, a quarter inch from its edges.
TEST_F(PrinterCups, TheSheetIsLaidOutOnThePrintersPaper) {
    if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    struct Case {
        const char* locale;
        const char* paper;
        const char* size;
        double width;
    } cases[] = {{"en_US.UTF-8", "A4", "595 x 842", 595.28}, {"de_DE.UTF-8", "Letter", "612 x 792", 612}};
    const std::string stream = "MULTIPLICATION FACTS WORKSHEET" + std::string(49, ' ') + "9\r\n" +
                               std::string(79, ' ') + "Z\r\nKIM\r\n\x0c\r\nANSWERS\r\n\x0c\r\n";
    Setting all("LC_ALL", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " printer, LC_PAPER=" + c.locale);
        Setting paper("LC_PAPER", c.locale);
        const std::string queue = std::string(c.paper) + "-Copier";
        server_->addQueue(queue, c.paper);
        std::string pdf;
        ASSERT_EQ(rt::savePrintJob({"factsheet", stream}, folder_.path() + "/" + c.paper, 0, &pdf), "");
        EXPECT_NE(pageSize(pdf), c.size) << "saved on the locale's paper";
        EXPECT_EQ(printThrough(queue.c_str(), pdf, stream).text, "Sent to " + queue);
        const std::string printed = server_->waitForPrintedJob(queue);
        EXPECT_EQ(pageSize(printed), c.size);
        EXPECT_EQ(readBytes(printed), readBytes(pdf)) << "the sheet kept is the sheet printed";
        std::vector<Word> words = pdfWords(printed);
        std::vector<std::string> text;
        for (const Word& w : words) {
            text.push_back(w.text);
            EXPECT_GE(w.xMin, 17) << w.text;
            EXPECT_LE(w.xMax, c.width - 17) << w.text;
        }
        std::sort(text.begin(), text.end());
        EXPECT_EQ(text, (std::vector<std::string>{"9", "ANSWERS", "FACTS", "KIM", "MULTIPLICATION", "WORKSHEET", "Z"}));
    }
}

TEST(PrinterCupsService, OneThatNeverAnswersIsGivenUpOnAndSaid) {
    SilentService silent;
    Setting service("CUPS_SERVER", silent.address().c_str());
    for (const char* setting : {"Classroom-Laser", ""}) {
        SCOPED_TRACE(std::string("MULTIPLICATION_PRINTER=") + setting);
        auto started = std::chrono::steady_clock::now();
        rt::PrinterReport report = printOnItsOwnThread(setting, "/nonexistent.pdf", sheetStream, 0.5);
        // Bounded by the answer time-out of each exchange, not by the service.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(report.text, noAnswer);
        EXPECT_TRUE(report.fault);
    }
    // The submission the window waits on gives up by itself, for the default printer too.
    for (const char* setting : {"Classroom-Laser", ""}) {
        rt::PrinterSubmission submission(rt::printerChoice(setting), "/nonexistent.pdf", "Sheet", sheetStream);
        submission.finished(rt::printerPatienceSeconds);
        EXPECT_EQ(submission.report().text, noAnswer);
    }
}

}  // namespace
