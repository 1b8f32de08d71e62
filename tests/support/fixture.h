// Small fixture folders of data files for tests, and a whole system over one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"

namespace signsim::testing {

// A fresh temporary folder, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file `name` ("/" between folders), creating folders.
    void write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// A whole system on the headless host, over a fresh fixture folder.
struct SystemOnFolder {
    TempFolder folder;
    Headless h{folder.path()};
    Platform& p = h.platform();
    std::unique_ptr<SignModel> model = create_sign_model(p);
    SignModel& m = *model;
    System sys{p, m};
};

}  // namespace signsim::testing
