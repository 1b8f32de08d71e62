// The bundled data set, checked as the simulator uses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/host/headless.h"
#include "sign/loader.h"
#include "sign/model.h"
#include "sign/alphabet.h"
#include "sign/glyphs.h"
#include "sign/route_number.h"
#include "sign/destination.h"
#include "sign/system.h"
#include "sign/test_pictures.h"
#include "support/fixture.h"

namespace signsim {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> files_below(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), root).generic_string()] = bytes.str();
    }
    return files;
}

#ifdef SIGNSIM_MAKE_DATA
// Runs the generator; true when it succeeded.
bool make_data(const fs::path& output, const fs::path& sources = SIGNSIM_MAKE_DATA_SOURCES) {
    const std::string command =
        std::string("\"") + SIGNSIM_MAKE_DATA + "\" \"" + output.string() + "\" \"" + sources.string() + "\"";
    return std::system(command.c_str()) == 0;
}

TEST(DataSetGenerator, ReproducesTheBundledDataSetByteForByte) {
    testing::TempFolder out;
    ASSERT_TRUE(make_data(out.path()));
    const auto made = files_below(out.path());
    const auto bundled = files_below(SIGNSIM_DATA_DIR);
    for (const auto& [name, bytes] : made) {
        const auto it = bundled.find(name);
        if (it == bundled.end()) {
            ADD_FAILURE() << name << " is made but not in data/";
        } else {
            EXPECT_TRUE(it->second == bytes) << name << " differs from the generator's output";
        }
    }
    for (const auto& [name, bytes] : bundled)
        EXPECT_TRUE(made.count(name) != 0) << name << " is in data/ but the generator does not make it";
}

// Everything below a folder: its files with their bytes, and its folders.
std::map<std::string, std::string> tree_below(const fs::path& root) {
    auto tree = files_below(root);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory()) tree[fs::relative(entry.path(), root).generic_string() + "/"] = "";
    return tree;
}

// The entries missing from either tree or different in them, one a line.
std::string differences(const std::map<std::string, std::string>& found,
                        const std::map<std::string, std::string>& expected) {
    std::string out;
    for (const auto& [name, bytes] : found) {
        const auto it = expected.find(name);
        if (it == expected.end()) out += name + " should not be there\n";
        else if (it->second != bytes) out += name + " differs\n";
    }
    for (const auto& [name, bytes] : expected)
        if (found.count(name) == 0) out += name + " is missing\n";
    return out;
}

// A run that stops on a fault of its sources leaves the folder it would have
// replaced as it was, and nothing beside it.
TEST(DataSetGenerator, AFailedRunLeavesTheOutputFolderAsItWas) {
    struct Case {
        const char* fault;
        std::function<void(const fs::path&)> make_fault;
    };
    // Puts `now` in the place of `was` in town.txt.
    const auto change_town = [](const fs::path& sources, const std::string& was, const std::string& now) {
        std::ifstream in(sources / "town.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string town = text.str();
        const std::size_t at = town.find(was);
        ASSERT_NE(at, std::string::npos) << was;
        town.replace(at, was.size(), now);
        std::ofstream(sources / "town.txt", std::ios::binary | std::ios::trunc) << town;
    };
    const Case cases[] = {
        {"a stop text too wide for the interior sign",
         [&](const fs::path& sources) {
             change_town(sources, "\nstop Vasútállomás\n",
                         "\nstop Vasútállomás\npage Átszállás a távolsági autóbuszokra és a vonatokra\n");
         }},
        {"no readme.md, the last source read", [](const fs::path& sources) { fs::remove(sources / "readme.md"); }},
        // Passes every check of the sources, and fails while the files are
        // written, after the first of them: the file system refuses the name.
        {"a route file name longer than a file name can be",
         [&](const fs::path& sources) {
             change_town(sources, "\nfiles 1_oda 1_vissza\n", "\nfiles 1_oda " + std::string(300, 'a') + "\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        testing::TempFolder work;
        const fs::path sources = work.path() / "sources";
        fs::copy(SIGNSIM_MAKE_DATA_SOURCES, sources, fs::copy_options::recursive);
        c.make_fault(sources);
        work.write("out/data/config.lpx", "2,1\n");
        work.write("out/data/fontok/abc.lpx", "~ABC\n");
        work.write("out/data/notes.txt", "not the generator's\n");
        const auto before = tree_below(work.path() / "out");

        EXPECT_FALSE(make_data(work.path() / "out" / "data", sources));
        EXPECT_EQ(differences(tree_below(work.path() / "out"), before), "");
    }
}

// A run that succeeds leaves the data set alone in the output folder: a file
// it does not hold goes, a changed one is written again.
TEST(DataSetGenerator, ASuccessfulRunReplacesTheWholeOutputFolder) {
    testing::TempFolder work;
    work.write("data/config.lpx", "changed\n");
    work.write("data/stale.lpx", "1,2,3\n");
    work.write("data/old/gone.lpx", "0\n");
    ASSERT_TRUE(make_data(work.path() / "data"));
    // The same run into a folder that is not there yet.
    testing::TempFolder fresh;
    ASSERT_TRUE(make_data(fresh.path() / "data"));
    EXPECT_EQ(differences(tree_below(work.path()), tree_below(fresh.path())), "");
}
#endif

// The simulator started on the bundled data set at ten in the morning.
struct Started : testing::SystemOnFolder {
    Started() : SystemOnFolder({.root = SIGNSIM_DATA_DIR, .time = 36000, .time_step = 1.0 / 1820, .loaded = true}) {}
    std::string entry(int e, int field) { return m.programme_entries.at({e, field}); }
};

// Messages of the dialogs shown so far, for failure output.
std::string dialog_list(const Headless& h) {
    std::string out;
    for (const auto& d : h.dialogs) out += d.caption + ": " + d.text + "\n";
    return out;
}

TEST(DataSet, StartsWithoutADialogAndWithItsConfiguration) {
    Started s;
    EXPECT_TRUE(s.h.dialogs.empty()) << dialog_list(s.h);
    EXPECT_EQ(s.m.programme_entry_count, 12);
    EXPECT_EQ(s.m.destination_modules, 6);
    EXPECT_EQ(s.m.lit_colour, 14);
    EXPECT_EQ(s.m.unlit_colour, 8);
    EXPECT_EQ(s.m.page_seconds, 3);
    EXPECT_EQ(s.m.wipe_order, 1);
    // The route-number field lights in the second colour, the rest in the first.
    EXPECT_EQ(s.m.exterior_dot_colours.at({31, 15}), 12);
    EXPECT_EQ(s.m.exterior_dot_colours.at({32, 0}), 14);
}

TEST(DataSet, ScanOrdersVisitEveryDotOnce) {
    Started s;
    struct Sign {
        const CellTable2& table;
        int dots, columns, rows, left, top;
    };
    for (const Sign& sign : {Sign{s.m.exterior_scan_order, 2048, 128, 16, 0, 200},
                             Sign{s.m.interior_scan_order, 672, 96, 7, 80, 370}}) {
        for (int order = 0; order < 3; ++order) {
            std::set<std::pair<int, int>> seen;
            for (int d = 0; d < sign.dots; ++d) {
                const int x = sign.table.at({2 * order, d}), y = sign.table.at({2 * order + 1, d});
                ASSERT_EQ((x - sign.left) % 5, 0);
                ASSERT_EQ((y - sign.top) % 5, 0);
                const int c = (x - sign.left) / 5, r = (y - sign.top) / 5;
                ASSERT_TRUE(c >= 0 && c < sign.columns && r >= 0 && r < sign.rows) << x << "," << y;
                seen.emplace(c, r);
            }
            EXPECT_EQ(static_cast<int>(seen.size()), sign.dots) << "order " << order;
        }
    }
}

// The file convention of the accented letters: what the files hold, what the
// signs draw and what the operator screen shows.
TEST(DataSet, AlphabetsFoldToCapitalsAndShowTheNearestScreenLetter) {
    Started s;
    struct Case {
        const char* file;     // as written in the files (capital Á, Í, Ó, Ú, Ő, Ű as small letters)
        const char* sign;     // glyphs drawn, as the letters they show
        const char* screen;
    };
    const Case cases[] = {
        {"Tölgyfa lakótelep", "TÖLGYFA LAKÓTELEP", "TÖLGYFA LAKOTELEP"},
        {"Kôbánya", "KŐBÁNYA", "KÖBANYA"},
        {"fûzfa tér, Ürgemezô", "FŰZFA TÉR, ÜRGEMEZŐ", "FÜZFA TÉR, ÜRGEMEZÖ"},
        {"Érkezés: 12A (éjjel)", "ÉRKEZÉS: 12A (ÉJJEL)", "ÉRKEZÉS: 12A (ÉJJEL)"},
        {"árpád, íjász, óbuda, úttörô", "ÁRPÁD, ÍJÁSZ, ÓBUDA, ÚTTÖRŐ", "ARPAD, IJASZ, OBUDA, UTTÖRÖ"},
    };
    // The glyph each letter of the second column is drawn with.
    const std::map<std::string, int> accented = {{"Á", 28}, {"É", 29}, {"Í", 30}, {"Ó", 31}, {"Ö", 32},
                                                 {"Ő", 33}, {"Ú", 34}, {"Ü", 35}, {"Ű", 37}};
    for (const Case& c : cases) {
        const std::string sign = translate_to_sign_alphabet(s.sys, cp437(c.file));
        EXPECT_EQ(translate_to_screen_alphabet(s.sys, sign), cp437(c.screen)) << c.file;
        // Compare glyph by glyph with the letters expected on the sign.
        std::vector<int> expected;
        const std::string letters = c.sign;
        for (std::size_t i = 0; i < letters.size();) {
            const std::size_t len = (static_cast<unsigned char>(letters[i]) & 0x80) ? 2 : 1;
            const std::string ch = letters.substr(i, len);
            i += len;
            if (auto it = accented.find(ch); it != accented.end()) {
                expected.push_back(it->second);
            } else {
                expected.push_back(lookup_glyph_number(s.sys, ch[0]));
                EXPECT_NE(expected.back(), 0) << "'" << ch << "' in " << c.sign;
            }
        }
        const auto glyphs = lookup_glyph_numbers(s.sys, sign);
        EXPECT_EQ(std::vector<int>(glyphs.begin(), glyphs.end()), expected) << c.file;
    }
    // Digits at glyphs 38..47 ("1".."9", "0") and the colon at 51, as the clock needs.
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(lookup_glyph_number(s.sys, static_cast<char>('0' + d)), d == 0 ? 47 : 37 + d);
    EXPECT_EQ(lookup_glyph_number(s.sys, ':'), 51);
}

TEST(DataSet, EveryTestListAndPictureReadsWithoutADialog) {
    Started s;
    const struct {
        const char* exterior;
        const char* interior;
        int exterior_count, interior_count;
    } lists[] = {{"hwteszt.lpx", "hwteszb.lpx", 5, 5},
                 {"hwtesz2.lpx", "hwtesz2b.lpx", 7, 7},
                 {"kepteszt.lpx", "kepteszb.lpx", 6, 7}};
    for (const auto& l : lists) {
        load_exterior_test_frames(s.sys, l.exterior);
        load_interior_test_frames(s.sys, l.interior);
        EXPECT_TRUE(s.h.dialogs.empty()) << l.exterior << "\n" << dialog_list(s.h);
        EXPECT_EQ(s.m.exterior_test_frame_count, l.exterior_count) << l.exterior;
        EXPECT_EQ(s.m.interior_test_frame_count, l.interior_count) << l.interior;
    }
    // hwteszt starts with the all-lit picture, then the all-dark one.
    load_exterior_test_frames(s.sys, "hwteszt.lpx");
    EXPECT_EQ(s.m.exterior_test_frames.at({0, 127, 15}), 1);
    EXPECT_EQ(s.m.exterior_test_frames.at({1, 127, 15}), 0);
}

// Lines of a route file: one stop per line.
int line_count(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

TEST(DataSet, RouteFilesReadAsOneStopPerRecordAndRenderUncut) {
    Started s;
    int files = 0;
    for (int e = 0; e < s.m.programme_entry_count; ++e) {
        for (int field : {2, 3}) {
            const std::string name = s.entry(e, field);
            SCOPED_TRACE(name);
            // The record loop of the route entry: ten texts, then the end test.
            FieldReader& r = s.sys.reader;
            r.file_open("jarat\\" + name + ".lpx");
            std::vector<std::vector<std::string>> stops;
            do {
                stops.emplace_back(10);
                for (auto& text : stops.back()) r.file_input_string(text);
            } while (!r.file_eof() && stops.size() < 200);
            r.file_close();
            ASSERT_TRUE(s.h.dialogs.empty()) << dialog_list(s.h);
            const int stop_count = static_cast<int>(stops.size());
            EXPECT_EQ(stop_count, line_count(fs::path(SIGNSIM_DATA_DIR) / "jarat" / (name + ".lpx")));
            EXPECT_GE(stop_count, 5);
            EXPECT_LE(stop_count, 40);
            EXPECT_EQ(stops.back()[1], cp437("Végállomás"));
            // Every text of a stop shows whole on the interior sign, and up to
            // the first empty text no text is empty.
            for (const auto& stop : stops) {
                EXPECT_FALSE(stop[0].empty());
                bool ended = false;
                for (const auto& text : stop) {
                    if (text.empty()) ended = true;
                    EXPECT_FALSE(ended && !text.empty()) << "a text after an empty one at " << stop[0];
                    const std::string sign = translate_to_sign_alphabet(s.sys, text);
                    for (char ch : sign) EXPECT_NE(lookup_glyph_number(s.sys, ch), 0) << text;
                    EXPECT_LE(measure_text_width(s.sys, FONT_4X7, sign), 96.0f) << text;
                }
            }
            ++files;
        }
    }
    EXPECT_EQ(files, 24);
}

TEST(DataSet, DestinationsAndRouteNumbersRenderWithoutADialog) {
    Started s;
    int cut = 0;
    for (int e = 0; e < s.m.programme_entry_count; ++e) {
        std::string number = translate_to_sign_alphabet(s.sys, s.entry(e, 1));
        const std::string typed = s.entry(e, 0);
        // What the operator types matches the screen form of field 0.
        const std::string screen = translate_to_screen_alphabet(s.sys, translate_to_sign_alphabet(s.sys, typed));
        EXPECT_EQ(screen, typed) << "typed numbers are written as typed";
        render_route_number(s.sys, number);
        for (int field : {4, 6}) {
            std::string line_1 = translate_to_sign_alphabet(s.sys, s.entry(e, field));
            std::string line_2 = translate_to_sign_alphabet(s.sys, s.entry(e, field + 1));
            const std::string before = line_1 + "|" + line_2;
            for (char ch : before) {
                if (ch != '|') {
                    EXPECT_NE(lookup_glyph_number(s.sys, ch), 0) << before;
                }
            }
            render_exterior_destination(s.sys, line_1, line_2);
            if (line_1 + "|" + line_2 != before) ++cut;
        }
    }
    EXPECT_TRUE(s.h.dialogs.empty()) << dialog_list(s.h);
    EXPECT_EQ(cut, 1) << "only the one destination meant to be too long is cut";
}

TEST(DataSet, ClockAndExpressMarkFitTheInteriorSign) {
    Started s;
    for (double t : {0.0, 36000.0 + 8 * 60, 86399.9}) {
        s.h.set_time(t);
        std::string number = "*112E";
        render_route_number(s.sys, number);
    }
    EXPECT_TRUE(s.h.dialogs.empty()) << dialog_list(s.h);
}

}  // namespace
}  // namespace signsim
