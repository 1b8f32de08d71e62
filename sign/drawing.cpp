#include "sign/drawing.h"

#include "sign/system.h"

namespace signsim {

void draw_exterior_sign(System& sys) { (void)sys; }
void draw_interior_sign(System& sys) { (void)sys; }
void draw_blank_signs(System& sys) { (void)sys; }

}  // namespace signsim
