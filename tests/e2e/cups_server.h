// A CUPS server of the test's own: cupsd with its configuration, socket, spool, state and
// logs in a temporary folder, listening on that socket only, so that the machine's own
// printing is never touched. Its queues hand each job, unchanged, to a file.
#pragma once

#include <string>
#include <vector>

#include "tests/support/xkit/process.h"

namespace e2e {

class CupsServer {
public:
    // Why no server can be started here ("" when one can): cupsd or its tools are missing.
    static std::string missing();

    // Starts cupsd and waits until it answers; throws with its log when it does not.
    CupsServer();
    // Stops cupsd (and whatever it started) and removes its folder.
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // What a client needs to use this server and no other.
    std::vector<std::string> clientEnvironment() const;
    // The local socket it listens on.
    const std::string& socketPath() const { return socket_; }
    // Stops cupsd now, as a print service that went down; the folder stays until the end.
    void stop();

    // Adds an enabled queue that takes PDF on `paper` ("Letter" or "A4", its media-default)
    // and writes each job as it came into a file of its own (a later job replaces it); the
    // file's path.
    std::string addQueue(const std::string& name, const std::string& paper = "Letter");
    // Adds an enabled queue whose printer is a network printer that is switched off: a
    // port on 127.0.0.1 where nothing listens.
    void addSwitchedOffQueue(const std::string& name);
    // An administration tool (lpadmin, cupsdisable, cupsreject, lpstat) run against it.
    xkit::ToolResult admin(const std::vector<std::string>& argv) const;
    // The file of the queue's last job once it holds a whole PDF and the queue has nothing
    // left to do; throws after `timeoutSeconds`.
    std::string waitForPrintedJob(const std::string& queue, double timeoutSeconds = 30) const;
    // The titles of the jobs the queue has finished (or cancelled), oldest first.
    std::vector<std::string> finishedJobTitles(const std::string& queue) const;
    // The titles of the jobs still in the queue (held, waiting or printing), oldest first.
    std::vector<std::string> unfinishedJobTitles(const std::string& queue) const;
    // Sets what the queue's printer says of itself, as a backend would.
    void setPrinterState(const std::string& queue, const std::vector<std::string>& reasons,
                         const std::string& message) const;
    // The queue's printer-state-message once it starts with `text`; throws after `timeoutSeconds`.
    void waitForStateMessage(const std::string& queue, const std::string& text, double timeoutSeconds = 60) const;
    std::string errorLog() const;

private:
    std::string root_, socket_;
    xkit::ChildProcess cupsd_;
};

}  // namespace e2e
