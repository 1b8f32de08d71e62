// Makes a folder hold a copy of another, for the bundled data set beside the
// executable (the build runs it at every build):
//
//   sync_folder SOURCE DESTINATION [KEEP-NAME...]
//
// Every file of SOURCE is copied to the same place in DESTINATION when its
// bytes differ there; a file whose bytes are already there is not written, so
// it keeps its time and nothing that depends on it is built again. Every file
// or folder of DESTINATION that SOURCE lacks is removed, and so is a file where
// SOURCE has a folder or the other way round. The KEEP names (names at the top
// of DESTINATION: the build's own outputs there, such as the executable) are
// left alone. DESTINATION is made if it is not there.
//
// Links inside either folder are entries of their own, never walked into. A
// link in SOURCE counts as a file, copied with the bytes it leads to (a link to
// a folder or to nothing is an error). A link in DESTINATION is never written
// through: it stays where SOURCE has a file with the bytes it leads to, and
// otherwise it goes (only the link) and a file or folder takes its place.
//
// Names are taken byte for byte as the file system holds them. A fault is told
// on stderr and ends the run with a non-zero code.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Names = std::set<fs::path::string_type>;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The entries of a folder, in name order, read before any of them changes.
std::vector<fs::directory_entry> entries_of(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

bool is_kept(const fs::path& name, const Names* keep) {
    return keep != nullptr && keep->count(name.native()) != 0;
}

// Whether two files hold the same bytes, read through links; false when the
// destination is not a file (a link to a folder or to nothing).
bool same_bytes(const fs::path& source, const fs::path& destination) {
    std::error_code error;
    if (!fs::is_regular_file(fs::status(destination, error))) {
        return false;
    }
    if (fs::file_size(source) != fs::file_size(destination)) {
        return false;
    }
    std::ifstream a(source, std::ios::binary);
    std::ifstream b(destination, std::ios::binary);
    if (!a || !b) {
        throw Failure("cannot read " + (a ? destination : source).string());
    }
    std::array<char, 1 << 16> block_a{};
    std::array<char, 1 << 16> block_b{};
    for (;;) {
        a.read(block_a.data(), block_a.size());
        b.read(block_b.data(), block_b.size());
        if (a.bad() || b.bad()) {
            throw Failure("cannot read " + (a.bad() ? source : destination).string());
        }
        const std::streamsize count = a.gcount();
        if (count != b.gcount() || !std::equal(block_a.begin(), block_a.begin() + count, block_b.begin())) {
            return false;
        }
        if (count == 0) {
            return true;
        }
    }
}

// Removes from the folder `to` every entry that the folder `from` lacks, or
// has as the other kind (folder or file), and goes on inside the folders that
// both have.
void remove_extra(const fs::path& from, const fs::path& to, const Names* keep) {
    for (const fs::directory_entry& entry : entries_of(to)) {
        const fs::path name = entry.path().filename();
        if (is_kept(name, keep)) {
            continue;
        }
        const fs::file_status there = fs::symlink_status(from / name);
        if (fs::is_directory(entry.symlink_status())) {
            if (fs::is_directory(there)) {
                remove_extra(from / name, entry.path(), nullptr);
            } else {
                fs::remove_all(entry.path());
            }
        } else if (!fs::exists(there) || fs::is_directory(there)) {
            fs::remove(entry.path());
        }
    }
}

void copy_file_if_different(const fs::path& source, const fs::path& destination) {
    const fs::file_status status = fs::status(source);
    if (fs::is_directory(status)) {
        throw Failure(source.string() + " is a link to a folder, not a file");
    }
    if (!fs::exists(status)) {
        throw Failure(source.string() + " is a link to nothing");
    }
    if (!fs::is_regular_file(status)) {
        throw Failure(source.string() + " is not a regular file");
    }
    const fs::file_status here = fs::symlink_status(destination);
    if (fs::exists(here) && same_bytes(source, destination)) {
        return;
    }
    if (fs::exists(here) && !fs::is_regular_file(here)) {
        fs::remove(destination);
    }
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
}

// Copies every folder and file of `from` into `to` where it is missing or
// differs.
void copy_missing(const fs::path& from, const fs::path& to, const Names* keep) {
    for (const fs::directory_entry& entry : entries_of(from)) {
        const fs::path name = entry.path().filename();
        if (is_kept(name, keep)) {
            continue;
        }
        if (fs::is_directory(entry.symlink_status())) {
            fs::create_directory(to / name);
            copy_missing(entry.path(), to / name, nullptr);
        } else {
            copy_file_if_different(entry.path(), to / name);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: sync_folder SOURCE DESTINATION [KEEP-NAME...]\n";
        return 2;
    }
    try {
        const fs::path source = argv[1];
        const fs::path destination = argv[2];
        const Names keep(argv + 3, argv + argc);
        if (!fs::is_directory(source)) {
            throw Failure("no folder " + source.string());
        }
        fs::create_directories(destination);
        remove_extra(source, destination, &keep);
        copy_missing(source, destination, &keep);
    } catch (const std::exception& error) {
        std::cerr << "sync_folder: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
