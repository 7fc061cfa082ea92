// The platform of the web edition: the page's canvas, its keys and on-screen keys, Web
// Audio, worksheets offered as PDF downloads, and the hand-over to the next program in the
// same page. The page (web/page.js) starts every program in a fresh instance of the one
// module, so no program-wide state of one program reaches the next.
#pragma once

#include <string>
#include <vector>

namespace rt {

struct PageProgram {
    const char* name;
    void (*run)();
};

// Runs the program the page asked for (one of `programs`; the first when the page named
// none or an unknown one), as runProgramsInWindow does in a window. Never returns: the
// program ends by handing over or by ending the package, and the page takes it from there.
[[noreturn]] void runRequestedProgramInPage(const std::vector<PageProgram>& programs);

}  // namespace rt
