#include "worksheets/worksheet.h"

#include "runtime/runtime.h"

namespace worksheet {

namespace {
// Where the last job was kept, for the screen that follows it to say.
std::string keptAs;

// On rows 21 and 22 until the next key, above the key prompt, whose picture reaches into
// row 25; broken after the folder, as the whole path does not fit a 40-column row.
void showWhereSaved() {
    if (keptAs.empty()) return;
    const std::string label = "Saved: ";
    std::size_t slash = keptAs.rfind('/');
    if (slash == std::string::npos)
        rt::showNoticeUntilKey(22, 4, {label + keptAs});
    else
        rt::showNoticeUntilKey(21, 4, {label + keptAs.substr(0, slash + 1),
                                       std::string(label.size(), ' ') + keptAs.substr(slash + 1)});
    keptAs.clear();
}
}  // namespace

void startUp(const lesson::Form& form) {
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

void printNameHeading() {
    printEmptyLines(1);
    rt::printerLine(doubleWidth, "Name_______________    (", rt::currentDate(), ")");
    printEmptyLines(3);
}

void ejectPage() { rt::printerLine(pageEject); }

void finishPrintJob() {
    // A notice of a job that could not be kept waits for any key: the key prompt, whose
    // picture reaches into the notice's row, goes first.
    rt::drawLine(0, 177, 319, 199, 0, rt::LineShape::filledBox);
    if (rt::endPrintJob(&keptAs)) return;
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
