/*
 * Runs a private cupsd for tests and talks to it in two ways: through lpadmin, steered by an
 * environment variable, and through libcups calls over its local socket. The constructor lays out
 * a temporary folder, writes the configuration and printer descriptions, starts the daemon and
 * returns once the socket accepts connections. Queues are then added, a client prints to them, and
 * the wait methods poll until the outcome shows or a deadline passes. Paths under root_ tie the
 * steps together: the configuration, the queues and the waits each build them from the same names.
 * Failures are thrown, mostly with the server's error log attached.
 */
#include "tests/e2e/cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr const char* cupsd = "/usr/sbin/cupsd";
constexpr const char* lpadmin = "/usr/sbin/lpadmin";
// The printer description names this filter as plain gziptoany, and cupsd looks for it in the
// filter folder under ServerBin, so this path and the ServerBin setting have to agree.
constexpr const char* passThrough = "/usr/lib/cups/filter/gziptoany";

// A file that does not exist reads as an empty string. The waits and the error messages count on
// that, as a job's output or a log may not be there yet.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out a failed open or a full disk while it can still be reported; the
    // stream's destructor would swallow it.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// True as soon as something accepts a connection on the socket; no request is sent.
bool answers(const std::string& socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator, but the address was zeroed and the last byte is left alone, so the
    // path ends in a null. A longer path would be cut and would not connect.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A printer description whose only filter passes a PDF through as it is (gziptoany leaves
// a file that is not compressed alone), so the file a job leaves is the PDF that was sent.
std::string passThroughPpd(const std::string& paper) {
    // Width and height in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches. A paper other
    // than "A4" gets the Letter size.
    const std::string dimensions = paper == "A4" ? "595 842" : "612 792";
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"PASSPDF.PPD\"\n"
           "*Manufacturer: \"Test\"\n"
           "*Product: \"(PDF to file)\"\n"
           "*ModelName: \"PDF to file\"\n"
           "*ShortNickName: \"PDF to file\"\n"
           "*NickName: \"PDF to file\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n"
           "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 gziptoany\"\n"
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*DefaultPageSize: " +
           paper +
           "\n"
           "*PageSize " +
           paper + "/" + paper +
           ": \"\"\n"
           "*CloseUI: *PageSize\n"
           "*DefaultImageableArea: " +
           paper +
           "\n"
           "*ImageableArea " +
           paper + ": \"0 0 " + dimensions +
           "\"\n"
           "*DefaultPaperDimension: " +
           paper +
           "\n"
           "*PaperDimension " +
           paper + ": \"" + dimensions + "\"\n";
}

// The titles of the queue's jobs of one kind, oldest first, through the server's socket.
std::vector<std::string> jobTitles(const std::string& socketPath, const std::string& queue, int which) {
    // A host that starts with a slash is taken by libcups as a local socket, so the port of 0
    // plays no part. The connection attempt gives up after 5000 milliseconds.
    http_t* http = httpConnect2(socketPath.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) throw std::runtime_error("the test's cupsd does not answer on " + socketPath);
    cups_job_t* jobs = nullptr;
    int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, which);
    std::vector<std::pair<int, std::string>> found;
    // The titles are copied because cupsFreeJobs frees the strings, and a job without a title
    // becomes "".
    for (int i = 0; i < count; ++i) found.emplace_back(jobs[i].id, jobs[i].title ? jobs[i].title : "");
    cupsFreeJobs(count, jobs);
    httpClose(http);
    // Pairs sort by job id first, and cupsd numbers jobs upwards, so this puts the oldest first.
    std::sort(found.begin(), found.end());
    std::vector<std::string> titles;
    for (auto& [id, title] : found) titles.push_back(std::move(title));
    return titles;
}

}  // namespace

std::string CupsServer::missing() {
    for (const char* tool : {cupsd, lpadmin, passThrough})
        if (access(tool, X_OK) != 0)
            return std::string(tool) + " is not installed (Debian's cups; tools/install-deps installs it)";
    return {};
}

CupsServer::CupsServer() {
    // mkdtemp writes the chosen name over the six X's, so the string must be writable and is read
    // again only afterwards. The folder starts out open to its owner alone.
    std::string pattern = (fs::temp_directory_path() / "multiplication-cups-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // The filters run as CUPS's own user, which must reach the spool inside.
    chmod(root_.c_str(), 0711);
    for (const char* folder : {"conf", "spool", "spool/tmp", "cache", "state", "log", "jobs"})
        fs::create_directories(fs::path(root_) / folder);
    socket_ = root_ + "/cups.sock";

    // The only Listen line is the socket, so no network port is opened. The open policy lets
    // lpadmin and setPrinterState work without a password, and JobPrivateValues none keeps job
    // titles readable, which cupsd would otherwise hide from other users.
    writeText(fs::path(root_) / "conf/cupsd.conf",
              "LogLevel info\n"
              "Listen " + socket_ + "\n"
              "Browsing Off\n"
              "WebInterface No\n"
              "DefaultAuthType None\n"
              "JobRetryLimit 0\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
              "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
              "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
    // FileDevice Yes is what allows the file: devices of addQueue; cupsd refuses them by default.
    // What the server writes goes under root_, while its programs and data come from the installed
    // CUPS.
    writeText(fs::path(root_) / "conf/cups-files.conf",
              "FileDevice Yes\n"
              "ServerRoot " + root_ + "/conf\n"
              "RequestRoot " + root_ + "/spool\n"
              "TempDir " + root_ + "/spool/tmp\n"
              "CacheDir " + root_ + "/cache\n"
              "StateDir " + root_ + "/state\n"
              "ErrorLog " + root_ + "/log/error_log\n"
              "AccessLog " + root_ + "/log/access_log\n"
              "PageLog " + root_ + "/log/page_log\n"
              "ServerBin /usr/lib/cups\n"
              "DataDir /usr/share/cups\n");
    // addQueue builds the same file names from its paper argument, so a paper not listed here
    // makes lpadmin fail.
    for (const char* paper : {"Letter", "A4"})
        writeText(fs::path(root_) / (std::string("pdf-to-file-") + paper + ".ppd"), passThroughPpd(paper));

    // With -f cupsd stays in the foreground and remains the child that cupsd_ watches and stops,
    // instead of detaching into another process.
    cupsd_ = xkit::ChildProcess::start({cupsd, "-f", "-c", root_ + "/conf/cupsd.conf", "-s", root_ + "/conf/cups-files.conf"},
                                 {}, root_, root_ + "/log/cupsd.out");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answers(socket_)) {
        if (!cupsd_.running() || std::chrono::steady_clock::now() > deadline) {
            // The logs lie in the folder about to be removed, so they are read first. The folder
            // is removed here because the destructor does not run for an object whose constructor
            // throws.
            std::string why = readText(root_ + "/log/cupsd.out") + errorLog();
            cupsd_.stop();
            std::error_code ec;
            fs::remove_all(root_, ec);
            throw std::runtime_error("the test's cupsd did not start:\n" + why);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The server has to stop before its folder goes, as it still writes there. The error_code form of
// remove_all keeps a failed removal from throwing out of a destructor.
CupsServer::~CupsServer() {
    stop();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void CupsServer::stop() { cupsd_.stop(); }

// libcups reads CUPS_SERVER and, given an absolute path, connects to that socket instead of the
// machine's own server.
std::vector<std::string> CupsServer::clientEnvironment() const { return {"CUPS_SERVER=" + socket_}; }

xkit::ToolResult CupsServer::admin(const std::vector<std::string>& argv) const {
    return xkit::runTool(argv, 30, clientEnvironment());
}

std::string CupsServer::addQueue(const std::string& name, const std::string& paper) {
    std::string output = root_ + "/jobs/" + name + ".pdf";
    // The -E must come after -p, where it enables the queue and lets it accept jobs; before -p it
    // would ask for encryption. The output path is worked out again in waitForPrintedJob, so the
    // two must change together.
    xkit::ToolResult added =
        admin({lpadmin, "-p", name, "-E", "-v", "file:" + output, "-P", root_ + "/pdf-to-file-" + paper + ".ppd"});
    if (added.status != 0) throw std::runtime_error("lpadmin -p " + name + " failed: " + added.output + errorLog());
    return output;
}

void CupsServer::addSwitchedOffQueue(const std::string& name) {
    // A port just given back by the kernel, where nothing listens: connections are refused.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 from the zeroing, which makes bind pick a free one; getsockname then reads
    // back which. listen is not called on it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    close(fd);
    // The port is stored in network byte order. Port 40001 is the bytes 9C 41, which a
    // little-endian machine would read as 16796 without ntohs.
    std::string device = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    xkit::ToolResult added = admin({lpadmin, "-p", name, "-E", "-v", device, "-P", root_ + "/pdf-to-file-Letter.ppd"});
    if (added.status != 0) throw std::runtime_error("lpadmin -p " + name + " failed: " + added.output + errorLog());
}

// Call it after the job has been handed in: with an idle queue, the file of an earlier job would
// already satisfy it. The deadline is tested after each look, so at least one look is made however
// short the timeout.
std::string CupsServer::waitForPrintedJob(const std::string& queue, double timeoutSeconds) const {
    const std::string output = root_ + "/jobs/" + queue + ".pdf";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        std::string bytes = readText(output);
        std::size_t end = bytes.find_last_not_of("\r\n ");
        // Trailing line ends and blanks are skipped, then the five characters up to end must be
        // the PDF's end mark. In 10 bytes ending in "%%EOF\n", end is 8 and the comparison starts
        // at 4. The test for end >= 4 keeps end - 4 from wrapping.
        bool whole = end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
        // The server is asked only once the file looks whole. An active job could still replace
        // the file, so the queue must be empty too.
        if (whole && jobTitles(socket_, queue, CUPS_WHICHJOBS_ACTIVE).empty()) return output;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no whole job from queue " + queue + " in " + output + "\n" + errorLog());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> CupsServer::finishedJobTitles(const std::string& queue) const {
    return jobTitles(socket_, queue, CUPS_WHICHJOBS_COMPLETED);
}

std::vector<std::string> CupsServer::unfinishedJobTitles(const std::string& queue) const {
    return jobTitles(socket_, queue, CUPS_WHICHJOBS_ACTIVE);
}

void CupsServer::setPrinterState(const std::string& queue, const std::vector<std::string>& reasons,
                                 const std::string& message) const {
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) throw std::runtime_error("the test's cupsd does not answer on " + socket_);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    char uri[HTTP_MAX_URI];
    // localhost and 631 only make up the printer's name in the request; it travels over the socket
    // connected above. The queue name is percent-encoded where needed.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 631, "/printers/%s",
                     queue.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    std::vector<const char*> values;
    for (const std::string& r : reasons) values.push_back(r.c_str());
    // The pointers refer to the caller's strings, which outlive this call. With no reasons,
    // ippAddStrings adds nothing, so the request leaves that attribute out.
    ippAddStrings(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", int(values.size()), nullptr,
                  values.data());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr, message.c_str());
    // cupsDoRequest frees the request itself; the response is the caller's to delete, and
    // ippDelete accepts null.
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    const std::string why = cupsLastErrorString();
    // IPP's success codes run up to this one, so a success with remarks passes as well.
    const bool ok = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    httpClose(http);
    if (!ok) throw std::runtime_error("cannot set the state of " + queue + ": " + why);
}

void CupsServer::waitForStateMessage(const std::string& queue, const std::string& text, double timeoutSeconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string message;
    for (;;) {
        // Each round connects afresh, and a failed connection just means another try. message then
        // keeps the last answer for the error text.
        http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        if (http) {
            ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
            char uri[HTTP_MAX_URI];
            httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 631, "/printers/%s",
                             queue.c_str());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                         "printer-state-message");
            ipp_t* response = cupsDoRequest(http, request, "/");
            ipp_attribute_t* found =
                response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr;
            const char* value = found ? ippGetString(found, 0, nullptr) : nullptr;
            // The value points into the response, so it is copied before ippDelete. No response or
            // no attribute counts as an empty message.
            message = value ? value : "";
            ippDelete(response);
            httpClose(http);
        }
        // Only the beginning has to match, so an empty text returns on the first round.
        if (message.starts_with(text)) return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("queue " + queue + " says \"" + message + "\", not \"" + text + "\"\n" +
                                     errorLog());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string CupsServer::errorLog() const { return readText(fs::path(root_) / "log/error_log"); }

}  // namespace e2e
