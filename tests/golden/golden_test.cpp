// The golden screens and printouts: every screen a child or a teacher meets, rendered on the
// headless platform at a fixed draw and compared pixel for pixel with its PNG in this
// folder, and the printer stream of each kind of sheet compared byte for byte with its .prn.
//
// A difference writes NAME-ACTUAL.png (or .prn) into the build's golden/ folder and names
// the first differing pixel (or line); each test first removes its own -ACTUAL file, so what
// is left after a run is what failed. A missing golden is written here and fails, and so
// does one that git does not know yet. GOLDEN_UPDATE=1 (make golden) writes every golden
// afresh instead of comparing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "package/entries.h"
#include "runtime/png.h"
#include "runtime/runtime.h"
#include "tests/golden/png_file.h"
#include "tests/support/package.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One screen (and for a printing run, its printer stream) as a run leaves it when the keys
// run out or the program hands over.
struct Scene {
    const char* name;
    const char* program;
    std::string keys;
    std::string printFailure = {};
};

// gtest prints a case by this instead of its raw bytes.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// The routine that runs a program of the package, by its name.
void (*runOf(const std::string& program))() {
    for (const package::Entry& e : package::entries)
        if (program == e.name) return e.run;
    return nullptr;
}

// Programs run from the menu's hand-over for Kim of Room 4; the menu itself starts from
// start's, before anyone has signed in.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"start-opening", "start", ""},
        {"menu-sign-in", "menu", ""},
        {"menu-class", "menu", "Kim\r"},
        {"menu-list", "menu", "Kim\rRoom 4\r"},

        {"timesdrill-options", "timesdrill", ""},
        {"timesdrill-demonstration", "timesdrill", "11"},
        {"timesdrill-examples", "timesdrill", "23\r"},
        {"timesdrill-do-it-yourself", "timesdrill", "33\r"},
        {"timesdrill-speed-drill", "timesdrill", "43\r"},
        {"timesdrill-demonstration-end", "timesdrill", "11 "},
        {"timesdrill-do-it-yourself-end", "timesdrill", "33\r18 16 21 "},
        {"timesdrill-speed-drill-end", "timesdrill", "43\r181624"},

        {"longprod-sizes", "longprod", ""},
        {"longprod-options", "longprod", "32"},
        {"longprod-demonstration", "longprod", "3211"},
        {"longprod-examples", "longprod", "3223\r"},
        {"longprod-step-by-step", "longprod", "3233\r"},
        {"longprod-answers-only", "longprod", "3243\r"},
        {"longprod-demonstration-end", "longprod", "3211    "},
        {"longprod-answers-only-end", "longprod", "3243\r1\r 1\r 1\r "},

        {"pointprod-options", "pointprod", ""},
        {"pointprod-demonstration", "pointprod", "11"},
        {"pointprod-examples", "pointprod", "23\r"},
        {"pointprod-answers-only", "pointprod", "33\r"},
        {"pointprod-demonstration-end", "pointprod", "11 "},
        {"pointprod-answers-only-end", "pointprod", "33\r\r \r \r "},

        {"myfacts-options", "myfacts", ""},
        {"myfacts-problem", "myfacts", "1"},
        // Every answer 0: a digit or two a fact, the rest refused by the end menu.
        {"myfacts-end", "myfacts", "1" + std::string(40, '0')},
        {"factsheet-intro", "factsheet", ""},
        {"factsheet-kinds", "factsheet", " "},
        {"factsheet-print-failed", "factsheet", " 1 ", "the disk is full"},
        {"prodsheet-intro", "prodsheet", ""},
        {"prodsheet-sizes", "prodsheet", " "},
        {"prodsheet-count", "prodsheet", " 42"},
        {"prodsheet-same-multiplier", "prodsheet", " 4212"},
        {"prodsheet-print-failed", "prodsheet", " 4212ny ", "the disk is full"},
    };
    return all;
}

// The printouts: each sheet kind's whole stream at a fixed draw.
const std::vector<Scene>& printouts() {
    static const std::vector<Scene> all = {
        {"multiplication-facts", "factsheet", " 1 "},
        {"division-facts", "factsheet", " 2 "},
        {"long-multiplication", "prodsheet", " 4212ny "},
    };
    return all;
}

// gtest accepts only letters, digits and underscores in a parameter's name, so "menu-sign-in"
// becomes "menu_sign_in". Two names that differ only in dash against underscore would clash.
std::string caseName(const Scene& scene) {
    std::string name = scene.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

struct Rendered {
    std::vector<uint8_t> pixels;  // colour indices, screenWidth x screenHeight
    std::string printed;          // the first printer job's stream
};

// Every run gets the same 400 values: the twelve repeated 33 times, then the first four once more.
// Changing a value can change what the programs show or print, and with it the goldens and the
// answers that the scenes' keys type in.
std::vector<double> fixedDraw() {
    const double cycle[] = {0.35, 0.62, 0.45, 0.71, 0.28, 0.83, 0.52, 0.44, 0.66, 0.31, 0.77, 0.58};
    std::vector<double> values;
    for (int i = 0; i < 400; ++i) values.push_back(cycle[i % 12]);
    return values;
}

Rendered renderHere(const Scene& scene) {
    testkit::TemporaryWorkingDirectory dir;
    // A student who has played a little, so the menu shows each kind of standing.
    dir.write("scores.DAT", std::string("Room 4         Kim    ") + "10090000" "04030000" + std::string(16, '0'));
    rt::HeadlessPlatform platform;
    platform.setDate(2026, 3, 7);
    platform.setRandomValues(fixedDraw());
    platform.typeText(scene.keys);
    if (!scene.printFailure.empty()) platform.setPrintFailure(scene.printFailure);
    if (std::string(scene.program) == "start") {
        platform.run([&] {
            rt::startMachine(platform, "start");
            runOf(scene.program)();
        });
    } else {
        // The menu is started by start, before anyone has signed in; the lessons by the menu.
        auto block = std::string(scene.program) == "menu" ? testkit::packageBlock("", "") : testkit::packageBlock();
        testkit::runProgram(platform, scene.program, runOf(scene.program), block);
    }
    const auto& p = platform.lastFrame().pixels();
    Rendered r{std::vector<uint8_t>(p.begin(), p.end()), ""};
    if (!platform.printJobs().empty()) r.printed = platform.printJobs()[0].stream;
    return r;
}

// Each scene is rendered in a process of its own, so no program's state from an earlier
// scene can change a later one.
Rendered render(const Scene& scene) {
    // The child writes to pipeEnds[1] and the parent reads from pipeEnds[0]; each closes the end
    // it does not use.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Rendered r = renderHere(scene);
        // Pixels go first and the printer stream follows with no length between them. The parent
        // can still split the two, because a screen has a fixed number of bytes.
        std::string bytes(r.pixels.begin(), r.pixels.end());
        bytes += r.printed;
        // A write may take only part of what it is offered, so the loop goes on from where the
        // last one stopped.
        for (std::size_t at = 0; at < bytes.size();) {
            ssize_t n = write(pipeEnds[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) _exit(1);
            at += std::size_t(n);
        }
        // Leaves at once, without running the exit handlers or flushing the output buffers that
        // the fork copied from the test process, and without ever returning into gtest.
        _exit(0);
    }
    // Without this the parent would itself hold a writing end open, and the read loop below would
    // wait for an end of data that never comes.
    close(pipeEnds[1]);
    std::string bytes;
    char buffer[65536];
    // The pipe is emptied before waitpid. A pipe holds a limited amount, so with the order
    // reversed a child with more to send would block in write while the parent waited for it to
    // finish.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const std::size_t screenBytes = std::size_t(rt::screenWidth) * rt::screenHeight;
    // A child ended by a signal fails the first test, one whose write failed the second, and one
    // that sent less than a whole screen the third. The exception makes gtest fail this case and
    // go on to the next.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < screenBytes)
        throw std::runtime_error(std::string("rendering ") + scene.name + " failed");
    return {std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(screenBytes)), bytes.substr(screenBytes)};
}

bool updating() {
    const char* v = std::getenv("GOLDEN_UPDATE");
    // Only the exact value "1" counts; unset or anything else means compare.
    return v && std::string(v) == "1";
}

fs::path goldenFolder() { return GOLDEN_SOURCE_DIR; }
fs::path actualFolder() {
    // Made on demand, so the folder appears only once there is a difference to put in it; an
    // existing one is no error.
    fs::create_directories(GOLDEN_ACTUAL_DIR);
    return GOLDEN_ACTUAL_DIR;
}

// The goldens git tracks, or nothing known when the sources are not a git work tree (a
// source archive), where no golden can be called uncommitted.
struct Tracked {
    bool known = false;
    std::vector<std::string> names;
};

const Tracked& trackedGoldens() {
    static const Tracked tracked = [] {
        Tracked t;
        const std::string command = "git -C '" + std::string(GOLDEN_SOURCE_DIR) + "' ls-files -z . 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return t;
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        t.known = pclose(pipe) == 0 && !out.empty();
        for (std::size_t at = 0; at < out.size();) {
            const std::size_t end = out.find('\0', at);
            t.names.push_back(out.substr(at, end - at));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return t;
    }();
    return tracked;
}

// Fails the test when the golden exists but has not been committed: a run must not pass on
// a golden that only this machine has.
void expectCommitted(const fs::path& golden) {
    const Tracked& tracked = trackedGoldens();
    if (!tracked.known) return;
    const std::string name = golden.filename().string();
    for (const std::string& t : tracked.names)
        if (t == name) return;
    FAIL() << golden.string() << " is not committed yet: look at it, and commit it if right";
}

void removeStaleActual(const std::string& name, const char* extension) {
    std::error_code ignored;
    fs::remove(fs::path(GOLDEN_ACTUAL_DIR) / (name + "-ACTUAL" + extension), ignored);
}

// A file that cannot be opened reads as empty, so in an update a missing golden differs from the
// new bytes and gets written.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string colour(const rt::Rgb& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// A printer line with its control characters spelled out.
std::string visible(const std::string& line) {
    std::string out;
    // Taken as unsigned so that a byte such as 0x9B prints as \x9B; as a signed char it would be
    // negative and widen to FFFFFF9B. Escape comes out as \x1B, while bytes 0x20 to 0x7E stay as
    // they are.
    for (unsigned char c : line) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : std::string(code);
    }
    return out;
}

class GoldenScreen : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenScreen, MatchesItsPicture) {
    const Scene& scene = GetParam();
    const Rendered r = render(scene);
    const fs::path golden = goldenFolder() / (std::string(scene.name) + ".png");
    removeStaleActual(scene.name, ".png");
    if (updating()) {
        const std::vector<uint8_t> png = rt::encodePng(r.pixels.data(), rt::screenWidth, rt::screenHeight, 1);
        if (readFile(golden) != std::string(png.begin(), png.end())) writeFile(golden, std::string(png.begin(), png.end()));
        return;
    }
    const auto expected = golden::readPng(golden);
    if (!expected) {
        ASSERT_TRUE(rt::writePng(golden.string(), r.pixels.data(), rt::screenWidth, rt::screenHeight, 1));
        FAIL() << golden.string() << " was missing and has now been written: look at it, and commit it if right";
    }
    expectCommitted(golden);
    ASSERT_EQ(expected->width, rt::screenWidth) << golden.string();
    ASSERT_EQ(expected->height, rt::screenHeight) << golden.string();
    for (int y = 0; y < rt::screenHeight; ++y)
        for (int x = 0; x < rt::screenWidth; ++x) {
            const uint8_t index = r.pixels[std::size_t(y) * rt::screenWidth + std::size_t(x)];
            const rt::Rgb shown = rt::graphicsPalette[index & 3u];
            const rt::Rgb& wanted = expected->pixels[std::size_t(y) * rt::screenWidth + std::size_t(x)];
            if (shown.r != wanted.r || shown.g != wanted.g || shown.b != wanted.b) {
                const fs::path actual = actualFolder() / (std::string(scene.name) + "-ACTUAL.png");
                rt::writePng(actual.string(), r.pixels.data(), rt::screenWidth, rt::screenHeight, 1);
                FAIL() << scene.name << ": first difference at pixel (" << x << ", " << y << "): the golden has "
                       << colour(wanted) << ", the screen " << colour(shown) << "; the screen is in " << actual.string();
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenScreen, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return caseName(info.param); });

class GoldenPrintout : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenPrintout, MatchesItsStream) {
    const Scene& printout = GetParam();
    const std::string stream = render(printout).printed;
    ASSERT_FALSE(stream.empty()) << printout.name << " printed nothing";
    const fs::path golden = goldenFolder() / (std::string(printout.name) + ".prn");
    removeStaleActual(printout.name, ".prn");
    if (updating()) {
        if (readFile(golden) != stream) writeFile(golden, stream);
        return;
    }
    if (!fs::exists(golden)) {
        writeFile(golden, stream);
        FAIL() << golden.string() << " was missing and has now been written: look at it, and commit it if right";
    }
    expectCommitted(golden);
    const std::string expected = readFile(golden);
    if (stream == expected) return;
    const fs::path actual = actualFolder() / (std::string(printout.name) + "-ACTUAL.prn");
    writeFile(actual, stream);
    std::istringstream want(expected), got(stream);
    std::string wantLine, gotLine;
    for (int line = 1;; ++line) {
        const bool moreWanted = bool(std::getline(want, wantLine)), moreGot = bool(std::getline(got, gotLine));
        if (!moreWanted && !moreGot) break;
        if (moreWanted != moreGot || wantLine != gotLine) {
            FAIL() << printout.name << ": first difference in line " << line << ": the golden has \""
                   << (moreWanted ? visible(wantLine) : "(end)") << "\", the run printed \"" << (moreGot ? visible(gotLine) : "(end)")
                   << "\"; the stream is in " << actual.string();
        }
    }
    FAIL() << printout.name << ": the streams differ; the run's is in " << actual.string();
}

INSTANTIATE_TEST_SUITE_P(Sheets, GoldenPrintout, ::testing::ValuesIn(printouts()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
