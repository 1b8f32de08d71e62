#include "sign/test_pictures.h"

#include "sign/system.h"

namespace signsim {

void load_exterior_test_frames(System& sys, const std::string& list_name) {
    (void)sys;
    (void)list_name;
}
void load_interior_test_frames(System& sys, const std::string& list_name) {
    (void)sys;
    (void)list_name;
}
void draw_exterior_test_dot(System& sys, std::int32_t step) {
    (void)sys;
    (void)step;
}
void draw_interior_test_dot(System& sys, std::int32_t step) {
    (void)sys;
    (void)step;
}

}  // namespace signsim
