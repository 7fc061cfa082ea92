// Which names a hand-over in the window starts a program of the package by.
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/sdl/program_names.h"
#include "tests/support/case_names.h"

namespace {

using testkit::PrintTo;

// Checks the mapping from the name a hand-over asks for to the program it starts. Each case pairs
// the two, with an empty result for a refusal. One parameterized test runs them all, and a printer
// makes failures readable.
struct NameCase {
    const char* asked;
    const char* started;  // "" when refused
};
// A refused name prints as "none", since an empty string would be invisible in the test output.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "asked " << c.asked << " started " << (*c.started ? c.started : "none");
}

class PackageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNames, AreMatchedWithoutRegardToCase) {
    EXPECT_EQ(rt::packageProgramName(GetParam().asked), GetParam().started) << GetParam().asked;
}

// Only case is forgiven: TimesDrill gives timesdrill, but a trailing space, a path or an extension
// around menu is refused, not trimmed.
INSTANTIATE_TEST_SUITE_P(Names, PackageNames,
                         ::testing::Values(NameCase{"menu", "menu"}, NameCase{"Menu", "menu"},
                                           NameCase{"START", "start"}, NameCase{"TimesDrill", "timesdrill"},
                                           NameCase{"longprod", "longprod"}, NameCase{"pointprod", "pointprod"},
                                           NameCase{"factsheet", "factsheet"}, NameCase{"PRODSHEET", "prodsheet"},
                                           NameCase{"", ""}, NameCase{"sh", ""}, NameCase{"menu ", ""},
                                           NameCase{"../menu", ""}, NameCase{"/bin/menu", ""}, NameCase{"menu.exe", ""},
                                           NameCase{"gallery", ""}),
                         testkit::caseName);

}  // namespace
