// The test pictures of both signs and the six test lists.
#include <cmath>

#include "make_data.h"
#include "sign/route_number.h"

namespace make_data {

namespace {

using signsim::FONT_4X7, signsim::FONT_5X7, signsim::FONT_7X7, signsim::FONT_7X9, signsim::FONT_7X12;

constexpr int kExtColumns = signsim::EXTERIOR_MAX_COLUMNS, kExtRows = signsim::EXTERIOR_ROWS;
constexpr int kIntColumns = signsim::INTERIOR_COLUMNS, kIntRows = signsim::INTERIOR_ROWS;
// Texts of exterior pictures are centred in the destination area of the
// widest sign, those of interior pictures on the whole sign.
constexpr int kDestinationLeft = signsim::ROUTE_NUMBER_COLUMNS;
constexpr int kDestinationColumns = kExtColumns - kDestinationLeft;

Picture filled(int columns, int rows, int (*lit)(int c, int r)) {
    Picture p(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) p.set(c, r, lit(c, r));
    return p;
}

Picture frame_of(int columns, int rows) {
    return [&] {
        Picture p(columns, rows);
        for (int c = 0; c < columns; ++c) p.set(c, 0), p.set(c, rows - 1);
        for (int r = 0; r < rows; ++r) p.set(0, r), p.set(columns - 1, r);
        return p;
    }();
}

// The pictures that both hardware tests show on either sign.
struct Named {
    std::string name;
    Picture picture;
};

std::vector<Named> hardware_1(int columns, int rows) {
    return {
        {"mind", filled(columns, rows, [](int, int) { return 1; })},
        {"sotet", filled(columns, rows, [](int, int) { return 0; })},
        {"sakk1", filled(columns, rows, [](int c, int r) { return (c + r) % 2 == 0 ? 1 : 0; })},
        {"sakk2", filled(columns, rows, [](int c, int r) { return (c + r) % 2 == 1 ? 1 : 0; })},
        {"keret", frame_of(columns, rows)},
    };
}

std::vector<Named> hardware_2(int columns, int rows, bool exterior) {
    std::vector<Named> list{
        {"sorok1", filled(columns, rows, [](int, int r) { return r % 2 == 0 ? 1 : 0; })},
        {"sorok2", filled(columns, rows, [](int, int r) { return r % 2 == 1 ? 1 : 0; })},
        {"oszlop1", filled(columns, rows, [](int c, int) { return c % 2 == 0 ? 1 : 0; })},
        {"oszlop2", filled(columns, rows, [](int c, int) { return c % 2 == 1 ? 1 : 0; })},
        {"atlo", filled(columns, rows, [](int c, int r) { return (c + r) % 8 < 2 ? 1 : 0; })},
    };
    // A staircase: each row lit alone over its own run of columns, so a row
    // that stays dark or lights with its neighbour stands out.
    const int run = (columns + rows - 1) / rows;
    Picture stairs(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = r * run; c < (r + 1) * run; ++c) stairs.set(c, r);
    list.push_back({"lepcso", stairs});
    // Module borders: the route-number field and every module of 16 columns
    // outlined, so a badly seated module shows at once.
    Picture modules(columns, rows);
    for (int c = 0; c < columns; ++c) modules.set(c, 0), modules.set(c, rows - 1);
    for (int r = 0; r < rows; ++r) {
        modules.set(0, r);
        modules.set(columns - 1, r);
        const int first_border = (exterior ? signsim::ROUTE_NUMBER_COLUMNS : signsim::MODULE_COLUMNS) - 1;
        for (int c = first_border; c < columns; c += signsim::MODULE_COLUMNS) modules.set(c, r), modules.set(c + 1, r);
    }
    list.push_back({"modulok", modules});
    return list;
}

// Text centred in a range of columns, in text font `font`.
void centred(Picture& p, Simulator& sim, const Fonts& fonts, int font, std::string_view text, int left, int width,
             int top) {
    const Glyphs glyphs = sim.glyphs_of_text(text);
    const int w = sim.text_width(font, glyphs);
    if (w > width) throw SourceError("test picture text too wide: " + std::string(text));
    draw_text(p, fonts[static_cast<std::size_t>(font)], glyphs, left + (width - w) / 2, top);
}

// A side view of a bus, 30 columns by 15 rows, its front to the right.
void bus(Picture& p, int x) {
    for (int c = 0; c < 30; ++c) p.set(x + c, 1), p.set(x + c, 11);
    for (int r = 1; r <= 11; ++r) p.set(x, r), p.set(x + 29, r);
    for (int w = 0; w < 4; ++w)   // windows
        for (int c = 0; c < 5; ++c)
            for (int r = 3; r <= 6; ++r) p.set(x + 2 + w * 6 + c, r);
    for (int r = 3; r <= 9; ++r) p.set(x + 26, r), p.set(x + 27, r);   // door
    for (int centre : {6, 22})   // wheels
        for (int dc = -2; dc <= 2; ++dc)
            for (int dr = -2; dr <= 2; ++dr)
                if (dc * dc + dr * dr <= 5 && dc * dc + dr * dr >= 2) p.set(x + centre + dc, 12 + dr);
}

std::vector<Named> exterior_pictures(const Fonts& f, Simulator& sim) {
    // A text centred in the destination area.
    auto text = [&](Picture& p, int font, std::string_view t, int top) {
        centred(p, sim, f, font, t, kDestinationLeft, kDestinationColumns, top);
    };
    std::vector<Named> list;
    Picture route(kExtColumns, kExtRows);
    sim.draw_route_number(route, "*12");   // an express service: the number in its frame
    text(route, FONT_7X12, "Képteszt", 0);
    list.push_back({"jarat", route});

    Picture letters(kExtColumns, kExtRows);
    sim.draw_route_number(letters, "ABC");
    text(letters, FONT_7X7, "ABCDEFGHIJKLM", 0);
    text(letters, FONT_7X7, "NOPQRSTUVWXYZ", 8);
    list.push_back({"betuk", letters});

    Picture accents(kExtColumns, kExtRows);
    sim.draw_route_number(accents, "1234");
    text(accents, FONT_7X9, "ÁÉÍÓÖŐÚÜŰ", 2);
    list.push_back({"ekezetek", accents});

    Picture phrase(kExtColumns, kExtRows);
    sim.draw_route_number(phrase, "K2");
    text(phrase, FONT_7X7, "Árvíztűrő", 0);
    text(phrase, FONT_7X7, "tükörfúrógép", 8);
    list.push_back({"tukor", phrase});

    Picture marks(kExtColumns, kExtRows);
    sim.draw_route_number(marks, "5");
    text(marks, FONT_5X7, "0123456789", 0);
    text(marks, FONT_4X7, "-.,:/()<>'!?+&;=%*°#[]", 8);
    list.push_back({"jelek", marks});

    Picture drawing(kExtColumns, kExtRows);
    bus(drawing, 1);
    text(drawing, FONT_7X12, "Jó utat!", 0);
    list.push_back({"rajz", drawing});
    return list;
}

std::vector<Named> interior_pictures(const Fonts& f, Simulator& sim) {
    // One line of text each, centred on the sign.
    struct TextPicture {
        const char* name;
        int font;
        const char* text;
    };
    const TextPicture texts[] = {
        {"szoveg", FONT_7X7, "Képteszt"},       {"szamok", FONT_7X7, "0123456789:"},
        {"ekezetek", FONT_7X7, "ÁÉÍÓÖŐÚÜŰ"},    {"betuk1", FONT_5X7, "ABCDEFGHIJKLM"},
        {"betuk2", FONT_5X7, "NOPQRSTUVWXYZ"}, {"tukor", FONT_5X7, "Tükörfúrógép"},
    };
    std::vector<Named> list;
    for (const TextPicture& t : texts) {
        Picture picture(kIntColumns, kIntRows);
        centred(picture, sim, f, t.font, t.text, 0, kIntColumns, 0);
        list.push_back({t.name, picture});
    }

    // A wave running the length of the sign, with the express mark at its end.
    Picture wave(kIntColumns, kIntRows);
    for (int c = 0; c < 78; ++c) {
        const double y = 3.0 + 3.0 * std::sin(c * 3.14159265358979 / 8.0);
        wave.set(c, static_cast<int>(std::lround(y)));
    }
    const Glyphs express_mark(signsim::EXPRESS_SYMBOL_GLYPHS.begin(), signsim::EXPRESS_SYMBOL_GLYPHS.end());
    draw_text(wave, f[FONT_7X7], express_mark, 81, 0);
    list.push_back({"rajz", wave});
    return list;
}

void add_list(DataSet& out, const std::string& list_name, const std::string& folder, const std::vector<Named>& pictures) {
    std::string list = std::to_string(pictures.size()) + "\n";
    for (const Named& n : pictures) {
        list += n.name + "\n";
        const std::string path = folder + n.name + ".lpx";
        if (out.files().count(path) == 0) out.add(path, n.picture.file_bytes());
    }
    out.add(list_name, list);
}

}  // namespace

void add_test_pictures(DataSet& out, const Fonts& fonts, Simulator& sim) {
    add_list(out, "hwteszt.lpx", "teszt/", hardware_1(kExtColumns, kExtRows));
    add_list(out, "hwtesz2.lpx", "teszt/", hardware_2(kExtColumns, kExtRows, true));
    add_list(out, "kepteszt.lpx", "teszt/", exterior_pictures(fonts, sim));
    add_list(out, "hwteszb.lpx", "teszt/belso/", hardware_1(kIntColumns, kIntRows));
    add_list(out, "hwtesz2b.lpx", "teszt/belso/", hardware_2(kIntColumns, kIntRows, false));
    add_list(out, "kepteszb.lpx", "teszt/belso/", interior_pictures(fonts, sim));
}

}  // namespace make_data
