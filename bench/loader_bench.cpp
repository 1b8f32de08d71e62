// Start-up apart from the one-second delay calibration: seeding, the sixteen
// start-up files with the fault draw, and the blank drawing. Target: well
// under 50 ms. Measured on a generated full-size data folder and, when the
// source tree is at hand, on the bundled data set.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "tests/host/headless.h"
#include "sign/loader.h"
#include "sign/model.h"
#include "sign/system.h"

namespace {

using namespace signsim;
namespace fs = std::filesystem;

// A full-size data folder: every grid complete, one glyph row or sign row per
// line, 0/1 dots, three-digit scan coordinates, a programme of 200 services.
class GeneratedDataFolder {
public:
    // Named after the process id, so runs in parallel each get their own folder; the subfolders
    // are made first because write opens files without creating folders.
    GeneratedDataFolder() {
        root_ = fs::temp_directory_path() / ("signsim-loader-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "fontok");
        fs::create_directories(root_ / "prog");
        // 512 values at 32 per line make 16 lines; a dot is 1 on the first line (i / 32 == 0) or
        // in the first column (i % 32 == 0).
        write("fontok/keret.lpx", grid(512, 32, [](int i) { return (i / 32 == 0 || i % 32 == 0) ? 1 : 0; }));
        write("fontok/abc.lpx", "\" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-\",x,y,z\r\n");
        // 355 values at 71 per line make 5 lines, each value between 3 and 7.
        write("fontok/szeles.lpx", grid(355, 71, [](int i) { return 3 + i % 5; }));
        const struct {
            const char* name;
            int rows, columns;
        } fonts[] = {{"4x7", 7, 6},   {"5x7", 7, 6},    {"7x7", 7, 8},    {"7x9", 12, 8},
                     {"7x12", 14, 8}, {"szam2", 12, 14}, {"szam3", 12, 9}, {"szam4", 12, 7}};
        // Each font holds 71 glyphs of rows by columns dots, one glyph row per line: 4x7 gives 71
        // * 7 * 6 = 2982 values in 497 lines.
        for (const auto& f : fonts) {
            write(std::string("fontok/") + f.name + ".lpx",
                  grid(71 * f.rows * f.columns, f.columns, [](int i) { return (i * 7 / 3) % 2; }));
        }
        // 12288 values, 16 per line, make 768 lines; even places get x = (i * 5) % 640, odd places
        // get 200 plus five times an odd number up to 15.
        write("koordk.lpx", grid(12288, 16, [](int i) { return i % 2 == 0 ? (i * 5) % 640 : 200 + (i % 16) * 5; }));
        write("koordb.lpx", grid(4032, 16, [](int i) { return i % 2 == 0 ? 80 + (i * 5) % 480 : 370 + (i % 7) * 5; }));
        // The last field matches the programme file written below as prog/menetrend.lpx.
        write("config.lpx", "2,1,14,12,8,5,1,6,menetrend\r\n");
        std::string programme;
        for (int e = 0; e < 200; ++e) {
            const std::string n = std::to_string(e + 1);
            programme += n + "," + n + ",j" + n + "a,j" + n + "b,Central Station,,Harbour Gate,Depot\r\n";
        }
        write("prog/menetrend.lpx", programme);
        // 2048 values in 16 lines of 128; the first 32 columns of each line are 1.
        write("szin.lpx", grid(2048, 128, [](int i) { return i % 128 < 32 ? 1 : 0; }));
    }
    ~GeneratedDataFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    template <typename Value>
    static std::string grid(int count, int per_line, Value value) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += std::to_string(value(i));
            // A line ends after every per_line values and after the last one even if its line is
            // short: count 5, per_line 2 gives "a,b", "c,d", "e".
            out += (i % per_line == per_line - 1 || i == count - 1) ? "\r\n" : ",";
        }
        return out;
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    fs::path root_;
};

// Host, model and system are built with the timer paused and made new each iteration, so only the
// load is timed and each load starts from a fresh model.
void run_load(benchmark::State& state, const fs::path& root) {
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<Headless>(root);
        auto model = create_sign_model(h->platform());
        auto sys = std::make_unique<System>(h->platform(), *model);
        state.ResumeTiming();
        load_after_calibration(*sys);
        if (!h->dialogs.empty()) {
            state.SkipWithError("the data folder gave error dialogs");
            break;
        }
    }
}

void BM_LoadStartUpFiles_Generated(benchmark::State& state) {
    // Written once, on the first run, and removed by its destructor when the process exits.
    static const GeneratedDataFolder folder;
    run_load(state, folder.root());
}
BENCHMARK(BM_LoadStartUpFiles_Generated)->Unit(benchmark::kMillisecond);

void BM_LoadStartUpFiles_BundledDataSet(benchmark::State& state) {
    // Found from the compile-time path of this source: the data folder beside the folder that
    // holds it.
    const fs::path root = fs::path(__FILE__).parent_path().parent_path() / "data";
    if (!fs::exists(root / "config.lpx")) {
        state.SkipWithError("no bundled data set beside the sources");
        return;
    }
    run_load(state, root);
}
BENCHMARK(BM_LoadStartUpFiles_BundledDataSet)->Unit(benchmark::kMillisecond);

}  // namespace
