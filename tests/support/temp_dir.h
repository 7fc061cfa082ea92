// A fresh temporary working directory for a test, so that scores.DAT and printouts/
// are the test's own; the previous directory comes back when it goes.
#pragma once

#include <string>

namespace testkit {

// Runs a program with a scores.DAT of its own in a fresh temporary working directory,
// which it leaves afterwards (the tests never touch the real one). The user's own data
// ($XDG_DATA_HOME) is a fresh folder beside it while it lives.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    const std::string& path() const { return path_; }
    std::string read(const std::string& file) const;
    void write(const std::string& file, const std::string& bytes) const;
    // The user's data folder, $XDG_DATA_HOME/multiplication.
    std::string userData() const { return userHome_ + "/multiplication"; }

private:
    std::string path_, previous_, userHome_, previousUserHome_;
    bool hadUserHome_ = false;
};

}  // namespace testkit
