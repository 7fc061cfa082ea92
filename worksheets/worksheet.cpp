#include "worksheets/worksheet.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "lesson/history.h"
#include "lesson/skeleton.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace worksheet {

namespace {
// What became of the last job, for the screen that follows it to say.
rt::PrintReceipt lastJob;
// What became of the last job's history line: "" when it was written.
std::string lastHistory;
const rt::FreshEachProgram freshJob{[] {
    lastJob = rt::PrintReceipt{};
    lastHistory.clear();
}};

// Until the next key, ending on row 22 above the key prompt, whose picture reaches into
// row 25; from column 4 to the right edge. A blank row stays between it and the text above:
// a notice with no room below the printer warning (rows `warningRow` to `warningEnd`)
// covers the warning while it stands, and a path too long even for that loses folders from
// its left.
void showWhereSaved(int warningRow, int warningEnd) {
    constexpr int lastRow = 22;
    const int width = rt::textColumns - 3;
    std::vector<std::string> lines = rt::printNotice(lastJob, width, lastRow - warningRow + 1);
    lastJob = {};
    // The history line's fate stands with the job's, where the child looks.
    for (std::string text = lastHistory; !lines.empty() && !text.empty();) {
        std::size_t cut = text.size() <= std::size_t(width) ? text.size() : text.rfind(' ', std::size_t(width));
        if (cut == std::string::npos || cut == 0) cut = std::size_t(width);
        lines.push_back(text.substr(0, cut));
        text.erase(0, std::min(text.size(), cut + (cut < text.size() && text[cut] == ' ' ? 1 : 0)));
    }
    lastHistory.clear();
    if (lines.empty()) return;
    int top = lastRow + 1 - int(lines.size());
    if (top <= warningEnd + 1) {
        for (std::string& line : lines) line.resize(std::size_t(width), ' ');
        if (top > warningRow) lines.insert(lines.begin(), std::size_t(top - warningRow), std::string(std::size_t(width), ' '));
        top = std::min(top, warningRow);
    }
    rt::showNoticeUntilKey(top, 4, lines);
}

}  // namespace

void setUpProgram(const lesson::Form& form) {
    lesson::beginProgram(form);
    rt::seedRandom();
}

void buildWorksheetsTitle(rt::DataReader& data) {
    rt::buildPicture(rt::shared().programTitlePicture, catalogue::picture("worksheetsTitlePicture"), data);
}

void showIntroduction(const std::string& about, const std::string& printerWarning) {
    const rt::HandOverValues& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(20, 10, v.cornerPicture, rt::actionXor);
    rt::drawImage(90, 25, v.programTitlePicture, rt::actionXor);
    lesson::clearFromRow(11);
    lesson::printWrappedAt(11, 36, 4, 0, about);
    const int warningRow = lesson::state().messageRow + 3;
    lesson::printWrappedAt(warningRow, 36, 4, 0, printerWarning);
    showWhereSaved(warningRow, lesson::state().messageRow);
}

void printEmptyLines(rt::PrinterStream& out, int count) {
    for (int i = 0; i < count; ++i) out.line();
}
void printEmptyLines(int count) { printEmptyLines(rt::printer(), count); }

void printNameHeading(rt::PrinterStream& out, const std::string& name, const std::string& date) {
    printEmptyLines(out, 1);
    std::string line = name.empty() ? "" : " " + name;
    line.resize(std::max<std::size_t>(line.size(), 15), '_');
    out.line(doubleWidth, "Name", line, "    (", date, ")");
    printEmptyLines(out, 3);
}
void printNameHeading(const std::string& name, const std::string& date) {
    printNameHeading(rt::printer(), name, date.empty() ? rt::currentDate() : date);
}

void ejectPage(rt::PrinterStream& out) { out.line(pageEject); }
void ejectPage() { ejectPage(rt::printer()); }

std::string jobTitle(const std::string& sheet) {
    const std::string& name = rt::shared().studentName;
    return name.empty() ? sheet : sheet + " - " + name;
}

void finishPrintJob(const std::string& sheet, const std::string& kind, int problems) {
    // A notice of a job that could not be kept waits for any key: the key prompt, whose
    // picture reaches into the notice's row, goes first.
    rt::drawLine(0, 177, 319, 199, 0, rt::LineShape::filledBox);
    lastJob = {};
    if (rt::endPrintJob(jobTitle(sheet), &lastJob)) {
        // A printer's fault must be read: a key typed while the printer was asked does not
        // take the introduction's notice of it away.
        if (lastJob.printerFault) lesson::discardWaitingKeys();
        const rt::HandOverValues& v = rt::shared();
        lastHistory = lesson::historyNotice(lesson::appendHistory({lesson::isoLocalTime(std::time(nullptr)),
                                                                   v.studentKey,
                                                                   v.studentName,
                                                                   rt::programName(),
                                                                   kind,
                                                                   problems,
                                                                   -1,
                                                                   0,
                                                                   {}}));
        return;
    }
    // Where it was to go, and what the screen waits for; a key typed before it appeared
    // does not take it away.
    rt::showNotice(lastJob.failure, rt::textRows - 2);
    if (!lastJob.folder.empty())
        rt::showNotice("Folder: " + rt::shortenedPath(lastJob.folder, rt::textColumns - 8), rt::textRows - 1);
    rt::showNotice("Press a key.");
    lesson::discardWaitingKeys();
    lesson::waitKey();
}

void loadMenu(int row, int column, const std::string& menuName) {
    rt::setCursor(row, column);
    rt::print("Loading Menu...");
    rt::handOver(menuName);
}

}  // namespace worksheet
