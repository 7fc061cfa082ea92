/*
 * Forwards printing calls to a shared library through the function table it exports, so the
 * program can run without that library. The table is loaded on first use and kept. Without it,
 * saving returns an error sentence, the printer choice says no printing, and no submission is
 * started.
 */
#include "runtime/platform/print/print_loader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace rt::printing {

namespace {

// Only the library beside the running executable: never one a search path or the working
// directory offers.
std::string libraryPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so n alone gives the path's length.
    if (n <= 0) return {};
    std::string exe(path, std::size_t(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash + 1) + libraryName;
}

// The library's table, opened the first time; null when it cannot be.
const Table* table() {
    // Initialised once, even with several threads calling; a failed load is remembered too, not
    // retried.
    static const Table* loaded = []() -> const Table* {
        const std::string path = libraryPath();
        if (path.empty()) return nullptr;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        auto* t = reinterpret_cast<const Table*>(dlsym(library, tableName));
        // The version is compared before any function in the table is called; a mismatch counts as
        // no library.
        return t && t->version == tableVersion ? t : nullptr;
    }();
    return loaded;
}

}  // namespace

std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath,
                         const std::string& prnFolder) {
    if (const Table* t = table()) return t->savePrintJob(job, folder, when, pdfPath, prnFolder);
    return "Printing is missing from the package.";
}

PrinterChoice printerChoice(const char* setting) {
    if (const Table* t = table()) return t->printerChoice(setting);
    return {.printing = false};
}

PrinterSubmission::PrinterSubmission(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                                     const std::string& stream) {
    if (const Table* t = table()) submission_ = t->startSubmission(choice, pdfPath, title, stream);
}

PrinterSubmission::~PrinterSubmission() {
    // A non-null submission_ came from the table, so table() cannot be null here.
    if (submission_) table()->endSubmission(submission_);
}

bool PrinterSubmission::finished(double seconds) {
    // With no submission there is nothing to wait for, so the answer is true at once.
    return !submission_ || table()->submissionFinished(submission_, seconds);
}

PrinterReport PrinterSubmission::report() {
    return submission_ ? table()->submissionReport(submission_) : PrinterReport{};
}

}  // namespace rt::printing
