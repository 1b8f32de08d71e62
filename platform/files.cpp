#include "platform/files.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace signsim {

namespace fs = std::filesystem;

namespace {

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::optional<fs::path> Files::resolve(std::string_view name) const {
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    if (!text.empty() && text[0] == '/') return std::nullopt;
    if (text.size() >= 2 && text[1] == ':') return std::nullopt;  // a drive letter

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        std::string part = text.substr(start, slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = slash + 1;
    }

    fs::path path = root_;
    for (const std::string& part : parts) {
        fs::path exact = path / part;
        std::error_code ec;
        if (fs::exists(exact, ec) || !fs::is_directory(path, ec)) {
            path = std::move(exact);
            continue;
        }
        const std::string wanted = ascii_lower(part);
        fs::path match = exact;
        for (const auto& entry : fs::directory_iterator(path, ec)) {
            if (ascii_lower(entry.path().filename().string()) == wanted) {
                match = entry.path();
                break;
            }
        }
        path = std::move(match);
    }
    return path;
}

OpenResult Files::open(std::string_view name) {
    const auto path = resolve(name);
    if (!path) return {-1, err::PERMISSION_DENIED};
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return {-1, err::FILE_NOT_FOUND};
    errno = 0;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (f == nullptr) {
        const int e = errno;
        if (e == EACCES || e == EPERM) return {-1, err::PERMISSION_DENIED};
        if (e == ENOTDIR) return {-1, err::PATH_NOT_FOUND};
        if (e == ENOENT) {
            const bool folder_exists = fs::is_directory(path->parent_path(), ec);
            return {-1, folder_exists ? err::FILE_NOT_FOUND : err::PATH_NOT_FOUND};
        }
        return {-1, err::FILE_NOT_FOUND};
    }
    const FileHandle h = next_++;
    open_[h] = f;
    return {h, 0};
}

ByteRead Files::read_byte(FileHandle h) {
    auto it = open_.find(h);
    if (it == open_.end()) return {-1, err::BAD_FILE_NAME_OR_NUMBER};
    errno = 0;
    const int c = std::fgetc(it->second);
    if (c != EOF) return {c, 0};
    if (std::ferror(it->second)) {
        const int e = errno;
        std::clearerr(it->second);
        return {-1, (e == EACCES || e == EPERM) ? err::PERMISSION_DENIED : err::PATH_FILE_ACCESS_ERROR};
    }
    std::clearerr(it->second);
    return {-1, 0};
}

void Files::seek(FileHandle h, std::uint64_t position) {
    auto it = open_.find(h);
    if (it != open_.end()) std::fseek(it->second, static_cast<long>(position), SEEK_SET);
}

std::uint64_t Files::position(FileHandle h) const {
    auto it = open_.find(h);
    if (it == open_.end()) return 0;
    const long p = std::ftell(it->second);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

std::uint64_t Files::size(FileHandle h) const {
    auto it = open_.find(h);
    if (it == open_.end()) return 0;
    std::FILE* f = it->second;
    const long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void Files::close(FileHandle h) {
    auto it = open_.find(h);
    if (it == open_.end()) return;
    std::fclose(it->second);
    open_.erase(it);
}

void Files::close_all() {
    for (auto& [h, f] : open_) std::fclose(f);
    open_.clear();
}

}  // namespace signsim
