// make_data <output folder> [<source folder>]
//
// Writes the bundled data set as the output folder. Every source is read and
// checked first; the files are then written into a new folder beside the
// output folder, which takes its place (and that of everything in it) only
// once every file is written. On any failure the output folder is left as it
// was. The sources (glyph art, town.txt, readme.md) are read from the folder
// of this file unless another is given. The output depends on the sources
// alone.
#include <fstream>
#include <iostream>
#include <sstream>

#include "make_data.h"

int main(int argc, char** argv) {
    using namespace make_data;
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_data <output folder> [<source folder>]\n";
        return 2;
    }
    try {
        const fs::path sources = argc == 3 ? fs::path(argv[2]) : fs::path(__FILE__).parent_path();
        DataSet data;
        const Fonts fonts = load_fonts(sources);
        Simulator sim(fonts);
        check_alphabets(sim);
        add_fonts(data, fonts);
        add_tables(data);
        add_town(data, sources, sim);
        add_test_pictures(data, fonts, sim);
        std::ifstream readme(sources / "readme.md", std::ios::binary);
        if (!readme) throw SourceError("cannot read readme.md");
        std::ostringstream text;
        text << readme.rdbuf();
        data.add("README.md", text.str());
        data.replace_folder(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "make_data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
