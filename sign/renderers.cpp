/*
 * The alphabet translations return their text unchanged, and the three renderers read none of
 * their arguments, so a call leaves the frames and the passed strings as they were.
 */
#include "sign/renderers.h"

#include "sign/system.h"

namespace signsim {

std::string translate_to_sign_alphabet(System& sys, const std::string& text) {
    (void)sys;
    return text;
}
std::string translate_to_screen_alphabet(System& sys, const std::string& text) {
    (void)sys;
    return text;
}
void render_route_number(System& sys, std::string& route_number) {
    (void)sys;
    (void)route_number;
}
void render_exterior_destination(System& sys, std::string& line_1, std::string& line_2) {
    (void)sys;
    (void)line_1;
    (void)line_2;
}
void render_interior_text(System& sys, const float& direction, const float& stop, const float& field) {
    (void)sys;
    (void)direction;
    (void)stop;
    (void)field;
}

}  // namespace signsim
