// A fresh temporary working directory for a test, so that scores.DAT and printouts/
// are the test's own; the previous directory comes back when it goes.
#pragma once

#include <string>

namespace testkit {

// Runs a program with a scores.DAT of its own in a fresh temporary working directory,
// which it leaves afterwards (the tests never touch the real one).
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    const std::string& path() const { return path_; }
    std::string read(const std::string& file) const;
    void write(const std::string& file, const std::string& bytes) const;

private:
    std::string path_, previous_;
};

}  // namespace testkit
