// Byte access to the data files, below one root folder (the folder that holds
// the executable). Paths use "\" or "/" between folders; when a name does not
// exist exactly, each path component is matched without regard to letter case.
// Only regular files whose real path lies inside the root are opened: absolute
// names, names that climb out of the root and links that lead out of it are
// refused ("Permission denied"); folders, pipes, devices and sockets are not
// files ("File not found"). Opening never waits on a pipe or a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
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

// A block read: how many bytes were read (0 at the end of the data), or a failure.
struct BlockRead {
    std::size_t count = 0;
    int error = 0;  // 0, or 70 / 75 when the read failed; then count is 0
};

// A medium that misbehaves, for tests: reads that reach the bytes from
// `fail_from` up to `fail_to` (not included) hand out the bytes before them,
// and a read that starts on one of them fails with `error`; no read hands out
// more than `largest_read` bytes.
struct MediumFaults {
    static constexpr std::uint64_t NEVER = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t fail_from = NEVER;
    std::uint64_t fail_to = NEVER;
    int error = err::PATH_FILE_ACCESS_ERROR;
    std::size_t largest_read = std::numeric_limits<std::size_t>::max();
};

class Files {
public:
    explicit Files(std::filesystem::path root);
    ~Files() { close_all(); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Resolves a data-file name below the root: the exact path when it exists,
    // else the first case-insensitive match of each component. Empty when the
    // name is refused (absolute, climbing out of the root, or through a folder
    // whose real path lies outside it).
    std::optional<std::filesystem::path> resolve(std::string_view name) const;

    // Opens an existing regular file inside the root for reading only.
    OpenResult open(std::string_view name);
    // Reads up to `into.size()` bytes from a position; the file's own position
    // is not used and not moved.
    BlockRead read_at(FileHandle h, std::uint64_t position, std::span<std::uint8_t> into);
    // Reads the byte at the file's position and advances it.
    ByteRead read_byte(FileHandle h);
    std::uint64_t position(FileHandle h) const;
    std::uint64_t size(FileHandle h) const;
    void close(FileHandle h);
    void close_all();
    std::size_t open_count() const { return open_.size(); }

    // Every later read of every file misbehaves so (tests only).
    void set_medium_faults(const MediumFaults& faults) { faults_ = faults; }

private:
    struct OpenFile {
        int descriptor;
        std::uint64_t position;
    };

    int refusal(const std::filesystem::path& path) const;
    int check_opened(int fd, const std::filesystem::path& path) const;
    bool inside_root(const std::filesystem::path& real) const;

    std::filesystem::path root_;
    std::filesystem::path real_root_;  // the root with every link resolved
    std::map<FileHandle, OpenFile> open_;
    FileHandle next_ = 1;
    MediumFaults faults_;
};

}  // namespace signsim
