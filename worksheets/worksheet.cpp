#include "worksheets/worksheet.h"

#include <algorithm>
#include <ctime>

#include "lesson/history.h"
#include "runtime/runtime.h"

namespace worksheet {

namespace {
// Where the last job was kept, for the screen that follows it to say.
std::string keptAs;

// On rows 21 and 22 until the next key, above the key prompt, whose picture reaches into
// row 25.
void showWhereSaved() {
    if (keptAs.empty()) return;
    std::vector<std::string> lines = whereSavedLines(keptAs);
    rt::showNoticeUntilKey(lines.size() == 1 ? 22 : 21, 4, lines);
    keptAs.clear();
}

// `text` in at most `width` columns: its end, after "...", when it is longer; a folder
// keeps whole names at the end.
std::string fitted(const std::string& text, std::size_t width, bool folder) {
    if (text.size() <= width) return text;
    const std::string more = "...";
    std::string tail = text.substr(text.size() - (width - more.size()));
    if (std::size_t slash = tail.find('/'); folder && slash != std::string::npos && slash + 1 < tail.size())
        tail.erase(0, slash);
    return more + tail;
}
}  // namespace

std::vector<std::string> whereSavedLines(const std::string& path) {
    const std::string label = "Saved: ";
    const std::size_t room = noticeColumns - label.size();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {label + fitted(path, room, false)};
    // The whole path does not fit one row: broken after the folder.
    return {label + fitted(path.substr(0, slash + 1), room, true),
            std::string(label.size(), ' ') + fitted(path.substr(slash + 1), room, false)};
}

void startUp(lesson::Program form) {
    lesson::beginProgram(form);
    rt::displaySetup(0);
    rt::seedRandom();
}

void buildWorksheetsTitle(rt::DataReader& data) {
    rt::buildPicture(rt::shared().programTitlePicture, 78, 75, 292, 101, 27, {{2, 55}, {703, 800}}, {{56, 702}},
                     data);
}

void showIntroduction(const std::string& about, const std::string& printerWarning) {
    const rt::HandOverValues& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(20, 10, v.cornerPicture, rt::actionXor);
    rt::drawImage(90, 25, v.programTitlePicture, rt::actionXor);
    lesson::clearFromRow(11);
    lesson::printWrappedAt(11, 36, 4, 0, about);
    lesson::printWrappedAt(lesson::state().messageRow + 3, 36, 4, 0, printerWarning);
    showWhereSaved();
}

void printEmptyLines(int count) {
    for (int i = 0; i < count; ++i) rt::printerLine();
}

void printNameHeading(const std::string& name) {
    printEmptyLines(1);
    std::string line = name.empty() ? "" : " " + name;
    line.resize(std::max<std::size_t>(line.size(), 15), '_');
    rt::printerLine(doubleWidth, "Name", line, "    (", rt::currentDate(), ")");
    printEmptyLines(3);
}

void ejectPage() { rt::printerLine(pageEject); }

void finishPrintJob(const std::string& kind, int problems) {
    // A notice of a job that could not be kept waits for any key: the key prompt, whose
    // picture reaches into the notice's row, goes first.
    rt::drawLine(0, 177, 319, 199, 0, rt::LineShape::filledBox);
    if (rt::endPrintJob(&keptAs)) {
        const rt::HandOverValues& v = rt::shared();
        lesson::appendHistory({lesson::isoLocalTime(std::time(nullptr)), v.studentKey, v.studentName, rt::programName(),
                               kind, problems, -1, 0, {}});
        return;
    }
    // The notice must be seen: a key typed before it appeared does not take it away.
    lesson::discardWaitingKeys();
    lesson::waitKey();
}

void loadMenu(int row, int column, const std::string& menuName) {
    rt::setCursor(row, column);
    rt::print("Loading Menu...");
    rt::handOver(menuName);
}

}  // namespace worksheet
