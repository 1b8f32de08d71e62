// The generator of the bundled data set: everything the simulator reads at
// start-up and during its tests, written from the readable sources in this
// folder (glyph art, the glyph table, the town's services) and from code
// (scan orders, colour map, test pictures). The shapes of the sign and its
// fonts are the simulator's own, and texts are translated, measured and laid
// out by the simulator's own rules (class Simulator).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sign/model.h"
#include "sign/system.h"
#include "tests/host/headless.h"

namespace make_data {

namespace fs = std::filesystem;

// Any problem with the sources stops the generator with a message.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Glyphs = std::vector<std::int16_t>;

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
// The four texts of the alphabet file: the sign, file and screen alphabets
// and the unused fourth.
std::array<std::string, 4> alphabet_texts();

// UTF-8 source text to the bytes a data file holds. Throws on a character that
// has no place in the files.
std::string to_file_bytes(std::string_view utf8);

// --------------------------------------------------------------------- art
struct Font {
    std::string name;   // of the art file, fonts/<name>.txt
    int rows = 0;
    int columns = 0;
    std::array<std::vector<std::string>, signsim::GLYPH_COUNT> art;   // rows of '#' and '.'
    int width(int glyph) const { return static_cast<int>(art[glyph].front().size()); }
    bool lit(int glyph, int column, int row) const {
        const std::string& r = art[glyph][static_cast<std::size_t>(row)];
        return column < static_cast<int>(r.size()) && r[static_cast<std::size_t>(column)] == '#';
    }
};
// The eight fonts, numbered as the simulator's FONT_SHAPES.
using Fonts = std::array<Font, signsim::GLYPH_FONT_COUNT>;
// Reads fonts/<name>.txt of every font. Route-number fonts need rows exactly
// as wide as the font's columns; text fonts need rows of one width from 1 to
// the font's columns.
Fonts load_fonts(const fs::path& sources);

// ------------------------------------------------------------------ output
// Collects the files of the data set by relative path ("fontok/abc.lpx").
class DataSet {
public:
    void add(std::string path, std::string bytes);
    const std::map<std::string, std::string>& files() const { return files_; }
    // Makes `folder` hold these files and nothing else: they are written into
    // a new folder beside it, which then takes its place (the old folder and
    // everything in it go). When anything fails, `folder` is left as it was
    // and the new folder is removed.
    void replace_folder(const fs::path& folder) const;

private:
    void write_into(const fs::path& folder) const;

    std::map<std::string, std::string> files_;
};

// The data set's path of a file that the simulator names with "\" between
// folders ("fontok\4x7.lpx" is "fontok/4x7.lpx").
std::string data_path(std::string_view program_path);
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

// The dots lit around the route number of an express service.
Picture express_frame();

// ----------------------------------------------------------- the simulator
// The simulator's own rules, on a sign model that holds what its loader reads
// from the files written here: the alphabets, the glyph widths, the eight
// fonts and the express frame. Runs on the headless host.
class Simulator {
public:
    explicit Simulator(const Fonts& fonts);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The two translations and the glyph lookup.
    std::string to_sign(std::string_view file_text);
    std::string to_screen(std::string_view sign_text);
    int glyph_of(unsigned char sign_byte);   // 0 when the sign alphabet lacks it
    // Glyph numbers of a UTF-8 text as the signs would draw it; throws when a
    // character would fall back to glyph 0.
    Glyphs glyphs_of_text(std::string_view utf8);
    // Width of a text (glyph widths plus one gap between glyphs) in text font
    // `font` (FONT_4X7 ... FONT_7X12).
    int text_width(int font, std::span<const std::int16_t> glyphs);
    // Draws the route-number field (columns 0-31) of `utf8_number` onto an
    // exterior picture: the number in its number font, and the express frame
    // round it when the number begins with "*".
    void draw_route_number(Picture& picture, std::string_view utf8_number);

private:
    // Stops when the simulator has shown a dialog.
    void expect_no_dialog();

    signsim::Headless host_;
    std::unique_ptr<signsim::SignModel> model_;
    signsim::System sys_;
};

// Stops with a message when the alphabets would translate a byte further
// than its own position or hold a byte twice.
void check_alphabets(Simulator& sim);

// ------------------------------------------------------------------- parts
void add_fonts(DataSet& out, const Fonts& fonts);
void add_tables(DataSet& out);                   // scan orders, colour map, config
void add_town(DataSet& out, const fs::path& sources, Simulator& sim);
void add_test_pictures(DataSet& out, const Fonts& fonts, Simulator& sim);

// Draws glyphs at (x, y) onto a picture, one dark column between glyphs.
void draw_text(Picture& pic, const Font& font, std::span<const std::int16_t> glyphs, int x, int y);

}  // namespace make_data
