// A class's shared scores folder as a school sets one up: a folder of the class's group,
// setgid (2775), and accounts of that group with umask 002. Under root the accounts are
// two unprivileged user ids; otherwise both are the test's own.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace testkit {

constexpr gid_t classGroup = 60000;

struct ClassAccount {
    uid_t uid = 0;  // 0: stay who the test is
    // Turns this process into the account (for a forked child). False when it could not.
    bool become() const {
        ::umask(002);
        if (uid == 0) return true;
        return ::setgroups(1, &classGroup) == 0 && ::setgid(classGroup) == 0 && ::setuid(uid) == 0;
    }
};

class ClassFolder {
public:
    // A fresh folder, the working directory while the object lives.
    ClassFolder() : dir_(std::make_unique<TemporaryWorkingDirectory>()), path_(dir_->path()) { setUp(); }
    // An existing folder (a network mount), used in place; the working directory is not changed.
    explicit ClassFolder(std::string path) : path_(std::move(path)) { setUp(); }

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }
    ClassAccount account(int n) const { return ClassAccount{::geteuid() == 0 ? uid_t(60001 + n % 2) : 0}; }

    std::string read(const std::string& file) const {
        std::string bytes;
        if (std::FILE* f = std::fopen((path_ + "/" + file).c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    }
    // Adds bytes at the end of a file, leaving its owner and mode as they are.
    void append(const std::string& file, const std::string& bytes) const {
        if (std::FILE* f = std::fopen((path_ + "/" + file).c_str(), "ab")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    mode_t mode(const std::string& file) const {
        struct stat st {};
        return ::stat((path_ + "/" + file).c_str(), &st) == 0 ? st.st_mode : 0;
    }

private:
    void setUp() {
        if (::geteuid() == 0 && ::chown(path_.c_str(), 0, classGroup) != 0) problem_ = "cannot give the folder to the group";
        if (::chmod(path_.c_str(), 02775) != 0) problem_ = "cannot make the folder setgid";
    }

    std::unique_ptr<TemporaryWorkingDirectory> dir_;
    std::string path_;
    std::string problem_;
};

}  // namespace testkit
