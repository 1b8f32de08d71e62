#include "console/service_display.h"

#include "sign/system.h"

namespace signsim {

void run_service_display(System& sys) { (void)sys; }

}  // namespace signsim
