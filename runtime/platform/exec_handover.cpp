/*
 * Passes a block of bytes across an exec, with the sending and the receiving half in one place.
 * execPackageProgram checks its arguments, fills and seals a memory file, moves it to the agreed
 * number and calls execv; the process that starts calls takeHandOverBlock to check, read and close
 * that descriptor. The halves agree only on the number, the seals and the size limit. Failures
 * stay errno values until reasonFor words them.
 */
#include "runtime/platform/exec_handover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/platform/files.h"
#include "runtime/program.h"

namespace rt {

namespace {

// The sender adds these seals and the receiver insists on all four: neither content nor length can
// change any more, and no further seal can be added.
constexpr int requiredSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

std::string reasonFor(int error) {
    switch (error) {
        case ENOENT: return "it is missing.";
        case EACCES:
        case EPERM: return "not allowed.";
        case ENOEXEC: return "not a program.";
        case ENOMEM:
        case EMFILE:
        case ENFILE: return "out of memory.";
        default: return std::string(std::strerror(error)) + ".";
    }
}

// The next program must inherit the channel and nothing else: an inherited X connection
// would keep this program's window on the screen after the exec.
void closeOthersOnExec(int keep) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, the three standard streams, and the
        // descriptor of this listing, which closedir ends anyway.
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == keep || fd == own) continue;
        int flags = fcntl(int(fd), F_GETFD);
        // Marked rather than closed, so that everything is still open if the exec fails.
        if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    closedir(dir);
}

int sealedChannel(const std::vector<uint8_t>& block, int& error) {
    int fd = memfd_create("multiplication-handover", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = writeAll(fd, block.data(), block.size());
    // Sealing has to follow the write, since F_SEAL_WRITE refuses later ones.
    if (!error && fcntl(fd, F_ADD_SEALS, requiredSeals) != 0) error = errno ? errno : EIO;
    if (error) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string packageProgramName(const std::string& name) {
    const rt::Program* program = rt::findProgram(name);
    return program ? program->name : std::string();
}

std::string executableFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, std::size_t(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    // "/opt/m/menu" gives "/opt/m", but "/menu" gives "/", the one result that ends in a slash.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string execPackageProgram(const std::string& folder, const std::string& name,
                               const std::vector<uint8_t>& block) {
    std::string program = packageProgramName(name);
    if (program.empty()) return "not a program of this package.";
    if (folder.empty()) return "its folder is unknown.";
    if (block.size() > maxHandOverBytes) return "too much to hand on.";
    std::string path = folder == "/" ? "/" + program : folder + "/" + program;

    int error = 0;
    int channel = sealedChannel(block, error);
    if (channel < 0) return reasonFor(error);

    // Whatever holds the channel's number now is put back if the exec fails.
    int heldFlags = fcntl(handOverDescriptor, F_GETFD);
    // The saved copy is itself close-on-exec, so the next program does not inherit it. If the
    // number is free, F_GETFD fails and held stays -1.
    int held = heldFlags >= 0 && channel != handOverDescriptor ? fcntl(handOverDescriptor, F_DUPFD_CLOEXEC, 3) : -1;
    if (heldFlags >= 0 && channel != handOverDescriptor && held < 0) {
        error = errno;
        close(channel);
        return reasonFor(error);
    }
    // dup2 onto the same number would do nothing and leave close-on-exec set, so the flag is
    // cleared here. Otherwise the duplicate made by dup2 starts without it.
    if (channel == handOverDescriptor) fcntl(channel, F_SETFD, 0);
    else if (dup2(channel, handOverDescriptor) < 0) {
        error = errno;
        close(channel);
        if (held >= 0) close(held);
        return reasonFor(error);
    }
    closeOthersOnExec(handOverDescriptor);

    char* argv[] = {program.data(), nullptr};
    execv(path.c_str(), argv);
    // Reached only when execv failed; errno is saved before the clean-up calls can overwrite it.
    error = errno;

    if (held >= 0) {
        // dup2 drops the descriptor flags, hence the separate step that restores heldFlags.
        dup2(held, handOverDescriptor);
        fcntl(handOverDescriptor, F_SETFD, heldFlags);
        close(held);
    } else if (channel != handOverDescriptor) {
        close(handOverDescriptor);
    }
    close(channel);
    return reasonFor(error);
}

std::vector<uint8_t> takeHandOverBlock() {
    struct stat st {};
    if (fstat(handOverDescriptor, &st) != 0) return {};
    std::vector<uint8_t> block;
    int seals = fcntl(handOverDescriptor, F_GET_SEALS);
    // The sign test matters: F_GET_SEALS gives -1 for a file without seals, and -1 has every bit
    // set, so it would pass the mask.
    bool ours = S_ISREG(st.st_mode) && st.st_uid == getuid() && seals >= 0 &&
                (seals & requiredSeals) == requiredSeals && st.st_size > 0 &&
                std::size_t(st.st_size) <= maxHandOverBytes;
    if (ours) {
        block.resize(std::size_t(st.st_size));
        std::size_t at = 0;
        while (at < block.size()) {
            // Reads at explicit offsets because the sender's writes left the shared file position
            // at the end.
            ssize_t n = pread(handOverDescriptor, block.data() + at, block.size() - at, off_t(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            at += std::size_t(n);
        }
        // The caller gets the whole block or none of it.
        if (at != block.size()) block.clear();
    }
    close(handOverDescriptor);
    return block;
}

}  // namespace rt
