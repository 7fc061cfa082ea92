// The long multiplication tutor as the catalogue lists it.
#pragma once

#include "runtime/program.h"

namespace longprod {

inline constexpr rt::Program description{
    .name = "longprod",
    .title = "Long Multiplication",
    .menuPlace = 2,
    .recordPlace = 2,
    .scoredModes = {{{1, "Step-by-Step"}, {2, "Answers Only"}}},
    .chart = {0.85, 0.35, 0.05, {7, 4}, rt::Marker::square},
    .galleryKeys = "3211",
};

}  // namespace longprod
