// Scan orders of the test playback, the exterior colour map and the
// configuration.
#include <utility>

#include "make_data.h"

namespace make_data {

namespace {

using Order = std::vector<std::pair<int, int>>;   // (column, row) per step

Order rows_first(int columns, int rows) {
    Order o;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) o.emplace_back(c, r);
    return o;
}

Order columns_first(int columns, int rows) {
    Order o;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) o.emplace_back(c, r);
    return o;
}

// Clockwise from the top-left corner, ring by ring towards the middle.
Order spiral(int columns, int rows) {
    Order o;
    int left = 0, top = 0, right = columns - 1, bottom = rows - 1;
    while (left <= right && top <= bottom) {
        for (int c = left; c <= right; ++c) o.emplace_back(c, top);
        for (int r = top + 1; r <= bottom; ++r) o.emplace_back(right, r);
        if (top < bottom)
            for (int c = right - 1; c >= left; --c) o.emplace_back(c, bottom);
        if (left < right)
            for (int r = bottom - 1; r > top; --r) o.emplace_back(left, r);
        ++left, ++top, --right, --bottom;
    }
    return o;
}

// Six blocks: x and y of order 0, of order 1, of order 2; each block spread
// over lines of `per_line` numbers.
std::string scan_file(int columns, int rows, int x0, int y0) {
    const Order orders[3] = {rows_first(columns, rows), columns_first(columns, rows), spiral(columns, rows)};
    std::string out;
    for (const Order& order : orders) {
        if (static_cast<int>(order.size()) != columns * rows) throw SourceError("scan order misses dots");
        std::vector<int> seen(order.size(), 0);
        for (auto [c, r] : order)
            if (seen[static_cast<std::size_t>(r * columns + c)]++ != 0) throw SourceError("scan order visits a dot twice");
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<int> line;
            for (auto [c, r] : order) {
                line.push_back(axis == 0 ? x0 + signsim::DOT_PITCH * c : y0 + signsim::DOT_PITCH * r);
                if (static_cast<int>(line.size()) == columns) {
                    out += number_line(line);
                    line.clear();
                }
            }
        }
    }
    return out;
}

}  // namespace

void add_tables(DataSet& out) {
    using namespace signsim;
    // Exterior x is the offset from the sign's left edge; interior x and all y
    // are screen coordinates.
    out.add("koordk.lpx", scan_file(EXTERIOR_MAX_COLUMNS, EXTERIOR_ROWS, 0, EXTERIOR_TOP));
    out.add("koordb.lpx", scan_file(INTERIOR_COLUMNS, INTERIOR_ROWS, INTERIOR_LEFT, INTERIOR_TOP));
    // Colour map: the route-number field (columns 0-31) in the second lit
    // colour, the destination area in the lit colour.
    std::string colours;
    for (int r = 0; r < EXTERIOR_ROWS; ++r) {
        std::vector<int> row;
        for (int c = 0; c < EXTERIOR_MAX_COLUMNS; ++c) row.push_back(c < ROUTE_NUMBER_COLUMNS ? 1 : 0);
        colours += number_line(row);
    }
    out.add("szin.lpx", colours);
    // Stuck-dark and stuck-lit dots per mille; then lit colour (yellow),
    // second lit colour (light red), unlit colour (dark grey), page seconds,
    // wipe order (1: row by row), destination modules, programme name.
    out.add("config.lpx", "2,1\n14,12,8,3,1,6\nmenetrend\n");
}

}  // namespace make_data
