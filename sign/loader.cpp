#include "sign/loader.h"

#include "sign/system.h"

namespace signsim {

void load_sign_data(System& sys) { (void)sys; }

}  // namespace signsim
