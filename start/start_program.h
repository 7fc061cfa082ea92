// The launcher as the catalogue lists it: started first, never from the menu.
#pragma once

#include "runtime/program.h"

namespace start {

inline constexpr rt::Program description{.name = "start", .galleryKeys = nullptr};

}  // namespace start
