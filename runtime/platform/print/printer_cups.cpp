#include "runtime/platform/print/printer_cups.h"

#include "runtime/platform/print/printer_pdf.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace rt {

PrinterChoice printerChoice(const char* setting) {
    if (!setting || !*setting) return {};
    if (strcasecmp(setting, "none") == 0) return {.printing = false};
    return {.queue = setting};
}

namespace {

PrinterReport notPrinted(const std::string& why) { return {"Not printed: " + why, true}; }
PrinterReport noAnswer() { return notPrinted("no answer from the printers"); }

// A connection to the print service on which every exchange is given up after the answer
// time, and which remembers that one was: libcups then reports no reason of its own.
struct Connection {
    explicit Connection(double answerSeconds) {
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(answerSeconds * 1000),
                            nullptr);
        if (http) httpSetTimeout(http, answerSeconds, giveUp, this);
    }
    ~Connection() { httpClose(http); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static int giveUp(http_t*, void* self) {
        static_cast<Connection*>(self)->timedOut = true;
        return 0;
    }

    http_t* http = nullptr;
    bool timedOut = false;
};

// The reason CUPS gave, for whoever reads the program's error output.
void logFault(const std::string& queue, const char* what, const Connection& c) {
    std::string why = c.timedOut ? "no answer in time" : cupsLastErrorString();
    if (why.empty()) why = ippErrorString(cupsLastError());
    std::fprintf(stderr, "multiplication: printer %s: %s: %s\n", queue.empty() ? "(default)" : queue.c_str(), what,
                 why.c_str());
}

// Statuses libcups gives when the service did not answer at all.
bool unanswered(const Connection& c) {
    ipp_status_t status = cupsLastError();
    return c.timedOut || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_TIMEOUT ||
           status == IPP_STATUS_ERROR_INTERNAL;
}

// What the print service says of a queue now.
struct QueueState {
    bool found = false, answered = false;
    bool accepting = true, stopped = false, offline = false, processing = false;
    std::string message;               // printer-state-message
    std::vector<std::string> reasons;  // printer-state-reasons
    Paper paper;                       // of media-default; 0 by 0 when it names none we know
};

Paper paperOfMedia(const char* media) {
    pwg_media_t* size = media ? pwgMediaForPWG(media) : nullptr;
    if (!size && media) size = pwgMediaForLegacy(media);
    if (!size || size->width <= 0 || size->length <= 0) return {};
    // PWG sizes are in hundredths of a millimetre.
    Paper paper{size->width * 72 / 2540.0, size->length * 72 / 2540.0};
    for (const Paper& known : {usLetter, isoA4})
        if (samePaper(paper, known)) return known;
    return paper;
}

std::string queueUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

// Asked of the queue itself on our own connection, so that every exchange keeps its time-out.
QueueState queueState(Connection& c, const std::string& queue) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).c_str());
    static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
                                         "printer-state-message", "media-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    ipp_t* response = cupsDoRequest(c.http, request, "/");
    QueueState state;
    state.answered = !c.timedOut && (response || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND);
    if (state.answered && response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        state.found = true;
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            state.accepting = ippGetBoolean(a, 0);
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
            state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
            state.processing = ippGetInteger(a, 0) == IPP_PSTATE_PROCESSING;
        }
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(a); ++i)
                if (const char* reason = ippGetString(a, i, nullptr)) {
                    state.reasons.emplace_back(reason);
                    if (std::strstr(reason, "offline")) state.offline = true;
                }
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            if (const char* text = ippGetString(a, 0, nullptr)) state.message = text;
        if (ipp_attribute_t* a = ippFindAttribute(response, "media-default", IPP_TAG_ZERO))
            state.paper = paperOfMedia(ippGetString(a, 0, nullptr));
    }
    ippDelete(response);
    return state;
}

// What CUPS says is wrong with a printer that takes jobs, as the screen says it; "" when it
// says nothing we can put plainly. A printer busy connecting or printing is no fault.
std::string faultOf(const std::string& name, const QueueState& state) {
    // What CUPS's network backends say of a printer they cannot reach, while they try
    // again; on a printer at rest the message may be an old one.
    static const char* const unreachable[] = {"The printer may not exist or is unavailable",
                                              "The printer is not responding", "The printer is unreachable",
                                              "Unable to locate printer"};
    for (const char* text : unreachable)
        if (state.processing && state.message.starts_with(text)) return name + " is not answering";
    for (std::string reason : state.reasons) {
        if (reason.ends_with("-report") || reason.ends_with("-warning")) continue;
        if (reason.ends_with("-error")) reason.resize(reason.size() - 6);
        if (reason == "timed-out" || reason == "shutdown") return name + " is not answering";
        if (reason == "media-empty" || reason == "media-needed") return name + " is out of paper";
        if (reason == "media-jam") return name + " has a paper jam";
        if (reason == "toner-empty" || reason == "marker-supply-empty") return name + " is out of toner";
        if (reason == "door-open" || reason == "cover-open") return name + " is open";
    }
    return {};
}

// CUPS's default destination (the user's own choice first, then the server's): "" when
// none is set, nullopt when the service did not answer.
std::optional<std::string> defaultQueue(Connection& c) {
    cups_dest_t* dest = cupsGetNamedDest(c.http, nullptr, nullptr);
    std::string name = dest ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    if (!dest && unanswered(c)) return std::nullopt;
    return name;
}

// Whether this machine is set up to print, when its print service cannot be reached: a
// server named for it, a local service's socket, a printer added here, or a user's default.
bool printingSetUp() {
    for (const char* setting : {"CUPS_SERVER", "LPDEST", "PRINTER"})
        if (const char* value = std::getenv(setting); value && *value) return true;
    // libcups names "localhost" only when neither client.conf nor a local socket names another.
    if (std::strcmp(cupsServer(), "localhost") != 0) return true;
    const char* root = std::getenv("CUPS_SERVERROOT");
    return access(((root && *root ? std::string(root) : "/etc/cups") + "/printers.conf").c_str(), F_OK) == 0;
}

PrinterReport refusal(const std::string& name) {
    switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_FOUND: return notPrinted(name + " not found");
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return notPrinted(name + " refuses jobs");
        default: return notPrinted(name + " refused the sheet");
    }
}

// A job left behind by a send that failed part way goes, on a connection of its own: the
// one it was made on may be stuck in the middle of a request.
void cancelJob(const std::string& queue, int job, double answerSeconds) {
    Connection c(answerSeconds);
    if (c.http && cupsCancelJob2(c.http, queue.c_str(), job, 0) <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
    logFault(queue, ("job " + std::to_string(job) + " not cancelled").c_str(), c);
}

// The PDF as the document of the job; false when the service did not take all of it.
bool sendDocument(Connection& c, const std::string& queue, int job, const std::string& title, int fd) {
    if (cupsStartDocument(c.http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (cupsWriteRequestData(c.http, buffer, std::size_t(n)) != HTTP_STATUS_CONTINUE) return false;
    }
    // A reply that never came leaves libcups's last status as it was, often "successful".
    return cupsFinishDocument(c.http, queue.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE && !c.timedOut;
}

// The sheet kept is the sheet printed: on other paper than the locale's, the saved PDF is
// laid out again on the printer's.
void layOutOnPrintersPaper(const std::string& queue, const std::string& pdfPath, const std::string& stream,
                           Paper paper) {
    if (paper.widthPoints <= 0 || stream.empty() || samePaper(paper, localePaper())) return;
    if (int error = redrawSavedPdf(pdfPath, stream, paper))
        std::fprintf(stderr, "multiplication: printer %s: %s not laid out on its paper: %s\n", queue.c_str(),
                     pdfPath.c_str(), std::strerror(error));
}

// Creates the job and sends the PDF as its document: the job's number, or 0 with `failed`
// saying why. A job left by a send that failed part way is cancelled.
int sendJob(Connection& c, const std::string& queue, const std::string& pdfPath, const std::string& title,
            double answerSeconds, const std::atomic<bool>& givenUp, PrinterReport& failed) {
    int fd = open(pdfPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "multiplication: printer %s: %s: %s\n", queue.c_str(), pdfPath.c_str(),
                     std::strerror(errno));
        failed = notPrinted("the sheet cannot be read");
        return 0;
    }
    int job = cupsCreateJob(c.http, queue.c_str(), title.c_str(), 0, nullptr);
    bool sent = job > 0 && !c.timedOut && !givenUp && sendDocument(c, queue, job, title, fd);
    close(fd);
    if (sent) return job;
    bool timedOut = unanswered(c) || givenUp;
    logFault(queue, job > 0 ? "job not sent" : "job refused", c);
    if (job > 0) cancelJob(queue, job, answerSeconds);
    failed = timedOut ? noAnswer() : refusal(queue);
    return 0;
}

// Whether CUPS holds the job just sent instead of printing it.
bool heldAtOnce(Connection& c, int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(c.http, request, "/");
    ipp_attribute_t* state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    bool held = state && ippGetInteger(state, 0) == IPP_JSTATE_HELD;
    ippDelete(response);
    return held;
}

// An empty queue name is no printer set up: nothing to print on, nothing to say.
PrinterReport printOnQueue(Connection& c, const std::string& queue, const std::string& pdfPath,
                           const std::string& title, const std::string& stream, double answerSeconds,
                           const std::atomic<bool>& givenUp) {
    if (queue.empty()) return {};
    QueueState state = queueState(c, queue);
    if (!state.answered) {
        logFault(queue, "no answer", c);
        return noAnswer();
    }
    if (!state.found) return notPrinted(queue + " not found");
    if (!state.accepting) return notPrinted(queue + " refuses jobs");
    if (state.offline) return notPrinted(queue + " is off");
    if (state.stopped) return notPrinted(queue + " is paused");
    if (givenUp) return noAnswer();

    layOutOnPrintersPaper(queue, pdfPath, stream, state.paper);
    PrinterReport failed;
    int job = sendJob(c, queue, pdfPath, title, answerSeconds, givenUp, failed);
    if (job <= 0) return failed;
    std::string fault = faultOf(queue, state);
    if (fault.empty() && heldAtOnce(c, job)) fault = queue + " is holding it";
    if (fault.empty()) return {"Sent to " + queue, false};
    return {"Sent to " + queue + ". " + fault, true};
}

PrinterReport printOn(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                      const std::string& stream, double answerSeconds, const std::atomic<bool>& givenUp) {
    if (!choice.printing) return {};
    const bool named = !choice.queue.empty();
    Connection c(answerSeconds);
    // No print service at all is a machine without printers, unless one was asked for or
    // the machine is set up to print.
    if (!c.http) {
        if (!named && !printingSetUp()) return {};
        logFault(choice.queue, "no print service", c);
        return noAnswer();
    }
    std::optional<std::string> queue = named ? choice.queue : defaultQueue(c);
    if (!queue) {
        logFault(choice.queue, "no answer", c);
        return noAnswer();
    }
    return printOnQueue(c, *queue, pdfPath, title, stream, answerSeconds, givenUp);
}

}  // namespace

PrinterReport printOnPrinter(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                             const std::string& stream, double answerSeconds) {
    const std::atomic<bool> waiting{false};
    return printOn(choice, pdfPath, title, stream, answerSeconds, waiting);
}

struct PrinterSubmission::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    PrinterReport report;
    std::atomic<bool> givenUp{false};
};

PrinterSubmission::PrinterSubmission(PrinterChoice choice, std::string pdfPath, std::string title, std::string stream)
    : state_(std::make_shared<State>()) {
    std::thread([state = state_, choice = std::move(choice), pdfPath = std::move(pdfPath), title = std::move(title),
                 stream = std::move(stream)] {
        PrinterReport report = printOn(choice, pdfPath, title, stream, printerAnswerSeconds, state->givenUp);
        std::lock_guard lock(state->mutex);
        state->report = std::move(report);
        state->done = true;
        state->changed.notify_all();
    }).detach();
}

PrinterSubmission::~PrinterSubmission() = default;

bool PrinterSubmission::finished(double seconds) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->done; });
}

PrinterReport PrinterSubmission::report() {
    std::lock_guard lock(state_->mutex);
    if (state_->done) return state_->report;
    state_->givenUp = true;
    return noAnswer();
}

}  // namespace rt
