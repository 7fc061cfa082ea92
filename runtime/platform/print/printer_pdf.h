// Finished printer jobs as files: the exact character stream (.prn) and a PDF of the pages a
// dot-matrix printer would have printed from it (10 characters an inch, 6 lines an inch,
// character 14 doubling the width of the rest of its line, character 12 ejecting the page)
// on the paper of the printer or of the user's locale.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/platform/printer_layout.h"

struct _cairo;  // cairo_t

namespace rt {

// A sheet of paper, in points, upright.
struct Paper {
    double widthPoints = 0, heightPoints = 0;
    bool operator==(const Paper&) const = default;
};
constexpr Paper usLetter{612, 792};
constexpr Paper isoA4{595.28, 841.89};

// The paper of the user's locale (LC_PAPER, else LC_ALL or LANG): US Letter where the
// locale's country uses it, A4 otherwise.
Paper localePaper();
// Whether two papers are the same size, to a point.
bool samePaper(const Paper& a, const Paper& b);

// Writes the job into `folder` (made, with the folders above it, when missing) as
// <program>-<yyyymmdd>-<hhmmss>.pdf, on the locale's paper, and the stream as the .prn of
// the same name into `prnFolder` ("" for `folder`) (local time `when`); when that name is
// taken in either, the first free one of the seconds after it, so that an earlier job is
// never replaced and names sort in the order jobs were made.
// Returns "" when both files were written, otherwise a short sentence for the screen; a
// job that fails leaves no file behind. `pdfPath`, when given, receives the PDF's path.
std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when,
                         std::string* pdfPath = nullptr, const std::string& prnFolder = {});

// Lays a saved job's PDF out again on another paper, replacing it whole; 0 or the errno.
int redrawSavedPdf(const std::string& pdfPath, const std::string& stream, Paper paper);

// The pages of a printer stream as a PDF written to `fd`; 0 or the errno that stopped it.
// Whatever the paper, the 80 columns and 63 lines keep a quarter inch from every edge
// (smaller on paper too narrow for them at 10 characters an inch).
int writePrinterPdf(int fd, const std::string& stream, Paper paper = localePaper());
// A PDF of pages of the given size drawn by `draw`, which ends each page with
// cairo_show_page, written to `fd`; 0 or the errno that stopped it.
int writeCairoPdf(int fd, double widthPoints, double heightPoints, const std::function<void(_cairo*)>& draw);

}  // namespace rt
