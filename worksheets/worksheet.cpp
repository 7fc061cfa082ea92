#include "worksheets/worksheet.h"

#include "runtime/runtime.h"

namespace worksheet {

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

std::string jobTitle(const std::string& sheet) {
    const std::string& name = rt::shared().studentName;
    return name.empty() ? sheet : sheet + " - " + name;
}

void finishPrintJob(const std::string& sheet) {
    if (rt::endPrintJob(jobTitle(sheet))) return;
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
