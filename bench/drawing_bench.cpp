// The pause loop and the dot-by-dot drawings: the pause grows linearly with
// its pass count, and a drawing costs its dots times (one box plus the pause).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "tests/host/headless.h"
#include "sign/drawing.h"
#include "sign/model.h"
#include "sign/system.h"

namespace {

using namespace signsim;

void BM_BusyWait(benchmark::State& state) {
    Headless h;
    const std::int64_t passes = state.range(0);
    for (auto _ : state) busy_wait(h.platform(), passes);
    state.SetComplexityN(passes);
    state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(BM_BusyWait)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

// One whole exterior drawing with six modules (2048 dots), with a given
// delay_loop_count; the sign is half lit.
void BM_DrawExteriorSign(benchmark::State& state) {
    Headless h;
    auto model = create_sign_model(h.platform());
    System sys(h.platform(), *model);
    model->destination_modules = 6;
    model->wipe_order = 1;
    model->delay_loop_count = static_cast<std::int32_t>(state.range(0));
    model->unlit_colour = 8;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 128; ++c) {
            model->exterior_frame.at({c, r}) = static_cast<std::int16_t>((c + r) % 2);
            model->exterior_dot_colours.at({c, r}) = 14;
        }
    }
    for (auto _ : state) draw_exterior_sign(sys);
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_DrawExteriorSign)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DrawBlankSigns(benchmark::State& state) {
    Headless h;
    auto model = create_sign_model(h.platform());
    System sys(h.platform(), *model);
    model->destination_modules = 6;
    for (auto _ : state) draw_blank_signs(sys);
    state.SetItemsProcessed(state.iterations() * (2048 + 672));
}
BENCHMARK(BM_DrawBlankSigns)->Unit(benchmark::kMillisecond);

}  // namespace
