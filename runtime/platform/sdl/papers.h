// Where the package's papers go: printed worksheets, class reports and practice sheets.
#pragma once

#include <string>

namespace rt {

// Run from a source folder: printouts/ of the working directory. Installed (the launcher
// sets MULTIPLICATION_INSTALLED=1): Multiplication in the user's documents folder, where a
// teacher finds them, not a hidden folder.
std::string papersFolder();

// Where the exact character stream of each printed sheet (.prn) is kept: printouts/ of the
// data folder (the working directory), out of the way of what a teacher opens.
std::string printerStreamsFolder();

// The user's documents folder: what `xdg-user-dir DOCUMENTS` says, or ~/Documents when it
// names none (it answers with the home folder then); "" without a home folder.
std::string documentsFolder();

// A path as the user is told it: one in the home folder starts "~/".
std::string pathAsShown(const std::string& path);

}  // namespace rt
