// The menu as the catalogue lists it: it starts the others and is none of its own choices.
#pragma once

#include "runtime/program.h"

namespace menu {

inline constexpr rt::Program description{.name = "menu"};

}  // namespace menu
