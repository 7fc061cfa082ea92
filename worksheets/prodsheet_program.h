// The long multiplication worksheet printer as the catalogue lists it.
#pragma once

#include "runtime/program.h"

namespace prodsheet {

inline constexpr rt::Program description{
    .name = "prodsheet", .title = "Multiplication Worksheets", .menuPlace = 5, .galleryKeys = " 326"};

}  // namespace prodsheet
