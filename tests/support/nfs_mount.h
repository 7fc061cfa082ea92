// An NFS mount of a folder this machine exports to itself over the loopback address, for
// tests that must see what a network file system does to locks and file modes. Where the
// kernel, the tools or the rights are missing it says what was missing and mounts nothing.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testkit {

// The constructor goes step by step and returns at the first failure with problem_ set, and the
// steps that succeed leave their mark in a member. The destructor reads those members and undoes
// only what was reached, so a half-finished setup is still taken down. Check mounted() before
// using path(), which is already set when a later step fails.
class NfsLoopbackMount {
public:
    NfsLoopbackMount() {
        problem_ = missing();
        if (!problem_.empty()) return;
        // mkdtemp writes the real name over the six X's in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "multiplication-nfs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            problem_ = "no temporary folder";
            return;
        }
        root_ = pattern;
        const std::string exported = root_ + "/export";
        path_ = root_ + "/mount";
        std::filesystem::create_directories(exported);
        std::filesystem::create_directories(path_);
        // The umask may have narrowed the new folder's mode; this opens it to users other than
        // root.
        std::filesystem::permissions(exported, std::filesystem::perms::all);
        // Each step bounded in time: a server that does not answer must not hang the suite.
        if (!run("mountpoint -q /proc/fs/nfsd || mount -t nfsd nfsd /proc/fs/nfsd")) {
            problem_ = "cannot mount nfsd's control folder";
            return;
        }
        if (!run("rpc.nfsd -N 3 4")) {
            problem_ = "the NFS server does not start";
            return;
        }
        startedServer_ = true;
        mountd_ = ::fork();
        // With -F the daemon stays in the foreground, so mountd_ is its own pid and the destructor
        // can signal and reap it. If exec fails, _exit ends the child without running the test
        // program's exit handlers.
        if (mountd_ == 0) {
            ::execlp("rpc.mountd", "rpc.mountd", "-F", "-N", "3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!run("exportfs -i -o rw,sync,no_root_squash,insecure,no_subtree_check,fsid=7141 127.0.0.1:" + exported)) {
            problem_ = "cannot export a folder";
            return;
        }
        exported_ = exported;
        if (!run("mount -t nfs -o vers=4.2,timeo=50,retrans=2 127.0.0.1:" + exported + " " + path_)) {
            problem_ = "mounting 127.0.0.1:" + exported + " failed";
            return;
        }
        mounted_ = true;
    }
    ~NfsLoopbackMount() {
        // Unmounting comes first, while the server can still answer, and before remove_all, which
        // would otherwise walk into the mount.
        if (mounted_) run("umount -f -l " + path_);
        if (!exported_.empty()) run("exportfs -u 127.0.0.1:" + exported_);
        if (startedServer_) run("rpc.nfsd 0");
        if (mountd_ > 0) {
            ::kill(mountd_, SIGTERM);
            ::waitpid(mountd_, nullptr, 0);
        }
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    NfsLoopbackMount(const NfsLoopbackMount&) = delete;
    NfsLoopbackMount& operator=(const NfsLoopbackMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

private:
    static bool kernelHas(const std::string& fs) {
        std::ifstream in("/proc/filesystems");
        std::string line;
        // The name follows a tab, as in "nodev\tnfs". Without a tab, find gives npos, and npos + 1
        // wraps to 0, so the whole line is compared.
        while (std::getline(in, line))
            if (line.substr(line.find('\t') + 1) == fs) return true;
        return false;
    }
    static std::string missing() {
        if (::geteuid() != 0) return "mounting needs root";
        if (!kernelHas("nfs") && !kernelHas("nfs4") && std::system("modprobe nfs >/dev/null 2>&1") != 0)
            return "the kernel has no NFS client (no nfs in /proc/filesystems, no module to load)";
        if (!kernelHas("nfsd") && std::system("modprobe nfsd >/dev/null 2>&1") != 0)
            return "the kernel has no NFS server (no nfsd in /proc/filesystems, no module to load)";
        for (const char* tool : {"exportfs", "rpc.nfsd", "rpc.mountd", "mount.nfs"})
            if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
                return std::string(tool) + " is missing (Debian's nfs-kernel-server and nfs-common)";
        return {};
    }
    static bool run(const std::string& command) {
        // The inner shell lets a command use ||, which timeout alone could not run. The command
        // stands in single quotes, so it must contain none. Running out of time gives a nonzero
        // status and counts as failure.
        return std::system(("timeout 30 sh -c '" + command + "' >/dev/null 2>&1").c_str()) == 0;
    }
    std::string root_, path_, exported_, problem_;
    bool mounted_ = false, startedServer_ = false;
    pid_t mountd_ = -1;
};

}  // namespace testkit
