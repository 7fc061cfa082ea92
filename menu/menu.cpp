#include "menu/menu.h"

#include <optional>

#include <string>
#include <vector>

#include "builtin/menu.h"
#include "lesson/class_files.h"
#include "lesson/lesson.h"
#include "lesson/record.h"
#include "lesson/skeleton.h"
#include "package/catalogue.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"
#include "runtime/trim.h"

namespace menu {

namespace {

// Where the screens put their text: rows and columns of the text grid.
constexpr int nameQuestionRow = 12, nameAnswerRow = 14;
constexpr int classQuestionRow = 17, classAnswerRow = 19;
constexpr int questionColumn = 4, answerColumn = 6;
constexpr int nameLength = 7, classLength = 15;
constexpr int digitColumn = 2, titleColumn = 4, modeColumn = 6, standingColumn = 21;

// Gives text cells a coloured paper: or-ing a solid block turns the black behind the
// letters into `colour` and leaves the white letters white, so the text still reads.
void paintPaper(int row, int firstColumn, int lastColumn, int colour) {
    const int width = 8 * (lastColumn - firstColumn + 1);
    rt::ImageBlock paper(2 + std::size_t(width));
    paper.setWord(0, uint16_t(2 * width));
    paper.setWord(1, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) paper.setPixel(x, y, colour);
    rt::drawImage(8 * (firstColumn - 1), 8 * (row - 1), paper, rt::actionOr);
}

// ---- who is playing --------------------------------------------------------------------

// While an answer is typed an underscore marks where the next character goes; a finished
// answer stands without it.
enum class Entry { typing, finished };

void drawAnswerField(int row, int column, int length, const std::string& answer, Entry entry = Entry::typing) {
    rt::setCursor(row, column);
    std::string shown = answer;
    if (entry == Entry::typing && int(shown.size()) < length) shown += '_';
    shown.resize(std::size_t(length) + 1, ' ');
    rt::print(shown);
}

// Reads one answer of up to `length` printable characters: Backspace takes back the last
// one, Enter ends the answer; an answer of nothing but blanks is asked again.
std::string readAnswer(int row, int column, int length) {
    std::string answer;
    for (;;) {
        drawAnswerField(row, column, length, answer);
        rt::KeyText key = lesson::waitKey();
        const bool printable = key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
        if (lesson::isEnter(key)) {
            std::string text = rt::trimmed(answer);
            if (!text.empty()) return text;
            answer.clear();
            rt::beep();
        } else if (lesson::isBackspace(key) && !answer.empty()) {
            answer.pop_back();
        } else if (printable && int(answer.size()) < length) {
            answer += key;
        } else {
            rt::beep();
        }
    }
}

void frameAnswer(int row, int column, int length) {
    const int x1 = 8 * (column - 1) - 4, x2 = 8 * (column + length) + 3;
    const int y1 = 8 * (row - 1) - 4, y2 = 8 * row + 3;
    rt::drawLine(x1, y1, x2, y2, rt::cyan, rt::LineShape::box);
}

// The record as sign-in read it, for the list that follows at once.
std::optional<lesson::FoundRecord> signInRecord;

void drawStudentScreen() {
    const rt::HandOverValues& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(5, 0, v.cornerPicture, rt::actionXor);
    rt::drawImage(70, 15, v.bannerPicture, rt::actionXor);
    rt::drawImage(250, 102, v.guidePicture, rt::actionXor);
    lesson::state().messageRow = 9;
    lesson::printCentred("Hello! Who is playing today?");
    paintPaper(9, 2, 39, rt::magenta);
    lesson::state().messageRow = 23;
    lesson::printCentred("Backspace corrects, Enter is done.");
}

// Asks for the student's first name and class; they become the keys of the record.
void askStudent() {
    rt::HandOverValues& v = rt::shared();
    drawStudentScreen();
    rt::setCursor(nameQuestionRow, questionColumn);
    rt::print("What is your first name?");
    frameAnswer(nameAnswerRow, answerColumn, nameLength);
    v.studentName = readAnswer(nameAnswerRow, answerColumn, nameLength);
    drawAnswerField(nameAnswerRow, answerColumn, nameLength, v.studentName, Entry::finished);
    rt::setCursor(classQuestionRow, questionColumn);
    rt::print("What is your class?");
    frameAnswer(classAnswerRow, answerColumn, classLength);
    v.studentKey = readAnswer(classAnswerRow, answerColumn, classLength);
    drawAnswerField(classAnswerRow, answerColumn, classLength, v.studentKey, Entry::finished);
    // "ann" of "room 4" today is the Ann of Room 4 of yesterday: the lessons look the
    // record up by the stored spelling, letter case and all.
    const lesson::FoundRecord stored =
        lesson::lookUpRecord(v.studentKey, v.studentName, lesson::KeyCase::ignored, lesson::scoresWaitNotice());
    if (stored.number > 0) {
        v.studentKey = stored.key1;
        v.studentName = stored.key2;
    }
    // The list that follows shows this reading: sign-in waits for a busy file once.
    signInRecord = stored;
}

// start hands over with its opening screen up, before any student is known and before
// the menu has ever filled its pictures (it fills them before every hand-over it makes).
bool handedOverByStart() {
    const rt::HandOverValues& v = rt::shared();
    return v.studentName.empty() && v.guidePicture.word(0) == 0 && v.cornerPicture.word(0) != 0;
}

// The opening screen stays up for a while; a key ends it sooner. Enter, Space and Esc
// only end it; a letter or digit typed at once is the first of the name.
void keepOpeningScreen() {
    const rt::KeyText key = rt::waitKeyFor(2);
    if (key.size() == 1 && key[0] > ' ' && key[0] <= '~') rt::putKeyBack(key);
}

// ---- the choices -----------------------------------------------------------------------

static_assert(choicesFit(package::programs), "the menu's screen holds no more programs: make its list smaller");

// The programs of the menu's list, in the order of their digits.
std::vector<const rt::Program*> listedPrograms() {
    std::vector<const rt::Program*> listed;
    for (const rt::Program& p : rt::programs())
        if (p.menuPlace > 0) listed.push_back(&p);
    return listed;
}

// How the student stands in one scored mode, in words for a child and a teacher.
std::string standingWords(const lesson::Results& results, int recordPlace, const rt::ScoredMode& mode) {
    const int problems = results.at(recordPlace, mode.mode, 1);
    const int right = results.at(recordPlace, mode.mode, 2);
    const lesson::Standing standing = lesson::standing(problems, right);
    if (standing == lesson::Standing::notTriedYet) return "not tried yet";
    const std::string score = std::to_string(right) + " of " + std::to_string(problems);
    return (standing == lesson::Standing::doneWell ? "done well, " : "practised, ") + score;
}

void drawChoicesScreen() {
    const rt::HandOverValues& v = rt::shared();
    rt::clearScreen();
    rt::drawImage(5, 0, v.cornerPicture, rt::actionXor);
    rt::drawImage(256, 2, v.guidePicture, rt::actionXor);
    lesson::state().messageRow = 3;
    lesson::printCentred("Hello, " + v.studentName + "!");
    paintPaper(3, 9, 33, rt::magenta);  // between the corner and the guide
    lesson::state().messageRow = 5;
    lesson::printCentred("Choose a program:");
    const ChoiceLayout layout = choiceLayout(rt::programs());
    rt::drawLine(4, 8 * layout.firstRow - 12, 315, 8 * (layout.promptRow - 1) - 5, rt::cyan, rt::LineShape::box);
}

// A folder on a share whose locks stay on this machine keeps one child's results, but
// children of other machines writing at once lose each other's: said once a run.
void sayOnceIfLocksStayHere() {
    static bool told = false;
    if (told || !rt::platform().locksStayOnThisMachine(".")) return;
    told = true;
    rt::showNotice("This folder is not safe for a class:", rt::textRows - 1);
    rt::showNotice("its locks do not reach other machines.");
}

// Lists the choices with the student's standing beside each scored mode. Returns the
// student's record number, 0 when the student has none yet.
int listChoices() {
    const rt::HandOverValues& v = rt::shared();
    lesson::FoundRecord record =
        signInRecord
            ? *signInRecord
            : lesson::lookUpRecord(v.studentKey, v.studentName, lesson::KeyCase::exact, lesson::scoresWaitNotice());
    signInRecord.reset();
    if (record.readable) lesson::addClassStanding(v.studentKey, v.studentName, record.results);
    const ChoiceLayout layout = choiceLayout(rt::programs());
    int row = layout.firstRow;
    int digit = 1;
    auto printChoice = [&](const char* title) {
        rt::setCursor(row, digitColumn);
        rt::print(std::to_string(digit));
        paintPaper(row, digitColumn, digitColumn, rt::magenta);
        rt::setCursor(row, titleColumn);
        rt::print(title);
        ++row;
        ++digit;
    };
    for (const rt::Program* program : listedPrograms()) {
        printChoice(program->title);
        for (const rt::ScoredMode& mode : program->scoredModes) {
            if (mode.mode == 0) continue;
            rt::setCursor(row, modeColumn);
            rt::print(mode.label);
            rt::setCursor(row, standingColumn);
            rt::print(record.readable ? standingWords(record.results, program->recordPlace, mode) : "unknown");
            ++row;
        }
    }
    row += layout.gapRows;  // between the programs and the rest
    printChoice("Someone else plays");
    printChoice("Exit");
    if (record.busy) rt::showNotice("The scores file is busy.");
    else if (!record.readable) rt::showNotice("The scores could not be read.");
    else sayOnceIfLocksStayHere();
    return record.number;
}

void startProgram(const rt::Program& program) {
    rt::setCursor(choiceLayout(rt::programs()).loadingRow, digitColumn);
    rt::print("Loading ", program.title, "...");
    rt::setCursor(1, 1);
    rt::handOver(program.name);
}

}  // namespace

void buildMenuPictures() {
    rt::HandOverValues& v = rt::shared();
    rt::DataReader data(builtin::menu);
    rt::buildPicture(v.guidePicture, catalogue::picture("guidePicture"), data);
    rt::buildPicture(v.donePicture, catalogue::picture("donePicture"), data);
}

void runMenu() {
    // The menu's choice key and messages are the routines' plain form.
    lesson::beginProgram({});
    if (handedOverByStart()) keepOpeningScreen();
    // Built once a run: nothing changes them before the run's one hand-over.
    buildMenuPictures();
    rt::HandOverValues& v = rt::shared();
    if (v.studentName.empty()) askStudent();
    for (;;) {
        drawChoicesScreen();
        v.recordNumber = int16_t(listChoices());
        rt::setCursor(choiceLayout(rt::programs()).promptRow, digitColumn);
        const std::vector<const rt::Program*> listed = listedPrograms();
        const int someoneElseChoice = int(listed.size()) + 1, exitChoice = int(listed.size()) + 2;
        rt::print("Your choice? (1-", std::to_string(exitChoice), ") ");
        rt::KeyText key = lesson::readChoiceKey(exitChoice);
        rt::print(key);
        const int picked = lesson::state().digitValue;
        if (picked == exitChoice) rt::endProgram(0);
        if (picked == someoneElseChoice) {
            v.studentName.clear();
            v.studentKey.clear();
            askStudent();
            continue;
        }
        startProgram(*listed[std::size_t(picked - 1)]);
    }
}

}  // namespace menu
