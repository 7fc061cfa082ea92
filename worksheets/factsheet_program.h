// The facts worksheet printer as the catalogue lists it.
#pragma once

#include "runtime/program.h"

namespace factsheet {

inline constexpr rt::Program description{
    .name = "factsheet", .title = "Facts Worksheets", .menuPlace = 4, .galleryKeys = " "};

}  // namespace factsheet
