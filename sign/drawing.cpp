#include "sign/drawing.h"

#include "sign/system.h"

namespace signsim {

void busy_wait(Platform& platform, std::int64_t passes) {
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        platform.honour_end_request();
        ++platform.pause_passes;
        // Keeps the optimiser from merging or removing passes.
        asm volatile("" ::: "memory");
    }
}

void draw_exterior_sign(System& sys) { (void)sys; }
void draw_interior_sign(System& sys) { (void)sys; }
void draw_blank_signs(System& sys) { (void)sys; }

}  // namespace signsim
