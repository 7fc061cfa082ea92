// Runs a check as an ordinary user would meet it. Root may write anywhere, so under root
// the check runs in a child process that has given up root first.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testkit {

// `check`'s result string, from this process or, under root, back through a pipe from a
// child running as nobody (65534). Whatever `check` needs to reach must be open to it.
inline std::string asOrdinaryUser(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result = (::setgid(65534) == 0 && ::setuid(65534) == 0) ? check() : "could not give up root";
        (void)!::write(pipeEnds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) result.append(buf, std::size_t(n));
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

}  // namespace testkit
