// The tests' own lesson as the catalogue lists it: after the package's programs in the
// menu, in the record's free fourth place.
#pragma once

#include "runtime/program.h"

namespace halves {

inline constexpr rt::Program description{
    .name = "halves",
    .title = "Halving",
    .menuPlace = 6,
    .recordPlace = 4,
    .scoredModes = {{{1, "Halves"}}},
    .chart = {0.55, 0.20, 0.60, {1, 2}, rt::Marker::diamond},
    .galleryKeys = "1",
};

}  // namespace halves
