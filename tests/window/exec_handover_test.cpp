// Hand-over by exec: which names start which program, what the next program accepts as its
// block, and that it inherits the block and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/platform/exec_handover.h"
#include "tests/support/case_names.h"

namespace {

using testkit::PrintTo;

using rt::handOverDescriptor;

// One row of the name test: what a program asks for and the package program that should start, in
// the spelling the lookup returns.
struct NameCase {
    const char* asked;
    const char* started;  // "" when refused
};
// Lives in the same namespace as NameCase so that gtest finds it by argument-dependent lookup; an
// empty started is printed as "none".
void PrintTo(const NameCase& c, std::ostream* os) { *os << "asked " << c.asked << " started " << (*c.started ? c.started : "none"); }

class PackageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNames, AreMatchedWithoutRegardToCase) {
    EXPECT_EQ(rt::packageProgramName(GetParam().asked), GetParam().started) << GetParam().asked;
}

// Only case is forgiven: "TimesDrill" comes back as "timesdrill", while a trailing space, a path
// or an extension gives the empty name, so nothing is trimmed before matching.
INSTANTIATE_TEST_SUITE_P(Names, PackageNames,
                         ::testing::Values(NameCase{"menu", "menu"}, NameCase{"Menu", "menu"},
                                           NameCase{"START", "start"}, NameCase{"TimesDrill", "timesdrill"},
                                           NameCase{"longprod", "longprod"}, NameCase{"pointprod", "pointprod"},
                                           NameCase{"factsheet", "factsheet"}, NameCase{"PRODSHEET", "prodsheet"},
                                           NameCase{"", ""}, NameCase{"sh", ""}, NameCase{"menu ", ""},
                                           NameCase{"../menu", ""}, NameCase{"/bin/menu", ""},
                                           NameCase{"menu.exe", ""}, NameCase{"gallery", ""}), testkit::caseName);

// ---- the receiving side ---------------------------------------------------------------------

const std::vector<uint8_t> someBlock = {'M', 'U', 'L', 'T', 0, 1, 2, 3, 250, 255};

// The write leaves the file offset after the last byte, and the duplicate that plant makes shares
// that offset, so the accepted case also needs a receiver that reads from the start by itself.
int memoryFile(const std::vector<uint8_t>& bytes, bool seal) {
    // Without MFD_ALLOW_SEALING the kernel would refuse every seal added below.
    int fd = memfd_create("test-block", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return -1;
    // Sealing has to follow the write, which F_SEAL_WRITE would make fail. The shrink and grow
    // seals fix the size, and F_SEAL_SEAL fixes the set of seals.
    if (seal) fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return fd;
}

// Puts `fd` at the channel's number, as an exec would leave it.
void plant(int fd) {
    // A failed ASSERT leaves plant alone, not the test that called it.
    ASSERT_GE(fd, 0);
    // dup2 replaces whatever held the number, and the duplicate does not carry over close-on-exec.
    ASSERT_EQ(dup2(fd, handOverDescriptor), handOverDescriptor);
    close(fd);
}

// F_GETFD changes nothing and fails when the number is not open.
bool channelOpen() { return fcntl(handOverDescriptor, F_GETFD) >= 0; }

struct ChannelCase {
    const char* name;
    // A plain function, so that the descriptor is made when its test runs and not when the cases
    // are listed.
    int (*make)();
    bool accepted;
};

// Each refused case departs from the accepted one in a single respect where it can: the unsealed
// file holds the same bytes, and the oversized one is sealed but a byte longer than
// maxHandOverBytes.
std::vector<ChannelCase> channelCases() {
    return {
        {"SealedMemoryFile", [] { return memoryFile(someBlock, true); }, true},
        {"UnsealedMemoryFileCouldStillChange", [] { return memoryFile(someBlock, false); }, false},
        {"EmptySealedMemoryFile", [] { return memoryFile({}, true); }, false},
        {"LargerThanAnyBlock",
         [] { return memoryFile(std::vector<uint8_t>(rt::maxHandOverBytes + 1, 7), true); }, false},
        {"OrdinaryFile",
         [] {
             std::FILE* f = std::tmpfile();
             std::fwrite(someBlock.data(), 1, someBlock.size(), f);
             // The bytes must be in the file before the descriptor is looked at, or the case would
             // test an empty file.
             std::fflush(f);
             return dup(fileno(f));
         },
         false},
        {"Pipe",
         [] {
             int p[2];
             if (pipe(p) != 0) return -1;
             (void)!write(p[1], someBlock.data(), someBlock.size());
             // With the writing end closed, a receiver that did read the pipe would meet its end
             // after ten bytes instead of waiting.
             close(p[1]);
             return p[0];
         },
         false},
    };
}

class HandOverChannel : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(HandOverChannel, IsTakenOnlyWhenItIsASealedMemoryFileOfThisUser) {
    plant(GetParam().make());
    std::vector<uint8_t> block = rt::takeHandOverBlock();
    // A refusal shows as an empty block.
    EXPECT_EQ(block, GetParam().accepted ? someBlock : std::vector<uint8_t>{});
    EXPECT_FALSE(channelOpen()) << "the channel is closed after it was looked at";
}

INSTANTIATE_TEST_SUITE_P(Channels, HandOverChannel, ::testing::ValuesIn(channelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandOverChannelOwner, ABlockOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a memory file to another user";
    int fd = memoryFile(someBlock, true);
    // Seals guard contents and size, not ownership, so the owner of a sealed file can still be
    // changed.
    ASSERT_EQ(fchown(fd, getuid() + 1, getgid()), 0);
    plant(fd);
    EXPECT_TRUE(rt::takeHandOverBlock().empty());
}

TEST(HandOverChannelOwner, NoChannelMeansNoBlock) {
    // The result is ignored because the number is free afterwards whether or not it was open.
    close(handOverDescriptor);
    EXPECT_TRUE(rt::takeHandOverBlock().empty());
}

// ---- the starting side ------------------------------------------------------------------------

struct Started {
    std::string output;
    // Stays -1 when no pipe could be made, and is also -1 when a signal ended the child.
    int status = -1;
};

// Runs execPackageProgram in a child with stdout to a pipe and an inheritable descriptor
// open, as a window connection would be.
Started startInChild(const std::string& folder, const std::string& name, const std::vector<uint8_t>& block) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // Made without close-on-exec, so both ends would reach the probe's list unless
        // execPackageProgram keeps them back.
        int stray[2];
        if (pipe(stray) != 0) _exit(98);
        // Comes back only on failure, since a successful exec replaces this code; status 99
        // therefore means that nothing was started.
        std::string why = rt::execPackageProgram(folder, name, block);
        std::printf("failed %s\n", why.c_str());
        std::fflush(stdout);
        // _exit skips the stdio flush and the exit handlers copied from the test process, hence
        // the fflush before it.
        _exit(99);
    }
    // While the parent held this end open, the read loop would never see the end of the output.
    close(out[1]);
    Started s;
    char buf[4096];
    // Read to the end before waiting: the hex of 70000 bytes is 140000 characters, more than a
    // pipe holds by default, so a child still writing would never exit.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) s.output.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[3];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

TEST(ExecHandOver, TheNextProgramGetsTheBlockAndNoOtherDescriptor) {
    // Stepping by 7 runs through all 256 byte values before repeating, so zero bytes and high
    // bytes are both carried.
    std::vector<uint8_t> block(70000);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    Started s = startInChild(PROBE_FOLDER, "Menu", block);
    EXPECT_EQ(s.status, 0) << s.output;
    // Nothing after "inherited" means that no descriptor above 2 was left, neither the stray pipe
    // nor the channel itself.
    EXPECT_EQ(s.output, "name menu\nblock 70000 " + hex(block) + "\ninherited\n");
}

TEST(ExecHandOver, AMissingProgramIsNamedAndThisProgramGoesOnAsItWas) {
    char pattern[] = "/tmp/handover-empty-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Something already holds the channel's number; it must still be there afterwards.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    plant(p[1]);
    // Called without a fork, because the failure has to return here for the channel to be checked.
    EXPECT_EQ(rt::execPackageProgram(pattern, "menu", someBlock), "it is missing.");
    ASSERT_TRUE(channelOpen());
    // A round trip through the pipe shows that the number still refers to the same pipe, not
    // merely that it is open.
    ASSERT_EQ(write(handOverDescriptor, "ok", 2), 2);
    char got[2] = {};
    ASSERT_EQ(read(p[0], got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "ok");
    close(handOverDescriptor);
    close(p[0]);
    rmdir(pattern);
}

TEST(ExecHandOver, ANameOutsideThePackageStartsNothing) {
    // The probe folder holds a "menu", but nothing by these names is looked for at all.
    for (const char* name : {"sh", "../probe-bin/menu", "menu/../menu"}) {
        Started s = startInChild(PROBE_FOLDER, name, someBlock);
        EXPECT_EQ(s.status, 99) << name;
        // The reason differs from "it is missing.", which tells a refused name from a file that
        // was not found.
        EXPECT_EQ(s.output, "failed not a program of this package.\n") << name;
    }
}

TEST(ExecHandOver, TheFolderIsThatOfTheRunningProgram) {
    std::string folder = rt::executableFolder();
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink adds no terminator, so the length comes from n. The added slash makes the folder
    // match whole path parts: "/a/bin" does not pass for "/a/binary/x".
    EXPECT_EQ(folder + "/", std::string(exe, std::size_t(n)).substr(0, folder.size() + 1));
    struct stat st {};
    EXPECT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
