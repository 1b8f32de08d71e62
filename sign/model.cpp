#include "sign/model.h"

#include <new>

#include "platform/platform.h"

namespace signsim {

std::unique_ptr<SignModel> create_sign_model(Platform& platform) {
    try {
        return std::make_unique<SignModel>();
    } catch (const std::bad_alloc&) {
        report_out_of_memory(platform);
    }
}

void fill_dot_box(Platform& platform, long x, long y, long colour) {
    platform.fill_box(x, y, x + DOT_BOX_SIZE - 1, y + DOT_BOX_SIZE - 1, colour);
}

}  // namespace signsim
