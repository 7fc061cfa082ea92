// The menu's last two choices and its prompt as the catalogue in force makes them, for tests
// that go through the menu.
#pragma once

#include <string>

#include "menu/menu.h"
#include "runtime/program.h"

namespace testkit {

inline std::string exitKey() { return std::to_string(menu::choiceCount(rt::programs())); }
inline std::string someoneElseKey() { return std::to_string(menu::choiceCount(rt::programs()) - 1); }
inline std::string choicePrompt() { return "Your choice? (1-" + exitKey() + ")"; }

}  // namespace testkit
