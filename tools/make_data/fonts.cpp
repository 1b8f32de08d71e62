// Glyph art: reading fonts/<name>.txt and writing the font, width and
// express-frame files.
#include <fstream>
#include <sstream>

#include "make_data.h"
#include "sign/route_number.h"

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

// The art of one font: fonts/<name>.txt, for the font file "fontok\<name>.lpx".
// Cell fonts (route-number fonts) need rows exactly `columns` wide; text fonts
// need rows of one width from 1 to `columns`.
Font load_font(const fs::path& sources, const signsim::FontShape& shape, bool cell) {
    const std::string_view file = shape.file;
    const auto name_start = file.rfind('\\') + 1;
    Font font;
    font.name = std::string(file.substr(name_start, file.rfind('.') - name_start));
    font.rows = shape.rows;
    font.columns = shape.columns;
    const int rows = font.rows, columns = font.columns;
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
            if (!head || current < 0 || current >= signsim::GLYPH_COUNT) fail("glyph number out of range");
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
    for (int g = 0; g < signsim::GLYPH_COUNT; ++g)
        if (static_cast<int>(font.art[static_cast<std::size_t>(g)].size()) != rows)
            throw SourceError(path.string() + ": glyph " + std::to_string(g) + " is missing or short");
    return font;
}

}  // namespace

Fonts load_fonts(const fs::path& sources) {
    using namespace signsim;
    Fonts f;
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = load_font(sources, FONT_SHAPES[i], i >= TEXT_FONT_COUNT);
    // A smaller font never has a wider glyph: the destination renderer moves a
    // line to the smaller font of its neighbour without measuring it again.
    for (int g = 0; g < GLYPH_COUNT; ++g)
        for (std::size_t i = 1; i < TEXT_FONT_COUNT; ++i)
            if (f[i - 1].width(g) > f[i].width(g))
                throw SourceError("glyph " + std::to_string(g) + " is wider in " + f[i - 1].name + " than in " +
                                  f[i].name);
    // The interior sign draws the express mark and the clock colon from fixed
    // columns of the bold font.
    const Font& bold = f[FONT_7X7];
    if (bold.width(EXPRESS_SYMBOL_GLYPHS[0]) != EXPRESS_SYMBOL_COLUMNS[0] ||
        bold.width(EXPRESS_SYMBOL_GLYPHS[1]) != EXPRESS_SYMBOL_COLUMNS[1])
        throw SourceError("express mark must be 7 + 6 columns");
    if (bold.width(COLON_GLYPH) > COLON_COLUMNS) throw SourceError("the clock colon has 3 columns");
    return f;
}

namespace {

std::string font_file(const Font& font) {
    std::string out;
    for (int g = 0; g < signsim::GLYPH_COUNT; ++g)
        for (int r = 0; r < font.rows; ++r) {
            std::vector<int> row;
            for (int c = 0; c < font.columns; ++c) row.push_back(font.lit(g, c, r) ? 1 : 0);
            out += number_line(row);
        }
    return out;
}

}  // namespace

// A one-dot border round the route-number field with rounded corners, one
// dark dot from the number.
Picture express_frame() {
    Picture frame(signsim::ROUTE_NUMBER_COLUMNS, signsim::EXTERIOR_ROWS);
    const int right = frame.columns - 1, bottom = frame.rows - 1;
    for (int c = 1; c < right; ++c) {
        frame.set(c, 0);
        frame.set(c, bottom);
    }
    for (int r = 1; r < bottom; ++r) {
        frame.set(0, r);
        frame.set(right, r);
    }
    return frame;
}

void add_fonts(DataSet& out, const Fonts& fonts) {
    out.add("fontok/keret.lpx", express_frame().file_bytes());
    std::string alphabets;
    for (const std::string& text : alphabet_texts()) alphabets += text_field(text) + "\n";
    out.add("fontok/abc.lpx", alphabets);
    std::string widths;
    for (std::size_t i = 0; i < signsim::TEXT_FONT_COUNT; ++i) {
        std::vector<int> row;
        for (int g = 0; g < signsim::GLYPH_COUNT; ++g) row.push_back(fonts[i].width(g));
        widths += number_line(row);
    }
    out.add("fontok/szeles.lpx", widths);
    for (std::size_t i = 0; i < fonts.size(); ++i)
        out.add(data_path(signsim::FONT_SHAPES[i].file), font_file(fonts[i]));
}

void draw_text(Picture& pic, const Font& font, std::span<const std::int16_t> glyphs, int x, int y) {
    for (int g : glyphs) {
        for (int c = 0; c < font.width(g); ++c)
            for (int r = 0; r < font.rows; ++r)
                if (font.lit(g, c, r)) pic.set(x + c, y + r);
        x += font.width(g) + 1;
    }
}

}  // namespace make_data
