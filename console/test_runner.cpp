#include "console/test_runner.h"

#include "sign/system.h"

namespace signsim {

void run_test_sequence(System& sys, const std::string& exterior_list_name) {
    (void)sys;
    (void)exterior_list_name;
}

}  // namespace signsim
