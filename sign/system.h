// What every procedure of the system works on: the platform services, the one
// sign model and the data-file reader (file number 1).
#pragma once

#include "platform/platform.h"
#include "sign/field_reader.h"
#include "sign/model.h"

namespace signsim {

struct System {
    System(Platform& p, SignModel& m) : platform(p), model(m), reader(p) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Platform& platform;
    SignModel& model;
    FieldReader reader;
};

}  // namespace signsim
