// worksheet_samples: prints one sheet of each kind on the headless platform and keeps each
// job as the window programs keep theirs, a PDF and the .prn stream beside it, for the
// pictures of the printouts in the documentation.
//
//   worksheet_samples <folder>     writes <folder>/printouts/<program>-<date>-<time>.pdf/.prn
//
// The pages in docs/worksheets/ are these PDFs through `pdftoppm -png -r 50`.
#include <cstdio>
#include <ctime>
#include <string>

#include "runtime/platform/headless/headless.h"
#include "runtime/platform/print/printer_pdf.h"
#include "runtime/runtime.h"
#include "worksheets/factsheet.h"
#include "worksheets/prodsheet.h"

namespace {

struct Sample {
    const char* program;
    void (*run)();
    const char* keys;  // from the introduction to the printed sheet
};

const Sample samples[] = {
    {"factsheet", factsheet::runFactsheet, " 1 "},   // multiplication facts
    {"factsheet", factsheet::runFactsheet, " 2 "},   // division facts
    {"prodsheet", prodsheet::runProdsheet, " 4212ny "},  // 4 by 2 digits, 12 problems
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: worksheet_samples <folder>\n");
        return 2;
    }
    std::time_t when = std::time(nullptr);
    int failures = 0;
    for (const Sample& s : samples) {
        rt::HeadlessPlatform platform;
        platform.typeText(s.keys);
        platform.run([&] {
            rt::startMachine(platform, s.program);
            s.run();
        });
        for (const rt::PrintJob& job : platform.printJobs()) {
            std::string pdf;
            std::string error = rt::savePrintJob(job, std::string(argv[1]) + "/printouts", when, &pdf);
            if (!error.empty()) {
                std::fprintf(stderr, "worksheet_samples: %s\n", error.c_str());
                ++failures;
            } else {
                std::printf("%s\n", pdf.c_str());
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
