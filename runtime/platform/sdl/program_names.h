// Which programs a hand-over in the window may start: the package's own, by name.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// No block of the package comes near this; anything larger is not ours.
constexpr std::size_t maxHandOverBytes = std::size_t(1) << 20;

// The package's own program for `name`, matched without regard to case ("Menu" gives
// "menu"), or "" when the name is not one of them.
std::string packageProgramName(const std::string& name);

}  // namespace rt
