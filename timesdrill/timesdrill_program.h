// The multiplication facts tutor as the catalogue lists it.
#pragma once

#include "runtime/program.h"

namespace timesdrill {

inline constexpr rt::Program description{
    .name = "timesdrill",
    .title = "Times Tables",
    .menuPlace = 1,
    .recordPlace = 1,
    .scoredModes = {{{1, "Do it yourself"}, {2, "Speed Drill"}}},
    .chart = {0.05, 0.32, 0.75, {}, rt::Marker::circle},
    .galleryKeys = "11",
};

}  // namespace timesdrill
