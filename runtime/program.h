// What a program of the package says of itself: each program's folder holds one such
// description (<folder>/<name>_program.h), and add_program() collects them into the
// catalogue (package/catalogue.h) that the menu, the hand-over, the teacher's report and
// the tests read. Nothing here names a program.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace rt {

// A mode the progress record keeps results for: its mode (1 or 2) in the program's place,
// and its short name, which the menu and the teacher's report show and which begins the
// name the program's option menu gives it ("Step-by-Step" of "Step-by-Step Problems").
struct ScoredMode {
    int mode = 0;
    const char* label = "";
};

// How the teacher's chart draws a program's results: a colour, a dash pattern (none for a
// solid line) and a marker, so that it reads printed in black and white too.
enum class Marker { circle, square, triangle, diamond };
struct ChartStyle {
    double red = 0, green = 0, blue = 0;
    std::array<double, 2> dashes{};
    Marker marker = Marker::circle;
};

struct Program {
    const char* name;                         // the name it is started by, lower case
    const char* title = "";                   // for a child and a teacher ("Times Tables")
    int menuPlace = 0;                        // its digit in the menu, 0 when the menu does not list it
    int recordPlace = 0;                      // its program index in the progress record (1-4), 0 for none
    std::array<ScoredMode, 2> scoredModes{};  // the ones with a mode, in mode order
    ChartStyle chart{};                       // for a program with scored modes
    // The keys that bring it from its start to the screen the gallery shows of it.
    const char* galleryKeys = "";

    constexpr int scoredModeCount() const {
        return int(
            std::count_if(scoredModes.begin(), scoredModes.end(), [](const ScoredMode& m) { return m.mode > 0; }));
    }
};

// The programs in force: the package's own, or a catalogue a test has put in their place.
// In the order of their menu places, those the menu does not list last.
std::span<const Program> programs();
// The program of that name, matched without regard to case; nullptr for none.
const Program* findProgram(std::string_view name);

// A scored mode with the program it belongs to, in the order of the menu's programs.
struct ProgramMode {
    const Program* program;
    ScoredMode mode;
};
std::span<const ProgramMode> scoredModes();

// Puts `catalogue` in force until the returned guard ends (tests only).
class CatalogueInForce {
public:
    explicit CatalogueInForce(std::span<const Program> catalogue);
    ~CatalogueInForce();
    CatalogueInForce(const CatalogueInForce&) = delete;
    CatalogueInForce& operator=(const CatalogueInForce&) = delete;

private:
    std::span<const Program> previous;
};

// The programs of `list` in the order of their menu places, those not in the menu last in
// the order given.
template <std::size_t n>
constexpr std::array<Program, n> inMenuOrder(std::array<Program, n> list) {
    const auto key = [](const Program& p) { return p.menuPlace > 0 ? p.menuPlace : 1 << 20; };
    // An insertion sort: stable, and usable in a constant expression.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && key(list[j]) < key(list[j - 1]); --j) std::swap(list[j], list[j - 1]);
    return list;
}

// Checks a catalogue can make: menu places 1, 2, ... without a gap, record places unique
// and within the record's four.
constexpr bool menuPlacesInOrder(std::span<const Program> list) {
    int expected = 1;
    for (const Program& p : list)
        if (p.menuPlace > 0 && p.menuPlace != expected++) return false;
    return true;
}
constexpr bool recordPlacesApart(std::span<const Program> list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int place = list[i].recordPlace;
        if (place < 0 || place > 4) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (place > 0 && list[j].recordPlace == place) return false;
    }
    return true;
}

}  // namespace rt
