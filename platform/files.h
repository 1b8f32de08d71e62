// Byte access to the data files, below one root folder (the folder that holds
// the executable). Paths use "\" or "/" between folders; when a name does not
// exist exactly, each path component is matched without regard to letter case.
// Absolute names and names that climb out of the root are refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "platform/errors.h"

namespace signsim {


using FileHandle = int;

struct OpenResult {
    FileHandle handle = -1;  // valid when error == 0
    int error = 0;           // 0, or the error number of the failed open
};

// A byte read: the byte, or the end of the data, or a read failure.
struct ByteRead {
    int byte = -1;   // 0-255, or -1 at the end of the data or on failure
    int error = 0;   // 0, or 70 / 75 when the read failed
};

class Files {
public:
    explicit Files(std::filesystem::path root) : root_(std::move(root)) {}
    ~Files() { close_all(); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void set_root(std::filesystem::path root) { root_ = std::move(root); }

    // Resolves a data-file name below the root: the exact path when it exists,
    // else the first case-insensitive match of each component. Empty when the
    // name is refused (absolute, or climbing out of the root).
    std::optional<std::filesystem::path> resolve(std::string_view name) const;

    // Opens an existing file for reading only.
    OpenResult open(std::string_view name);
    ByteRead read_byte(FileHandle h);
    void seek(FileHandle h, std::uint64_t position);
    std::uint64_t position(FileHandle h) const;
    std::uint64_t size(FileHandle h) const;
    void close(FileHandle h);
    void close_all();
    std::size_t open_count() const { return open_.size(); }

private:
    std::filesystem::path root_;
    std::map<FileHandle, std::FILE*> open_;
    FileHandle next_ = 1;
};

}  // namespace signsim
