/*
 * Gives a test a private working directory and data folder, then restores what was there before.
 * The constructor saves the old directory and XDG_DATA_HOME before changing either, and the
 * destructor uses these to undo both. Both changes affect the whole process, so two such objects
 * must end in the reverse order of their making.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testkit {

TemporaryWorkingDirectory::TemporaryWorkingDirectory() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "multiplication-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the buffer, so path_ is taken only
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    userHome_ = path_ + "-data";
    std::filesystem::create_directory(userHome_);
    if (const char* old = getenv("XDG_DATA_HOME")) {
        hadUserHome_ = true;
        previousUserHome_ = old;
    }
    setenv("XDG_DATA_HOME", userHome_.c_str(), 1);
    std::filesystem::current_path(path_);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    std::error_code ec;
    // The directory is left before it is deleted, and the error_code forms keep a failure from
    // throwing out of the destructor.
    std::filesystem::current_path(previous_, ec);
    // Removal needs write permission on the folder, which a test may have taken away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
    std::filesystem::remove_all(userHome_, ec);
    if (hadUserHome_) setenv("XDG_DATA_HOME", previousUserHome_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// A file that cannot be opened reads as an empty string.
std::string TemporaryWorkingDirectory::read(const std::string& file) const {
    std::ifstream in(path_ + "/" + file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TemporaryWorkingDirectory::write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path_ + "/" + file, std::ios::binary) << bytes;
}

}  // namespace testkit
