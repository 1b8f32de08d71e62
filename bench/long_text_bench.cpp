// Huge texts, as a data file filled with NUL bytes gives them (one field of the
// whole file): a stop name, a stop text and a destination of up to 1 MB each.
// The service display over them, from the route entry to the second page
// shown, should take well under one second at 1 MB; the renderers and the
// text grid alone are measured too.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "console/service_display.h"
#include "tests/host/headless.h"
#include "platform/keys.h"
#include "sign/loader.h"
#include "sign/model.h"
#include "sign/destination.h"
#include "sign/interior_text.h"
#include "sign/system.h"

namespace {

using namespace signsim;
namespace fs = std::filesystem;

constexpr int MEGABYTE = 1 << 20;

std::string huge_text(int bytes) { return std::string(static_cast<std::size_t>(bytes), '\0'); }

// The bundled data set with one programme entry, service 1, whose first
// destination is a huge line and whose outward route has one stop with a huge
// name and a huge first text.
class HugeTextFolder {
public:
    explicit HugeTextFolder(int bytes) {
        const fs::path bundled = fs::path(__FILE__).parent_path().parent_path() / "data";
        root_ = fs::temp_directory_path() /
                ("signsim-long-text-bench-" + std::to_string(::getpid()) + "-" + std::to_string(bytes));
        fs::remove_all(root_);
        fs::copy(bundled, root_, fs::copy_options::recursive);
        const std::string huge = huge_text(bytes);
        write("prog/menetrend.lpx", "1,1,nagy_oda,nagy_vissza," + huge + ",,Depo,\r\n");
        write("jarat/nagy_oda.lpx", huge + "," + huge + ",,,,,,,,\r\n");
        write("jarat/nagy_vissza.lpx", "Depo,Depo,,,,,,,,\r\n");
    }
    ~HugeTextFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    HugeTextFolder(const HugeTextFolder&) = delete;
    HugeTextFolder& operator=(const HugeTextFolder&) = delete;

    const fs::path& root() const { return root_; }
    bool usable() const { return fs::exists(root_ / "config.lpx"); }

private:
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    fs::path root_;
};

struct SecondPassShown {};

// A loaded system on the host, its page time long enough never to end a wait.
struct LoadedSystem {
    explicit LoadedSystem(const fs::path& root) : h(root) {
        h.idle_poll_limit = 1000;
        h.platform().set_screen_mode();
        load_after_calibration(sys);
        model->page_seconds = 1000;
    }
    Headless h;
    std::unique_ptr<SignModel> model = create_sign_model(h.platform());
    System sys{h.platform(), *model};
};

// Service 1 (the entry screen offers it first) with its first destination:
// the first pass shows the route number, then Up (on the only stop) brings
// the stop's first text.
void BM_ServiceDisplayWithHugeTexts(benchmark::State& state) {
    const HugeTextFolder folder(static_cast<int>(state.range(0)));
    if (!folder.usable()) {
        state.SkipWithError("no bundled data set beside the sources");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<LoadedSystem>(folder.root());
        loaded->h.script_keys({KEY_ENTER, "1", KEY_UP});
        ServiceDisplayState st;
        int passes = 0;
        state.ResumeTiming();
        try {
            run_service_display(loaded->sys, st, [&] {
                if (++passes == 2) throw SecondPassShown{};
            });
        } catch (const SecondPassShown&) {
        } catch (const RunStopped&) {
            state.SkipWithError("the service display waited for a key");
            break;
        }
        state.PauseTiming();
        if (!loaded->h.dialogs.empty()) state.SkipWithError("the huge texts gave error dialogs");
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 3 * state.range(0));
}
BENCHMARK(BM_ServiceDisplayWithHugeTexts)->Arg(64 << 10)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);

// A bare system with the bundled fonts, widths and alphabets.
std::unique_ptr<LoadedSystem> bundled_system() {
    const fs::path bundled = fs::path(__FILE__).parent_path().parent_path() / "data";
    if (!fs::exists(bundled / "config.lpx")) return nullptr;
    return std::make_unique<LoadedSystem>(bundled);
}

void BM_DestinationCut(benchmark::State& state) {
    auto loaded = bundled_system();
    if (!loaded) {
        state.SkipWithError("no bundled data set beside the sources");
        return;
    }
    const std::string huge = huge_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string line_1 = huge;
        std::string line_2;
        render_exterior_destination(loaded->sys, line_1, line_2);
        benchmark::DoNotOptimize(line_1.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestinationCut)->Arg(64 << 10)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);

void BM_InteriorTextCut(benchmark::State& state) {
    auto loaded = bundled_system();
    if (!loaded) {
        state.SkipWithError("no bundled data set beside the sources");
        return;
    }
    loaded->model->route_stop_texts.at({0, 0, 0}) = huge_text(static_cast<int>(state.range(0)));
    for (auto _ : state) render_interior_text(loaded->sys, 0, 0, 0);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InteriorTextCut)->Arg(64 << 10)->Arg(MEGABYTE)->Unit(benchmark::kMillisecond);

// A stop name printed as the service display prints it: row 10, line end.
void BM_PrintHugeStopName(benchmark::State& state) {
    Headless h;
    Platform& p = h.platform();
    const std::string huge(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        p.locate_cursor(10, 1);
        p.print_string(huge, true);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintHugeStopName)->Arg(64 << 10)->Arg(MEGABYTE)->Arg(16 * MEGABYTE)->Unit(benchmark::kMillisecond);

}  // namespace
