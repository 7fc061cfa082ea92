// The printing path (cairo, libcups and the thirty libraries they load) lives in a library
// of its own beside the programs, opened only when a program first prints: a lesson that
// never prints never loads it. These stand for the functions of printer_pdf.h and
// printer_cups.h that the window platform uses, and call them in that library.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "runtime/platform/platform.h"
#include "runtime/platform/print/printer_cups.h"

namespace rt::printing {

// The library's file name, from the executable's folder: a folder of its own there, since
// a library straight under /usr/lib would have the package run ldconfig for nothing.
inline constexpr const char* libraryName = "print/libmultiplication-print.so";

// What the library offers, by the name printingTableName; the version changes whenever the
// table does, so a library of another build is refused rather than misread.
struct Table {
    int version;
    std::string (*savePrintJob)(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath,
                                const std::string& prnFolder);
    PrinterChoice (*printerChoice)(const char* setting);
    void* (*startSubmission)(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                             const std::string& stream);
    bool (*submissionFinished)(void* submission, double seconds);
    PrinterReport (*submissionReport)(void* submission);
    void (*endSubmission)(void* submission);
};
inline constexpr int tableVersion = 2;
inline constexpr const char* tableName = "multiplicationPrintingTable";

// savePrintJob of printer_pdf.h; a library that cannot be opened is said as its failure.
std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath,
                         const std::string& prnFolder = {});
// printerChoice of printer_cups.h.
PrinterChoice printerChoice(const char* setting);

// PrinterSubmission of printer_cups.h. Without the library it is finished at once and
// reports that nothing was printed.
class PrinterSubmission {
public:
    PrinterSubmission(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                      const std::string& stream);
    ~PrinterSubmission();
    PrinterSubmission(const PrinterSubmission&) = delete;
    PrinterSubmission& operator=(const PrinterSubmission&) = delete;
    bool finished(double seconds);
    PrinterReport report();

private:
    void* submission_ = nullptr;
};

}  // namespace rt::printing
