// The order in which the sign drawings visit the dots of a sign, and where each
// dot's box lies on the page.
#pragma once

#include "sign/model.h"
#include "sign/numeric.h"

namespace signsim {

// Calls visit(column, row, box_x, box_y) for every dot of the exterior sign
// with `modules` destination modules, (box_x, box_y) being the top-left corner
// of the dot's box. The positions run over the offset x from the sign's left
// edge and the screen y, in steps of one dot pitch. Row order: rows top to
// bottom, each row first its destination area (columns 32 to 31 + 16 ×
// modules) and then its route-number field (columns 0 to 31), left to right.
// Column order: the destination area column by column, then the route-number
// field, each column top to bottom.
template <typename Visit>
void visit_exterior_dots(double modules, bool row_order, Visit&& visit) {
    const double left = EXTERIOR_LEFT_BASE - EXTERIOR_LEFT_PER_MODULE * modules;
    const double last_y = EXTERIOR_TOP + DOT_PITCH * (EXTERIOR_ROWS - 1);
    const double first_destination_x = DOT_PITCH * ROUTE_NUMBER_COLUMNS;
    const double last_destination_x = DOT_PITCH * MODULE_COLUMNS * modules + first_destination_x - DOT_PITCH;
    const double last_route_number_x = first_destination_x - DOT_PITCH;
    auto dot = [&](float x, float y) {
        visit(x / DOT_PITCH, (y - EXTERIOR_TOP) / DOT_PITCH, static_cast<long>(round_half_even(x + left)),
              static_cast<long>(round_half_even(y)));
    };
    if (row_order) {
        for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) {
            for (float x = static_cast<float>(first_destination_x); x <= last_destination_x; x += DOT_PITCH) dot(x, y);
            for (float x = 0; x <= last_route_number_x; x += DOT_PITCH) dot(x, y);
        }
    } else {
        for (float x = static_cast<float>(first_destination_x); x <= last_destination_x; x += DOT_PITCH) {
            for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) dot(x, y);
        }
        for (float x = 0; x <= last_route_number_x; x += DOT_PITCH) {
            for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) dot(x, y);
        }
    }
}

// Calls visit(column, row, box_x, box_y) for every dot of the interior sign:
// row order rows top to bottom, each left to right; column order columns left
// to right, each top to bottom.
template <typename Visit>
void visit_interior_dots(bool row_order, Visit&& visit) {
    const double last_x = INTERIOR_LEFT + DOT_PITCH * (INTERIOR_COLUMNS - 1);
    const double last_y = INTERIOR_TOP + DOT_PITCH * (INTERIOR_ROWS - 1);
    auto dot = [&](float x, float y) {
        visit((x - INTERIOR_LEFT) / DOT_PITCH, (y - INTERIOR_TOP) / DOT_PITCH,
              static_cast<long>(round_half_even(x)), static_cast<long>(round_half_even(y)));
    };
    if (row_order) {
        for (float y = INTERIOR_TOP; y <= last_y; y += DOT_PITCH) {
            for (float x = INTERIOR_LEFT; x <= last_x; x += DOT_PITCH) dot(x, y);
        }
    } else {
        for (float x = INTERIOR_LEFT; x <= last_x; x += DOT_PITCH) {
            for (float y = INTERIOR_TOP; y <= last_y; y += DOT_PITCH) dot(x, y);
        }
    }
}

}  // namespace signsim
