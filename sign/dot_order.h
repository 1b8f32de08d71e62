// The orders in which the sign drawings visit the dots of a sign, and where
// each dot's box lies on the page.
#pragma once

#include "sign/model.h"
#include "sign/numeric.h"

namespace signsim {

enum class DotOrder {
    // Rows top to bottom; each exterior row its destination area (columns 32
    // to 31 + 16 × modules) first, then its route-number field (columns 0 to
    // 31), each left to right.
    ROWS,
    // Columns, each top to bottom: on the exterior sign the destination area
    // first, then the route-number field, each left to right.
    COLUMNS,
    // Rows top to bottom, each in one run from column 0 to the last (the
    // blank drawing at start-up). On the interior sign the same as ROWS.
    WHOLE_ROWS,
};

// Calls visit(column, row, box_x, box_y) for every dot of the exterior sign
// with `modules` destination modules, in `order`, (box_x, box_y) being the
// top-left corner of the dot's box. The positions run over the offset x from
// the sign's left edge and the screen y, in steps of one dot pitch.
template <typename Visit>
void visit_exterior_dots(long modules, DotOrder order, Visit&& visit) {
    const auto left = static_cast<double>(exterior_left(modules));
    const auto last_y = static_cast<double>(exterior_dot_y(EXTERIOR_ROWS - 1));
    const auto last_x = static_cast<double>(exterior_last_offset(modules));
    const double first_destination_x = DOT_PITCH * ROUTE_NUMBER_COLUMNS;
    const double last_route_number_x = first_destination_x - DOT_PITCH;
    auto dot = [&](float x, float y) {
        const CellIndexes cell = exterior_cell_at(x, y);
        visit(cell.column, cell.row, static_cast<long>(round_half_even(x + left)),
              static_cast<long>(round_half_even(y)));
    };
    // Along row y, the offsets from `first_x` to `last`; or each of those
    // offsets with its column top to bottom.
    auto row_run = [&](double first_x, double last, float y) {
        for (float x = static_cast<float>(first_x); x <= last; x += DOT_PITCH) dot(x, y);
    };
    auto column_run = [&](double first_x, double last) {
        for (float x = static_cast<float>(first_x); x <= last; x += DOT_PITCH) {
            for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) dot(x, y);
        }
    };
    switch (order) {
        case DotOrder::ROWS:
            for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) {
                row_run(first_destination_x, last_x, y);
                row_run(0, last_route_number_x, y);
            }
            break;
        case DotOrder::COLUMNS:
            column_run(first_destination_x, last_x);
            column_run(0, last_route_number_x);
            break;
        case DotOrder::WHOLE_ROWS:
            for (float y = EXTERIOR_TOP; y <= last_y; y += DOT_PITCH) row_run(0, last_x, y);
            break;
    }
}

// Calls visit(column, row, box_x, box_y) for every dot of the interior sign:
// by rows (ROWS and WHOLE_ROWS) rows top to bottom, each left to right; by
// columns columns left to right, each top to bottom.
template <typename Visit>
void visit_interior_dots(DotOrder order, Visit&& visit) {
    const auto last_x = static_cast<double>(interior_dot_x(INTERIOR_COLUMNS - 1));
    const auto last_y = static_cast<double>(interior_dot_y(INTERIOR_ROWS - 1));
    auto dot = [&](float x, float y) {
        const CellIndexes cell = interior_cell_at(x, y);
        visit(cell.column, cell.row, static_cast<long>(round_half_even(x)), static_cast<long>(round_half_even(y)));
    };
    if (order == DotOrder::COLUMNS) {
        for (float x = INTERIOR_LEFT; x <= last_x; x += DOT_PITCH) {
            for (float y = INTERIOR_TOP; y <= last_y; y += DOT_PITCH) dot(x, y);
        }
    } else {
        for (float y = INTERIOR_TOP; y <= last_y; y += DOT_PITCH) {
            for (float x = INTERIOR_LEFT; x <= last_x; x += DOT_PITCH) dot(x, y);
        }
    }
}

}  // namespace signsim
