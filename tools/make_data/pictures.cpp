// The test pictures of both signs and the six test lists.
#include <cmath>

#include "make_data.h"

namespace make_data {

namespace {

constexpr int kExtColumns = 128, kExtRows = 16;
constexpr int kIntColumns = 96, kIntRows = 7;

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
        for (int c = exterior ? 31 : 15; c < columns; c += 16) modules.set(c, r), modules.set(c + 1, r);
    }
    list.push_back({"modulok", modules});
    return list;
}

// Text centred in a range of columns.
void centred(Picture& p, const Font& font, std::string_view text, int left, int width, int top) {
    const std::vector<int> glyphs = glyphs_of_text(text);
    const int w = text_width(font, glyphs);
    if (w > width) throw SourceError("test picture text too wide: " + std::string(text));
    draw_text(p, font, glyphs, left + (width - w) / 2, top);
}

// A route number in the route-number field, laid out as the signs lay it out.
void route_number(Picture& p, const Fonts& fonts, std::string_view number) {
    const std::vector<int> glyphs = glyphs_of_text(number);
    const int n = static_cast<int>(glyphs.size());
    const Font& font = n <= 2 ? fonts.num2 : n == 3 ? fonts.num3 : fonts.num4;
    int x = n == 1 ? 9 : 2;
    for (int g : glyphs) {
        for (int c = 0; c < font.columns; ++c)
            for (int r = 0; r < font.rows; ++r)
                if (font.lit(g, c, r)) p.set(x + c, 2 + r);
        x += font.columns;
    }
}

void express_frame(Picture& p) {
    for (int c = 1; c < 31; ++c) p.set(c, 0), p.set(c, 15);
    for (int r = 1; r < 15; ++r) p.set(0, r), p.set(31, r);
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

std::vector<Named> exterior_pictures(const Fonts& f) {
    std::vector<Named> list;
    Picture route(kExtColumns, kExtRows);
    route_number(route, f, "12");
    express_frame(route);
    centred(route, f.f7x12, "Képteszt", 32, 96, 0);
    list.push_back({"jarat", route});

    Picture letters(kExtColumns, kExtRows);
    route_number(letters, f, "ABC");
    centred(letters, f.f7x7, "ABCDEFGHIJKLM", 32, 96, 0);
    centred(letters, f.f7x7, "NOPQRSTUVWXYZ", 32, 96, 8);
    list.push_back({"betuk", letters});

    Picture accents(kExtColumns, kExtRows);
    route_number(accents, f, "1234");
    centred(accents, f.f7x9, "ÁÉÍÓÖŐÚÜŰ", 32, 96, 2);
    list.push_back({"ekezetek", accents});

    Picture phrase(kExtColumns, kExtRows);
    route_number(phrase, f, "K2");
    centred(phrase, f.f7x7, "Árvíztűrő", 32, 96, 0);
    centred(phrase, f.f7x7, "tükörfúrógép", 32, 96, 8);
    list.push_back({"tukor", phrase});

    Picture marks(kExtColumns, kExtRows);
    route_number(marks, f, "5");
    centred(marks, f.f5x7, "0123456789", 32, 96, 0);
    centred(marks, f.f4x7, "-.,:/()<>'!?+&;=%*°#[]", 32, 96, 8);
    list.push_back({"jelek", marks});

    Picture drawing(kExtColumns, kExtRows);
    bus(drawing, 1);
    centred(drawing, f.f7x12, "Jó utat!", 32, 96, 0);
    list.push_back({"rajz", drawing});
    return list;
}

std::vector<Named> interior_pictures(const Fonts& f) {
    // One line of text each, centred on the sign.
    struct TextPicture {
        const char* name;
        Font Fonts::*font;
        const char* text;
    };
    const TextPicture texts[] = {
        {"szoveg", &Fonts::f7x7, "Képteszt"},       {"szamok", &Fonts::f7x7, "0123456789:"},
        {"ekezetek", &Fonts::f7x7, "ÁÉÍÓÖŐÚÜŰ"},    {"betuk1", &Fonts::f5x7, "ABCDEFGHIJKLM"},
        {"betuk2", &Fonts::f5x7, "NOPQRSTUVWXYZ"}, {"tukor", &Fonts::f5x7, "Tükörfúrógép"},
    };
    std::vector<Named> list;
    for (const TextPicture& t : texts) {
        Picture picture(kIntColumns, kIntRows);
        centred(picture, f.*t.font, t.text, 0, 96, 0);
        list.push_back({t.name, picture});
    }

    // A wave running the length of the sign, with the express mark at its end.
    Picture wave(kIntColumns, kIntRows);
    for (int c = 0; c < 78; ++c) {
        const double y = 3.0 + 3.0 * std::sin(c * 3.14159265358979 / 8.0);
        wave.set(c, static_cast<int>(std::lround(y)));
    }
    draw_text(wave, f.f7x7, {10}, 81, 0);
    draw_text(wave, f.f7x7, {36}, 89, 0);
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

void add_test_pictures(DataSet& out, const Fonts& fonts) {
    add_list(out, "hwteszt.lpx", "teszt/", hardware_1(kExtColumns, kExtRows));
    add_list(out, "hwtesz2.lpx", "teszt/", hardware_2(kExtColumns, kExtRows, true));
    add_list(out, "kepteszt.lpx", "teszt/", exterior_pictures(fonts));
    add_list(out, "hwteszb.lpx", "teszt/belso/", hardware_1(kIntColumns, kIntRows));
    add_list(out, "hwtesz2b.lpx", "teszt/belso/", hardware_2(kIntColumns, kIntRows, false));
    add_list(out, "kepteszb.lpx", "teszt/belso/", interior_pictures(fonts));
}

}  // namespace make_data
