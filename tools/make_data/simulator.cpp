// The simulator's rules over this data set's alphabets and fonts: a sign
// model filled from the sources, and the simulator's own translation, glyph
// lookup, measure and route-number renderer working on it.
#include "sign/alphabet.h"
#include "sign/glyphs.h"
#include "sign/route_number.h"

#include "make_data.h"

namespace make_data {

using namespace signsim;

Simulator::Simulator(const Fonts& fonts)
    : model_(create_sign_model(host_.platform())), sys_(host_.platform(), *model_) {
    SignModel& m = *model_;
    const std::array<std::string, 4> alphabets = alphabet_texts();
    for (std::size_t k = 0; k < alphabets.size(); ++k) m.alphabet_strings.at({std::int64_t(k)}) = alphabets[k];
    for (int f = 0; f < TEXT_FONT_COUNT; ++f) {
        for (int g = 0; g < GLYPH_COUNT; ++g) m.glyph_widths.at({f, g}) = static_cast<std::int16_t>(fonts[f].width(g));
    }
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const Font& font = fonts[f];
        CellTable3& table = m.*FONT_SHAPES[f].table;
        for (int g = 0; g < GLYPH_COUNT; ++g) {
            for (int r = 0; r < font.rows; ++r) {
                for (int c = 0; c < font.columns; ++c) table.at({g, c, r}) = font.lit(g, c, r) ? 1 : 0;
            }
        }
    }
    const Picture frame = express_frame();
    for (int r = 0; r < frame.rows; ++r) {
        for (int c = 0; c < frame.columns; ++c)
            m.express_frame_pattern.at({c, r}) = static_cast<std::int16_t>(frame.get(c, r));
    }
}

std::string Simulator::to_sign(std::string_view file_text) {
    return translate_to_sign_alphabet(sys_, std::string(file_text));
}

std::string Simulator::to_screen(std::string_view sign_text) {
    return translate_to_screen_alphabet(sys_, std::string(sign_text));
}

int Simulator::glyph_of(unsigned char sign_byte) { return lookup_glyph_number(sys_, static_cast<char>(sign_byte)); }

Glyphs Simulator::glyphs_of_text(std::string_view utf8) {
    Glyphs glyphs = lookup_glyph_numbers(sys_, to_sign(to_file_bytes(utf8)));
    for (std::int16_t g : glyphs)
        if (g == 0) throw SourceError("\"" + std::string(utf8) + "\" holds a character the signs cannot show");
    return glyphs;
}

int Simulator::text_width(int font, std::span<const std::int16_t> glyphs) {
    return static_cast<int>(measure_text_width(sys_, font, glyphs));
}

void Simulator::draw_route_number(Picture& picture, std::string_view utf8_number) {
    glyphs_of_text(utf8_number);   // every character shows
    std::string number = to_sign(to_file_bytes(utf8_number));
    render_route_number(sys_, number);
    expect_no_dialog();
    for (int r = 0; r < EXTERIOR_ROWS; ++r) {
        for (int c = 0; c < ROUTE_NUMBER_COLUMNS; ++c)
            if (model_->exterior_frame.at({c, r}) != 0) picture.set(c, r);
    }
}

void Simulator::expect_no_dialog() {
    if (host_.dialogs.empty()) return;
    const DialogRecord& d = host_.dialogs.front();
    throw SourceError("the simulator reports " + d.caption + ": " + d.text);
}

}  // namespace make_data
