// The web edition's one entry point: the page names the program to run in this instance.
#include "package/entries.h"
#include "runtime/platform/web/web.h"

int main() {
    std::vector<rt::PageProgram> programs;
    for (const package::Entry& e : package::entries) programs.push_back({e.name, e.run});
    rt::runRequestedProgramInPage(programs);
}
