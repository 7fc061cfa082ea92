// The tests' own lesson as the tests' catalogue lists it: in the menu and record places of
// the package's last program, which it stands in for.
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
