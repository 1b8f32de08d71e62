/*
 * Sizes each glyph font table from its FONT_SHAPES row, creates the one sign model, and fills
 * single dot boxes on the screen.
 */
#include "sign/model.h"

#include <algorithm>
#include <new>

#include "platform/platform.h"

namespace signsim {

CellTable3 glyph_font_table(CellTable3 SignModel::*font) {
    // Every font table of the model has its row.
    const auto shape = std::ranges::find(FONT_SHAPES, font, &FontShape::table);
    return CellTable3{{GLYPH_COUNT, shape->columns, shape->rows}};
}

std::unique_ptr<SignModel> create_sign_model(Platform& platform) {
    try {
        return std::make_unique<SignModel>();
    } catch (const std::bad_alloc&) {
        // No return follows this call, because the out-of-memory report ends the process.
        report_out_of_memory(platform);
    }
}

void fill_dot_box(Platform& platform, long x, long y, long colour) {
    // The corners are inclusive, so with DOT_BOX_SIZE 4 the box covers x to x + 3.
    platform.fill_box(x, y, x + DOT_BOX_SIZE - 1, y + DOT_BOX_SIZE - 1, colour);
}

}  // namespace signsim
