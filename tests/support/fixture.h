// Small fixture folders of data files for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace signsim::testing
