// What the two worksheet printers share: the Worksheets title, the introduction screen,
// the heading and page eject of a printed sheet, and the way back to menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "runtime/data.h"
#include "runtime/print_items.h"

namespace worksheet {

// Printer control characters: double width for the rest of the line, and the page eject.
inline constexpr const char* doubleWidth = "\x0e";
inline constexpr const char* pageEject = "\x0c";

// What both programs set up before reading their data: the routines in the program's
// form and the random seed.
void setUpProgram(const lesson::Form& form);
// programTitlePicture as the Worksheets title, from the next 647 values of `data`.
void buildWorksheetsTitle(rt::DataReader& data);

// The title and introduction screen up to its bottom prompt: the corner emblem, the title
// and two messages at column 4, the second three rows below the end of the first.
// After a job was kept, it also says where, until the next key.
void showIntroduction(const std::string& about, const std::string& printerWarning);

// An empty line, the double-width name line with today's date, three empty lines; a name
// given stands on the line.
void printNameHeading(const std::string& name = "", const std::string& date = "");
void printEmptyLines(int count);
// The page eject on a line of its own (or ending the line under way).
void ejectPage();
// The titles of a sheet made by a plain routine on any stream: the worksheet's, its answer
// sheet's, and the date printed on both.
struct SheetTitles {
    std::string sheet, answers;
    std::string date;
};
// The same on any printer stream, the date given.
void printNameHeading(rt::PrinterStream& out, const std::string& name, const std::string& date);
void printEmptyLines(rt::PrinterStream& out, int count);
void ejectPage(rt::PrinterStream& out);
// Ends the printer job: a worksheet and its answer sheet make one printout, named on the
// printer after the sheet and the student ("Multiplication facts worksheet - Kim") and,
// when kept, logged in the lesson history as its kind and number of problems.
// When the job could not be kept, the runtime's notice stays up until a key is pressed, so
// that the next screen does not wipe it before it is read; when it was, the next
// introduction says where, and on which printer it was printed or why it was not.
void finishPrintJob(const std::string& sheet, const std::string& kind, int problems);
// The printer job's name for a sheet of this kind.
std::string jobTitle(const std::string& sheet);

// "Loading Menu..." at the given place, then on to menu under the name given.
[[noreturn]] void loadMenu(int row, int column, const std::string& menuName);

}  // namespace worksheet
