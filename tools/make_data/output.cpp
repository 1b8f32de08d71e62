// Writing the files of the data set.
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "make_data.h"

namespace make_data {

namespace {

// The folder a path names, also when given as "data/" or "./data".
fs::path folder_named(const fs::path& given) {
    fs::path folder = fs::absolute(given).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder;
}

// Gives two folders each other's names in one step, so that neither name is
// ever missing. False where the file system cannot.
bool exchange_names(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

void DataSet::add(std::string path, std::string bytes) {
    if (files_.count(path) != 0) throw SourceError("file written twice: " + path);
    files_.emplace(std::move(path), std::move(bytes));
}

void DataSet::write_into(const fs::path& folder) const {
    for (const auto& [name, bytes] : files_) {
        const fs::path path = folder / fs::path(name);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw SourceError("cannot write " + path.string());
    }
}

void DataSet::replace_folder(const fs::path& given) const {
    const fs::path folder = folder_named(given);
    const fs::path parent = folder.parent_path();
    const std::string name = folder.filename().string();
    const fs::file_status old = fs::symlink_status(folder);
    if (fs::exists(old) && !fs::is_directory(old))
        throw SourceError(folder.string() + " is there and is not a folder");
    fs::create_directories(parent);

    // The new folder, beside the old one (a name of the generator's own: one
    // left by an interrupted run is written afresh).
    const fs::path fresh = parent / ("." + name + ".new");
    fs::remove_all(fresh);
    fs::create_directory(fresh);
    fs::path away;   // what is left to remove once the new folder is in place
    try {
        write_into(fresh);
        if (!fs::exists(old)) {
            fs::rename(fresh, folder);
        } else if (exchange_names(fresh, folder)) {
            away = fresh;
        } else {
            // The old folder aside, the new one in its place, or the old one back.
            away = parent / ("." + name + ".old");
            fs::remove_all(away);
            fs::rename(folder, away);
            try {
                fs::rename(fresh, folder);
            } catch (...) {
                std::error_code ignored;
                fs::rename(away, folder, ignored);
                throw;
            }
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    if (!away.empty()) {
        std::error_code failed;
        fs::remove_all(away, failed);
        if (failed) throw SourceError("the data set is in place, but the old folder " + away.string() +
                                      " could not be removed: " + failed.message());
    }
}

std::string data_path(std::string_view program_path) {
    std::string path(program_path);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string text_field(std::string_view bytes) {
    if (bytes.find('"') != std::string_view::npos || bytes.find_first_of("\r\n\x1A") != std::string_view::npos)
        throw SourceError("a text field cannot hold a double quote, a line end or byte 26: " + std::string(bytes));
    const bool needs_quotes = bytes.find(',') != std::string_view::npos ||
                              (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t' ||
                                                  bytes.back() == ' ' || bytes.back() == '\t'));
    return needs_quotes ? "\"" + std::string(bytes) + "\"" : std::string(bytes);
}

std::string number_line(const std::vector<int>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out += ',';
        out += std::to_string(values[i]);
    }
    return out + "\n";
}

std::string Picture::file_bytes() const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        std::vector<int> row(dots.begin() + r * columns, dots.begin() + (r + 1) * columns);
        out += number_line(row);
    }
    return out;
}

}  // namespace make_data
