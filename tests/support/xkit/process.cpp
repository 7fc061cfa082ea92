/*
 * Starts programs in process groups of their own, waits on them with time limits and ends a whole
 * group together. A ChildProcess answers for its pid from start until stop or release, and keeps
 * the exit status because the system hands it out only once. Stopping sends SIGTERM, allows five
 * seconds, sends SIGKILL and reaps the leader last, so that the group id stays reserved while it
 * is signalled.
 */
#include "tests/support/xkit/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xkit {

namespace {

// Follows the shell's convention: exit code 3 stays 3, and death by SIGKILL (9) gives 137.
int decodeStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Reaps the leader if it has ended; its status, or nothing while it runs.
std::optional<int> reap(pid_t pid, bool block) {
    int raw = 0;
    pid_t r;
    do r = waitpid(pid, &raw, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid) return decodeStatus(raw);
    if (r < 0) return -1;  // not ours any more
    return std::nullopt;
}

// Whether the leader has ended, leaving it a zombie: while it is one, its group id cannot
// be taken by another process, so the group can still be signalled safely.
bool ended(pid_t leader) {
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when nothing has ended; si_pid then stays 0, so the
    // comparison tells the two apart.
    return waitid(P_PID, id_t(leader), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == leader;
}

void terminateGroup(pid_t leader, std::optional<int>& status) {
    if (status) return;  // reaped already: the group id may belong to someone else now
    kill(-leader, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended(leader) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent even when the leader ended in time, since other members of the group may have outlived
    // SIGTERM.
    kill(-leader, SIGKILL);
    status = reap(leader, true);
}

}  // namespace

ChildProcess ChildProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                 const std::string& folder, const std::string& logPath) {
    // Everything the child needs is built before fork: after it only exec-safe calls.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // "NAME=value" sets or replaces a variable and a bare "NAME" removes it. Only the first "="
    // splits, so values may contain more.
    for (const std::string& entry : environment) {
        auto eq = entry.find('=');
        if (eq == std::string::npos) env.erase(entry);
        else env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    // These pointers reach into envText, which must not grow or change from here on.
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (std::string& a : argText) args.push_back(a.data());
    args.push_back(nullptr);

    // O_CLOEXEC closes this descriptor at exec, while the copies dup2 puts on 1 and 2 stay open.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot write " + logPath + ": " + std::strerror(errno));
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(log);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(127);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    setpgid(pid, pid);  // whichever of parent and child comes first
    close(log);
    ChildProcess child;
    child.pid_ = pid;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended first, which can take the full five seconds.
        stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() { return pid_ > 0 && !exitStatus(); }

std::optional<int> ChildProcess::exitStatus() {
    if (pid_ > 0 && !status_) status_ = reap(pid_, false);
    return status_;
}

// status_ survives, so exitStatus still answers afterwards.
void ChildProcess::stop() {
    if (pid_ <= 0) return;
    terminateGroup(pid_, status_);
    pid_ = -1;
}

// The caller now has to end and reap the process, for example with stopProcessGroup.
pid_t ChildProcess::release() {
    pid_t pid = pid_;
    pid_ = -1;
    return pid;
}

ToolResult runTool(const std::vector<std::string>& argv, double timeoutSeconds,
                   const std::vector<std::string>& environment) {
    char path[] = "/tmp/multiplication-tool-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
    close(fd);
    ToolResult result;
    {
        // The scope closes before the file is read, so a tool that overran its time is stopped
        // first and result.status keeps its default.
        ChildProcess tool = ChildProcess::start(argv, environment, "", path);
        waitUntil([&] { return !tool.running(); }, timeoutSeconds);
        if (auto status = tool.exitStatus()) result.status = *status;
    }
    std::ifstream in(path, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    unlink(path);
    return result;
}

void stopProcessGroup(pid_t leader) {
    std::optional<int> status;
    terminateGroup(leader, status);
}

// Tests before looking at the clock, so `done` runs at least once; a slow `done` can overrun the
// limit.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace xkit
