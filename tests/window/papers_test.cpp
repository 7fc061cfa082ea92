// Where the papers go: printouts/ when run from a source folder; installed, Multiplication
// in the documents folder that xdg-user-dir names, or ~/Documents when it names none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "runtime/platform/sdl/papers.h"
#include "tests/support/case_names.h"
#include "tests/support/scoped_env.h"

namespace {

using testkit::PrintTo;

namespace fs = std::filesystem;
using testkit::ScopedEnv;

// Checks which folder printouts are saved in and how a path is shortened for display. Each folder
// case builds a throwaway home directory, writes its user-dirs.dirs line there if it has one,
// points the environment at it and only then asks for the folder. The path cases need no files,
// since they change HOME alone and compare strings.
struct PapersCase {
    const char* name;
    const char* installed;        // MULTIPLICATION_INSTALLED, nullptr for unset
    const char* userDirsLine;     // the DOCUMENTS line of user-dirs.dirs, nullptr for none
    const char* expectedUnderHome;  // "" for printouts/
};

class PapersFolderTest : public ::testing::TestWithParam<PapersCase> {};

TEST_P(PapersFolderTest, ChosenByHowThePackageRuns) {
    const PapersCase& c = GetParam();
    // mkdtemp replaces the six X's in this buffer with the real name, so home may be taken from it
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "multiplication-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    fs::create_directories(home / ".config");
    if (c.userDirsLine) std::ofstream(home / ".config/user-dirs.dirs") << c.userDirsLine << "\n";
    // XDG_CONFIG_HOME is unset so that the lookup falls back to .config under the temporary HOME
    // and not to the settings of whoever runs the test.
    ScopedEnv h("HOME", home.string()), x("XDG_CONFIG_HOME", std::nullopt),
        i("MULTIPLICATION_INSTALLED", c.installed ? std::optional<std::string>(c.installed) : std::nullopt);
    const std::string folder = rt::papersFolder();
    // An empty expectation stands for the relative folder printouts, so it is not joined to home.
    if (std::string(c.expectedUnderHome).empty()) EXPECT_EQ(folder, "printouts");
    else EXPECT_EQ(folder, (home / c.expectedUnderHome).string());
    fs::remove_all(home);
}

// The first case has a documents line and still expects printouts, so being installed decides
// first. In the last, a documents folder equal to home counts as none, giving
// Documents/Multiplication.
INSTANTIATE_TEST_SUITE_P(
    Runs, PapersFolderTest,
    ::testing::Values(PapersCase{"FromASourceFolder", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", ""},
                      PapersCase{"InstalledWithADocumentsFolder", "1", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"",
                                 "Papers/Multiplication"},
                      PapersCase{"InstalledWithoutOne", "1", nullptr, "Documents/Multiplication"},
                      PapersCase{"InstalledWithTheHomeFolderAsDocuments", "1", "XDG_DOCUMENTS_DIR=\"$HOME/\"",
                                 "Documents/Multiplication"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathAsShown, AHomeFolderPathStartsWithATilde) {
    struct Case {
        const char* home;
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/kim", "/home/kim/Documents/Multiplication/a.pdf", "~/Documents/Multiplication/a.pdf"},
        {"/home/kim/", "/home/kim/Documents/a.pdf", "~/Documents/a.pdf"},
        {"/home/kim", "/home/kimberley/Documents/a.pdf", "/home/kimberley/Documents/a.pdf"},
        {"/home/kim", "printouts/a.pdf", "printouts/a.pdf"},
        {"/", "/srv/a.pdf", "/srv/a.pdf"},
        {"", "/home/kim/a.pdf", "/home/kim/a.pdf"},
    };
    // HOME must match whole path components: /home/kim is no prefix of /home/kimberley, while a
    // trailing slash on HOME makes no difference.
    for (const Case& c : cases) {
        ScopedEnv h("HOME", std::string(c.home));
        EXPECT_EQ(rt::pathAsShown(c.path), c.shown) << c.home << " " << c.path;
    }
}

}  // namespace
