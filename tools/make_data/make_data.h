// The generator of the bundled data set: everything the simulator reads at
// start-up and during its tests, written from the readable sources in this
// folder (glyph art, the glyph table, the town's services) and from code
// (scan orders, colour map, test pictures).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace make_data {

namespace fs = std::filesystem;

// Any problem with the sources stops the generator with a message.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kGlyphCount = 71;      // glyphs 0..70
constexpr int kTranslated = 37;      // glyphs 1..37 differ between the alphabets

// ---------------------------------------------------------------- alphabets
// One glyph of the table: the character it draws, in UTF-8 for the sources,
// and its byte in the sign, file and screen alphabets (code page 437).
struct GlyphDef {
    int glyph;
    std::string_view utf8;
    unsigned char sign;
    unsigned char file;
    unsigned char screen;
};
const std::vector<GlyphDef>& glyph_table();       // glyphs 1..70 in order

std::string sign_alphabet();     // 71 bytes, position g+1 draws glyph g
std::string file_alphabet();     // 38 bytes
std::string screen_alphabet();   // 38 bytes

// UTF-8 source text to the bytes a data file holds. Throws on a character that
// has no place in the files.
std::string to_file_bytes(std::string_view utf8);
// The two translations and the glyph lookup, done the way the simulator does.
std::string file_to_sign(std::string_view file_text);
std::string sign_to_screen(std::string_view sign_text);
int glyph_of(unsigned char sign_byte);   // 0 when the sign alphabet lacks it
// Stops with a message when the alphabets would translate a byte further
// than its own position or hold a byte twice.
void check_alphabets();
// Glyph numbers of a UTF-8 text as the signs would draw it; throws when a
// character would fall back to glyph 0.
std::vector<int> glyphs_of_text(std::string_view utf8);

// --------------------------------------------------------------------- art
struct Font {
    std::string name;
    int rows = 0;
    int columns = 0;
    std::array<std::vector<std::string>, kGlyphCount> art;   // rows of '#' and '.'
    int width(int glyph) const { return static_cast<int>(art[glyph].front().size()); }
    bool lit(int glyph, int column, int row) const {
        const std::string& r = art[glyph][static_cast<std::size_t>(row)];
        return column < static_cast<int>(r.size()) && r[static_cast<std::size_t>(column)] == '#';
    }
};
// Reads fonts/<name>.txt. Cell fonts (route-number fonts) need rows exactly
// `columns` wide; text fonts need rows of one width from 1 to `columns`.
Font load_font(const fs::path& sources, std::string_view name, int rows, int columns, bool cell);

// ------------------------------------------------------------------ output
// Collects the files of the data set by relative path ("fontok/abc.lpx").
class DataSet {
public:
    void add(std::string path, std::string bytes);
    const std::map<std::string, std::string>& files() const { return files_; }
    void write_to(const fs::path& folder) const;

private:
    std::map<std::string, std::string> files_;
};

// Text field as a data file holds it: quoted when it holds a comma or has
// blanks at either end, or is a quote-free text that would otherwise lose
// something. Throws for texts that cannot be written (a double quote inside).
std::string text_field(std::string_view bytes);
// A line of numbers: "1,0,1\n".
std::string number_line(const std::vector<int>& values);

// A picture of dots, (column, row), 0 dark / 1 lit.
struct Picture {
    int columns;
    int rows;
    std::vector<int> dots;
    Picture(int c, int r) : columns(c), rows(r), dots(static_cast<std::size_t>(c * r), 0) {}
    void set(int c, int r, int v = 1) {
        if (c >= 0 && c < columns && r >= 0 && r < rows) dots[static_cast<std::size_t>(r * columns + c)] = v;
    }
    int get(int c, int r) const { return dots[static_cast<std::size_t>(r * columns + c)]; }
    std::string file_bytes() const;   // one row per line
};

// ------------------------------------------------------------------- parts
struct Fonts {
    Font f4x7, f5x7, f7x7, f7x9, f7x12, num2, num3, num4;
    const Font& text(int index) const;   // text font index 0..4
};
Fonts load_fonts(const fs::path& sources);
void add_fonts(DataSet& out, const Fonts& fonts);
void add_tables(DataSet& out);                   // scan orders, colour map, config
void add_town(DataSet& out, const fs::path& sources, const Fonts& fonts);
void add_test_pictures(DataSet& out, const Fonts& fonts);

// Width of a text (glyph widths plus one gap between glyphs) in a text font.
int text_width(const Font& font, const std::vector<int>& glyphs);
// Draws glyphs at (x, y) onto a picture, one dark column between glyphs.
void draw_text(Picture& pic, const Font& font, const std::vector<int>& glyphs, int x, int y);

}  // namespace make_data
