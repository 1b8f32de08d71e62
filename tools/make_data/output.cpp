// Writing the files of the data set.
#include <algorithm>
#include <fstream>

#include "make_data.h"

namespace make_data {

void DataSet::add(std::string path, std::string bytes) {
    if (files_.count(path) != 0) throw SourceError("file written twice: " + path);
    files_.emplace(std::move(path), std::move(bytes));
}

void DataSet::write_to(const fs::path& folder) const {
    for (const auto& [name, bytes] : files_) {
        const fs::path path = folder / fs::path(name);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw SourceError("cannot write " + path.string());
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
