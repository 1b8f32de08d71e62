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

// What a test's system has that a fresh one over an empty folder has not.
struct SystemOptions {
    // The working folder: an existing one (the bundled data set), or, when
    // empty, the fixture's own fresh folder, which `folder` writes into.
    std::filesystem::path root{};
    // The time of day at the start, and how far every reading moves it on.
    double time = 0;
    double time_step = 0;
    // The 640x480 screen set up, as start-up does before it shows anything.
    bool screen = false;
    // The start-up files read (on the clock above) before the test begins.
    bool loaded = false;
};

// A whole system on the headless host, over a folder.
struct SystemOnFolder {
    explicit SystemOnFolder(const SystemOptions& options = {});

    TempFolder folder;
    Headless h;
    Platform& p;
    std::unique_ptr<SignModel> model;
    SignModel& m;
    System sys;
};

}  // namespace signsim::testing
