/*
 * Sends a saved PDF to a CUPS queue and turns each outcome into a short sentence for the user. One
 * connection serves the whole exchange: the queue is chosen, its state is asked, and the file is
 * submitted only when nothing stands in the way. printOnPrinter does this on the caller's thread;
 * PrinterSubmission does it on a detached thread and shares a State with it, through which the
 * result comes back and a request to give up goes in.
 */
#include "runtime/platform/printer_cups.h"

#include <cups/cups.h>
#include <strings.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace rt {

// "none" is matched in any case, so a queue of that name cannot be chosen; any other text is kept
// exactly as the queue's name.
PrinterChoice printerChoice(const char* setting) {
    if (!setting || !*setting) return {};
    if (strcasecmp(setting, "none") == 0) return {.printing = false};
    return {.queue = setting};
}

namespace {

PrinterReport notPrinted(const std::string& why) { return {"Not printed: " + why, true}; }
PrinterReport noAnswer() { return notPrinted("no answer from the printers"); }

// The reason CUPS gave, for whoever reads the program's error output.
void logFault(const std::string& queue, const char* what) {
    std::fprintf(stderr, "multiplication: printer %s: %s: %s\n", queue.empty() ? "(default)" : queue.c_str(), what,
                 cupsLastErrorString());
}

// A reply that takes longer than the timeout ends the exchange instead of waiting on.
int giveUp(http_t*, void*) { return 0; }

// What the print service says of a queue now.
struct QueueState {
    bool found = false, answered = false;
    // These defaults raise no objection, so an attribute the service leaves out does not stop the
    // job.
    bool accepting = true, stopped = false, offline = false;
};

// Asked of the queue itself on our own connection, so that every exchange keeps its time-out.
QueueState queueState(http_t* http, const std::string& queue) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // cupsDoRequest frees the request itself, which leaves only the response to delete below.
    ipp_t* response = cupsDoRequest(http, request, "/");
    QueueState state;
    // "Not found" is an answer too, and must not be reported as silence from the print service.
    state.answered = response || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        state.found = true;
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            state.accepting = ippGetBoolean(a, 0);
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        // A queue can give several reasons at once, and a keyword such as "offline-report" only
        // contains the word, hence the loop and the substring search.
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(a); ++i)
                if (const char* reason = ippGetString(a, i, nullptr); reason && std::strstr(reason, "offline"))
                    state.offline = true;
    }
    ippDelete(response);
    return state;
}

// CUPS's default destination (the user's own choice first, then the server's).
std::string defaultQueue(http_t* http) {
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    std::string name = dest ? dest->name : "";
    // The name is copied out before this frees the destination; without a default the count is 0
    // and the name stays empty, which printOnQueue takes as no printer.
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
}

// Reads the calling thread's last CUPS error, so it has to run before another CUPS request
// replaces it.
PrinterReport refusal(const std::string& name) {
    switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_FOUND: return notPrinted(name + " not found");
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return notPrinted(name + " refuses jobs");
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_TIMEOUT: return noAnswer();
        default: return notPrinted(name + " refused the sheet");
    }
}

// An empty queue name is no printer set up: nothing to print on, nothing to say.
PrinterReport printOnQueue(http_t* http, const std::string& queue, const std::string& pdfPath,
                           const std::string& title, const std::atomic<bool>& givenUp) {
    if (queue.empty()) return {};
    QueueState state = queueState(http, queue);
    if (!state.answered) {
        logFault(queue, "no answer");
        return noAnswer();
    }
    if (!state.found) return notPrinted(queue + " not found");
    if (!state.accepting) return notPrinted(queue + " refuses jobs");
    // Offline is tested before stopped, so a queue that is both is reported as off rather than
    // paused.
    if (state.offline) return notPrinted(queue + " is off");
    if (state.stopped) return notPrinted(queue + " is paused");
    // The state query may have taken seconds; a submission given up meanwhile stops here, before
    // anything is sent.
    if (givenUp) return noAnswer();

    cups_option_t* options = nullptr;
    int count = cupsAddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
    int job = cupsPrintFile2(http, queue.c_str(), pdfPath.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // CUPS numbers jobs from 1 and answers 0 when it could not create one.
    if (job > 0) return {"Printed on " + queue, false};
    logFault(queue, "job refused");
    return refusal(queue);
}

PrinterReport printOn(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                      double answerSeconds, const std::atomic<bool>& givenUp) {
    if (!choice.printing) return {};
    const bool named = !choice.queue.empty();
    // The time-out here is in milliseconds (3 seconds become 3000) and covers connecting only;
    // httpSetTimeout below limits the exchanges that follow.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                int(answerSeconds * 1000), nullptr);
    // No print service at all is a machine without printers, unless one was asked for.
    if (!http) {
        if (!named) return {};
        logFault(choice.queue, "no print service");
        return noAnswer();
    }
    httpSetTimeout(http, answerSeconds, giveUp, nullptr);
    PrinterReport report = printOnQueue(http, named ? choice.queue : defaultQueue(http), pdfPath, title, givenUp);
    httpClose(http);
    return report;
}

}  // namespace

PrinterReport printOnPrinter(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                             double answerSeconds) {
    // Never set, so the blocking form runs to its end.
    const std::atomic<bool> waiting{false};
    return printOn(choice, pdfPath, title, answerSeconds, waiting);
}

// Owned jointly by the submission and its thread. The mutex guards done and report; givenUp is
// atomic because the thread reads it without the lock.
struct PrinterSubmission::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    PrinterReport report;
    std::atomic<bool> givenUp{false};
};

PrinterSubmission::PrinterSubmission(PrinterChoice choice, std::string pdfPath, std::string title)
    : state_(std::make_shared<State>()) {
    // The thread holds its own reference to the state and never touches the submission object,
    // which may therefore be destroyed while the thread is still printing.
    std::thread([state = state_, choice = std::move(choice), pdfPath = std::move(pdfPath),
                 title = std::move(title)] {
        PrinterReport report = printOn(choice, pdfPath, title, printerAnswerSeconds, state->givenUp);
        // Taken only after the printing is over, so finished and report never wait for the lock
        // while the network is busy.
        std::lock_guard lock(state->mutex);
        state->report = std::move(report);
        state->done = true;
        state->changed.notify_all();
    }).detach();
}

PrinterSubmission::~PrinterSubmission() = default;

bool PrinterSubmission::finished(double seconds) {
    std::unique_lock lock(state_->mutex);
    // The condition is checked before waiting, so a job already done returns at once, and 0
    // seconds merely polls.
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->done; });
}

PrinterReport PrinterSubmission::report() {
    std::lock_guard lock(state_->mutex);
    if (state_->done) return state_->report;
    // Set under the lock that guards done, so a result is either returned above or not yet
    // recorded when the submission is given up.
    state_->givenUp = true;
    return noAnswer();
}

}  // namespace rt
