// The damage that the mutation run does to a copy of the data folder: byte
// flips, truncation, huge numbers and fields, files lost or replaced by
// folders, symlinks, devices, FIFOs and sockets, line-end games and names that
// climb out of the folder. A seed chooses one to three of them, with their
// targets, so that a case can be made again from its seed alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace signsim::mutation {

namespace fs = std::filesystem;

enum class Kind {
    BYTE_FLIP,
    TRUNCATE,
    HUGE_NUMBER,
    EDGE_NUMBER,
    HUGE_QUOTED_FIELD,
    HUGE_UNQUOTED_FIELD,
    NUL_FILL,
    EMPTY_FILE,
    MISSING_FILE,
    MISSING_FOLDER,
    FOLDER_FOR_FILE,
    SYMLINK_OUTSIDE_FILE,
    SYMLINK_OUTSIDE_FOLDER,
    SYMLINK_INSIDE,
    DEVICE,
    FIFO,
    SOCKET,
    LINE_ENDS,
    BYTE_26,
    LINE_SHUFFLE,
    CLIMBING_NAME,
    MIDNIGHT,
};

struct KindInfo {
    Kind kind;
    const char* name;
    int weight;
    // Safe kinds make no huge field, no special file and no link out of the
    // folder: the quick check runs only these.
    bool safe;
};

const std::vector<KindInfo>& kind_table();
const KindInfo& info(Kind kind);

// Which kinds a run draws from: "all", "safe", or names separated by commas.
// Empty when a name is unknown.
std::vector<Kind> parse_kinds(std::string_view list);

// Whole numbers drawn from a seed, the same on every machine.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // 0 to n - 1; 0 when n is 0.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }
    std::size_t index(std::size_t n) { return static_cast<std::size_t>(below(n)); }
    bool percent(int p) { return below(100) < static_cast<std::uint64_t>(p); }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[index(items.size())];
    }

private:
    std::mt19937_64 engine_;
};

struct Applied {
    Kind kind;
    std::string text;  // what was done, to which file
};

// One case: what was done to its data folder.
struct CasePlan {
    std::uint64_t seed = 0;
    std::vector<Applied> mutations;
    // Time of day when the case starts.
    double start_time = 36000;
    // Files and folders (relative, "/" between folders) that were changed.
    std::vector<std::string> touched;
};

// Applies the mutations of `seed` to `data`, a fresh copy of the data set;
// files and folders that links point out to go below `outside`.
CasePlan mutate_folder(std::uint64_t seed, const std::vector<Kind>& kinds, const fs::path& data,
                       const fs::path& outside);

std::string describe(const CasePlan& plan);

}  // namespace signsim::mutation
