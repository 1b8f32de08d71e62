// Glyph art: reading fonts/<name>.txt and writing the font, width and
// express-frame files.
#include <fstream>
#include <sstream>

#include "make_data.h"

namespace make_data {

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool is_art_row(std::string_view line) {
    return !line.empty() && line.find_first_not_of("#.") == std::string_view::npos;
}

// The label of a glyph in the art files, as the glyph table names it.
std::string label_of(int glyph) {
    if (glyph == 0) return "unknown";
    if (glyph == 10) return "express-left";
    if (glyph == 36) return "express-right";
    if (glyph == 52) return "space";
    return std::string(glyph_table()[static_cast<std::size_t>(glyph) - 1].utf8);
}

}  // namespace

Font load_font(const fs::path& sources, std::string_view name, int rows, int columns, bool cell) {
    Font font;
    font.name = std::string(name);
    font.rows = rows;
    font.columns = columns;
    const fs::path path = sources / "fonts" / (font.name + ".txt");
    std::istringstream in(read_text(path));
    std::string line;
    int current = -1;
    int line_number = 0;
    auto fail = [&](const std::string& what) {
        throw SourceError(path.string() + ":" + std::to_string(line_number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++line_number;
        if (line.rfind("glyph ", 0) == 0) {
            std::istringstream head(line.substr(6));
            std::string label;
            head >> current >> label;
            if (!head || current < 0 || current >= kGlyphCount) fail("glyph number out of range");
            if (!font.art[static_cast<std::size_t>(current)].empty()) fail("glyph given twice");
            if (label != label_of(current)) fail("glyph " + std::to_string(current) + " should be " + label_of(current));
            continue;
        }
        if (!is_art_row(line)) continue;   // comments and blank lines
        if (current < 0) fail("art before the first glyph line");
        auto& art = font.art[static_cast<std::size_t>(current)];
        if (static_cast<int>(art.size()) == rows) fail("too many rows");
        if (!art.empty() && line.size() != art.front().size()) fail("rows of different widths");
        const int width = static_cast<int>(line.size());
        if (cell ? width != columns : width > columns) fail("row width " + std::to_string(width));
        art.push_back(line);
    }
    for (int g = 0; g < kGlyphCount; ++g)
        if (static_cast<int>(font.art[static_cast<std::size_t>(g)].size()) != rows)
            throw SourceError(path.string() + ": glyph " + std::to_string(g) + " is missing or short");
    return font;
}

const Font& Fonts::text(int index) const {
    switch (index) {
        case 0: return f4x7;
        case 1: return f5x7;
        case 2: return f7x7;
        case 3: return f7x9;
        default: return f7x12;
    }
}

Fonts load_fonts(const fs::path& sources) {
    Fonts f;
    f.f4x7 = load_font(sources, "4x7", 7, 6, false);
    f.f5x7 = load_font(sources, "5x7", 7, 6, false);
    f.f7x7 = load_font(sources, "7x7", 7, 8, false);
    f.f7x9 = load_font(sources, "7x9", 12, 8, false);
    f.f7x12 = load_font(sources, "7x12", 14, 8, false);
    f.num2 = load_font(sources, "szam2", 12, 14, true);
    f.num3 = load_font(sources, "szam3", 12, 9, true);
    f.num4 = load_font(sources, "szam4", 12, 7, true);
    // A smaller font never has a wider glyph: the destination renderer moves a
    // line to the smaller font of its neighbour without measuring it again.
    for (int g = 0; g < kGlyphCount; ++g)
        for (int i = 1; i < 5; ++i)
            if (f.text(i - 1).width(g) > f.text(i).width(g))
                throw SourceError("glyph " + std::to_string(g) + " is wider in " + f.text(i - 1).name +
                                  " than in " + f.text(i).name);
    // The interior sign draws the express mark and the clock colon from fixed
    // columns of the bold font.
    if (f.f7x7.width(10) != 7 || f.f7x7.width(36) != 6) throw SourceError("express mark must be 7 + 6 columns");
    if (f.f7x7.width(51) > 3) throw SourceError("the clock colon has 3 columns");
    return f;
}

namespace {

std::string font_file(const Font& font) {
    std::string out;
    for (int g = 0; g < kGlyphCount; ++g)
        for (int r = 0; r < font.rows; ++r) {
            std::vector<int> row;
            for (int c = 0; c < font.columns; ++c) row.push_back(font.lit(g, c, r) ? 1 : 0);
            out += number_line(row);
        }
    return out;
}

// The frame lit around the number of an express service: a one-dot border
// round the 32 x 16 field with rounded corners, one dark dot from the number.
std::string express_frame() {
    Picture frame(32, 16);
    for (int c = 1; c < 31; ++c) {
        frame.set(c, 0);
        frame.set(c, 15);
    }
    for (int r = 1; r < 15; ++r) {
        frame.set(0, r);
        frame.set(31, r);
    }
    return frame.file_bytes();
}

}  // namespace

void add_fonts(DataSet& out, const Fonts& fonts) {
    out.add("fontok/keret.lpx", express_frame());
    out.add("fontok/abc.lpx", text_field(sign_alphabet()) + "\n" + text_field(file_alphabet()) + "\n" +
                                  text_field(screen_alphabet()) + "\n" + text_field("tartalek") + "\n");
    std::string widths;
    for (int i = 0; i < 5; ++i) {
        std::vector<int> row;
        for (int g = 0; g < kGlyphCount; ++g) row.push_back(fonts.text(i).width(g));
        widths += number_line(row);
    }
    out.add("fontok/szeles.lpx", widths);
    out.add("fontok/4x7.lpx", font_file(fonts.f4x7));
    out.add("fontok/5x7.lpx", font_file(fonts.f5x7));
    out.add("fontok/7x7.lpx", font_file(fonts.f7x7));
    out.add("fontok/7x9.lpx", font_file(fonts.f7x9));
    out.add("fontok/7x12.lpx", font_file(fonts.f7x12));
    out.add("fontok/szam2.lpx", font_file(fonts.num2));
    out.add("fontok/szam3.lpx", font_file(fonts.num3));
    out.add("fontok/szam4.lpx", font_file(fonts.num4));
}

int text_width(const Font& font, const std::vector<int>& glyphs) {
    int w = -1;
    for (int g : glyphs) w += font.width(g) + 1;
    return w;
}

void draw_text(Picture& pic, const Font& font, const std::vector<int>& glyphs, int x, int y) {
    for (int g : glyphs) {
        for (int c = 0; c < font.width(g); ++c)
            for (int r = 0; r < font.rows; ++r)
                if (font.lit(g, c, r)) pic.set(x + c, y + r);
        x += font.width(g) + 1;
    }
}

}  // namespace make_data
