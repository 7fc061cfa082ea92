// The printing library's one entry: the table print_loader.cpp looks up by name.
#include "runtime/platform/print/print_loader.h"
#include "runtime/platform/print/printer_pdf.h"

namespace {

using namespace rt;

void* startSubmission(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                      const std::string& stream) {
    // The constructor takes its arguments by value, so the caller's strings need not outlive this
    // call; the handle returned must go to endSubmission once.
    return new PrinterSubmission(choice, pdfPath, title, stream);
}
bool submissionFinished(void* s, double seconds) { return static_cast<PrinterSubmission*>(s)->finished(seconds); }
PrinterReport submissionReport(void* s) { return static_cast<PrinterSubmission*>(s)->report(); }
// Does not wait for a running job: its detached thread holds its own share of the state.
void endSubmission(void* s) { delete static_cast<PrinterSubmission*>(s); }

// The unqualified call reaches rt::savePrintJob, not the loader's function of the same name in
// rt::printing.
std::string saveJob(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath,
                    const std::string& prnFolder) {
    return savePrintJob(job, folder, when, pdfPath, prnFolder);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const rt::printing::Table multiplicationPrintingTable{
    // Entries are matched by position, so they must keep the order of Table's fields.
    rt::printing::tableVersion, saveJob,          rt::printerChoice, startSubmission,
    submissionFinished,         submissionReport, endSubmission};
