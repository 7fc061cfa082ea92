/*
 * Chooses the folder for printed papers and shortens paths for display. An installed run asks
 * documentsFolder, which starts xdg-user-dir as a child process and falls back on HOME; any other
 * run gets a relative folder. Nothing is cached, so the environment is read again on each call.
 */
#include "runtime/platform/sdl/papers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace rt {

namespace {

// The first line xdg-user-dir prints, run as a program (no shell); "" when it cannot run.
std::string askXdgUserDir() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on descriptor 1 loses O_CLOEXEC, so the child keeps its output while both
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char name[] = "xdg-user-dir", which[] = "DOCUMENTS";
    char* argv[] = {name, which, nullptr};
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, name, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close before reading, or read would never reach end of file.
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || text.size() > 65536) break;
            text.append(buf, std::size_t(n));
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text.clear();
    }
    close(out[0]);
    return text.substr(0, text.find('\n'));
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string documentsFolder() {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    const std::string homeFolder = withoutTrailingSlashes(home);
    // Both sides are trimmed so they compare equal: HOME=/home/u/ and the answer /home/u give
    // /home/u/Documents.
    std::string asked = withoutTrailingSlashes(askXdgUserDir());
    if (asked.empty() || asked[0] != '/' || asked == homeFolder) return homeFolder + "/Documents";
    return asked;
}

std::string papersFolder() {
    const char* installed = std::getenv("MULTIPLICATION_INSTALLED");
    if (installed && std::string(installed) == "1") {
        std::string documents = documentsFolder();
        if (!documents.empty()) return documents + "/Multiplication";
    }
    return "printouts";
}

std::string printerStreamsFolder() { return "printouts"; }

std::string pathAsShown(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return path;
    const std::string prefix = withoutTrailingSlashes(home) + "/";
    // The prefix ends in a slash, so with HOME=/home/u, /home/u/a.pdf becomes ~/a.pdf but
    // /home/u2/a.pdf stays whole. HOME=/ gives "//" and shortens nothing.
    if (prefix == "//" || !path.starts_with(prefix)) return path;
    return "~/" + path.substr(prefix.size());
}

}  // namespace rt
