// The child's own practice as the catalogue lists it: after the package's other programs
// in the menu, in the record's fourth place.
#pragma once

#include "runtime/program.h"

namespace myfacts {

inline constexpr rt::Program description{
    .name = "myfacts",
    .title = "My Facts",
    .menuPlace = 6,
    .recordPlace = 4,
    .scoredModes = {{{1, "Practice"}}},
    .chart = {0.55, 0.20, 0.60, {1, 2}, rt::Marker::diamond},
    .galleryKeys = "1",
};

}  // namespace myfacts
