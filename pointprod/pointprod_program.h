// The decimal multiplication tutor as the catalogue lists it: its one scored option is
// mode 1 of its place.
#pragma once

#include "runtime/program.h"

namespace pointprod {

inline constexpr rt::Program description{
    .name = "pointprod",
    .title = "Multiplying Decimals",
    .menuPlace = 3,
    .recordPlace = 3,
    .scoredModes = {{{1, "Answers only"}}},
    .chart = {0.10, 0.55, 0.25, {2, 3}, rt::Marker::triangle},
    .galleryKeys = "11",
};

}  // namespace pointprod
