// Child processes of a test or benchmark, each the leader of its own process group, so that a test can
// end it with everything it started; they die with the test process, even when a time-out
// kills it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xkit {

class ChildProcess {
public:
    // Runs `argv` (looked up in PATH when it has no slash; no shell) in `folder` (or here,
    // when empty), with `environment` ("NAME=value", or "NAME" to drop it) over the test's
    // own, and stdout and stderr into `logPath`.
    static ChildProcess start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                              const std::string& folder, const std::string& logPath);

    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    bool running();
    // The exit status once it has ended by itself (128 + n for a signal n).
    std::optional<int> exitStatus();
    // Stops the whole process group: SIGTERM, then SIGKILL when it has not gone within 5 s.
    void stop();
    // Hands the group over to the caller (who stops it with stopProcessGroup).
    pid_t release();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

void stopProcessGroup(pid_t leader);

// Polls `done` until it holds or `seconds` pass; true when it held.
bool waitUntil(const std::function<bool()>& done, double seconds);

struct ToolResult {
    int status = -1;     // -1 when it did not end in time (it is then stopped)
    std::string output;  // stdout and stderr together
};
// Runs a command-line tool (no shell) to its end, up to `timeoutSeconds`, with
// `environment` over the test's own as ChildProcess::start takes it.
ToolResult runTool(const std::vector<std::string>& argv, double timeoutSeconds = 30,
                   const std::vector<std::string>& environment = {});

}  // namespace xkit
