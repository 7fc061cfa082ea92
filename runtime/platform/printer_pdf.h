// Finished printer jobs as files: the exact character stream (.prn) and a PDF of the pages a
// dot-matrix printer would have printed from it (US Letter, 10 characters an inch, 6 lines
// an inch, character 14 doubling the width of the rest of its line, character 12 ejecting
// the page).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/platform/printer_layout.h"

namespace rt {

// Writes the job into `folder`/printouts/ as <program>-<yyyymmdd>-<hhmmss>.pdf and .prn
// (local time `when`); when that name is taken, the first free one of the seconds after
// it, so that an earlier job is never replaced and names sort in the order jobs were made.
// Returns "" when both files were written, otherwise a short sentence for the screen; a
// job that fails leaves no file behind. `pdfPath`, when given, receives the PDF's path.
std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when,
                         std::string* pdfPath = nullptr);

}  // namespace rt
