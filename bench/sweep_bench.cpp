// How long the signs take to sweep in on this machine, with the real time of
// day: the delay calibration as at start-up, the pause passes sized against a
// calibration pass, then whole drawings of the widest exterior sign (2048
// dots) and of the interior sign (672 dots). Wanted: 1.5-3 s and 0.5-1 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "sign/drawing.h"
#include "sign/loader.h"
#include "sign/model.h"
#include "sign/system.h"

namespace {

using namespace signsim;

// The platform of a real run without its window: the machine's time of day,
// no dialogs, no end.
class RealTimeHost : private DialogHost, private ProcessHost {
public:
    RealTimeHost() : platform_(clock_, random_, *this, *this, ".") {}
    Platform& platform() { return platform_; }

private:
    bool show_dialog(DialogKind, const std::string&, const std::string&) override { return true; }
    [[noreturn]] void exit_process(int) override { std::abort(); }
    void poll_yield() override {}

    LocalTimeClock clock_;
    StandardRandom random_;
    Platform platform_;
};

struct CalibratedSystem {
    CalibratedSystem() {
        model->destination_modules = 6;
        model->wipe_order = 1;
        calibrate_delay(sys);
        size_pause_spin(host.platform());
    }
    RealTimeHost host;
    std::unique_ptr<SignModel> model = create_sign_model(host.platform());
    System sys{host.platform(), *model};
};

CalibratedSystem& calibrated() {
    static CalibratedSystem system;
    return system;
}

template <void (*Draw)(System&)>
void BM_Sweep(benchmark::State& state) {
    CalibratedSystem& s = calibrated();
    for (auto _ : state) Draw(s.sys);
    state.counters["delay_loop_count"] = s.model->delay_loop_count;
    state.counters["pause_spin"] = s.host.platform().pause_spin();
}
BENCHMARK_TEMPLATE(BM_Sweep, draw_exterior_sign)->Name("BM_SweepExteriorSixModules")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_Sweep, draw_interior_sign)->Name("BM_SweepInterior")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
