// The launcher's message screen: why the package cannot start, or why the class report
// could not be made, in the package's own window, until a key is pressed.
//
//   notice STATUS HEADING [PARAGRAPH...]
//
// ends with STATUS once a key is pressed, as the launcher that execs it would have ended.
// Paragraphs are wrapped to the screen; a line break inside one starts a new line. A
// word too long for three lines (a folder's name) keeps its end, where the folder's own
// name is, and loses its start to "...".
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/platform/sdl/window_main.h"
#include "runtime/runtime.h"

namespace {

constexpr std::size_t width = 38;  // columns 2 to 39
constexpr int firstRow = 4, lastRow = 22, promptRow = 24;

std::vector<std::string> paragraphs;
int status = 1;

// Breaks a long word after a "/" where one fits, so that a folder's name splits between
// its folders.
void addWord(std::vector<std::string>& lines, std::string word) {
    if (word.size() > 3 * width) word = "..." + word.substr(word.size() - (3 * width - 3));
    while (!word.empty()) {
        std::string& line = lines.back();
        std::size_t room = line.empty() ? width : line.size() + 1 < width ? width - line.size() - 1 : 0;
        if (word.size() <= room) {
            line += (line.empty() ? "" : " ") + word;
            return;
        }
        if (!line.empty() && (word.size() <= width || room < width / 4)) {
            lines.emplace_back();
            continue;
        }
        std::size_t slash = word.rfind('/', room - 1);
        std::size_t cut = slash == std::string::npos || slash == 0 ? room : slash + 1;
        line += (line.empty() ? "" : " ") + word.substr(0, cut);
        word.erase(0, cut);
        lines.emplace_back();
    }
}

std::vector<std::string> wrapped(const std::string& paragraph) {
    std::vector<std::string> lines;
    std::istringstream rows(paragraph);
    for (std::string row; std::getline(rows, row);) {
        lines.emplace_back();
        std::istringstream words(row);
        for (std::string word; words >> word;) addWord(lines, word);
        if (lines.back().empty()) lines.pop_back();
    }
    return lines;
}

void showNoticeScreen() {
    rt::clearScreen();
    if (paragraphs.empty()) rt::endProgram(2);
    rt::setCursor(2, 2);
    rt::print(paragraphs[0].substr(0, width));
    int row = firstRow;
    for (std::size_t p = 1; p < paragraphs.size(); ++p) {
        for (const std::string& line : wrapped(paragraphs[p])) {
            if (row > lastRow) break;
            rt::setCursor(row++, 2);
            rt::print(line);
        }
        ++row;
    }
    rt::setCursor(promptRow, 2);
    rt::print("Press a key.");
    while (rt::waitKeyFor(3600).empty()) {}
    rt::endProgram(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) status = std::atoi(argv[1]);
    for (int i = 2; i < argc; ++i) paragraphs.emplace_back(argv[i]);
    rt::runProgramsInWindow("notice", {{"notice", showNoticeScreen}});
}
