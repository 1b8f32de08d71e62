#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace signsim {

namespace fs = std::filesystem;

namespace {

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The components of a name, "\" or "/" between them; empty when the name is
// absolute or climbs out of the folder it starts in.
std::optional<std::vector<std::string>> name_parts(std::string_view name) {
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
    return parts;
}

// The first entry of a folder whose name matches without regard to letter case.
std::optional<fs::path> find_ignoring_case(const fs::path& folder, const std::string& name) {
    const std::string wanted = ascii_lower(name);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (ascii_lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

// The error of a failed read of the medium.
int read_error(int e) {
    return (e == EACCES || e == EPERM) ? err::PERMISSION_DENIED : err::PATH_FILE_ACCESS_ERROR;
}

fs::path real_folder(const fs::path& root) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(root, ec);
    if (ec) real = fs::absolute(root, ec).lexically_normal();
    if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();  // no trailing "/"
    return real;
}

}  // namespace

Files::Files(fs::path root) : root_(std::move(root)), real_root_(real_folder(root_)) {}

// Whether a real path is the root or lies below it.
bool Files::inside_root(const fs::path& real) const {
    auto it = real.begin();
    for (const fs::path& part : real_root_) {
        if (it == real.end() || *it != part) return false;
        ++it;
    }
    return true;
}

std::optional<fs::path> Files::resolve(std::string_view name) const {
    const auto parts = name_parts(name);
    if (!parts) return std::nullopt;
    fs::path path = root_;
    for (const std::string& part : *parts) {
        fs::path exact = path / part;
        std::error_code ec;
        if (fs::exists(exact, ec) || !fs::is_directory(path, ec)) {
            path = std::move(exact);
            continue;
        }
        // Only folders inside the root are listed.
        const fs::path real = fs::canonical(path, ec);
        if (ec || !inside_root(real)) return std::nullopt;
        path = find_ignoring_case(path, part).value_or(std::move(exact));
    }
    return path;
}

// The error for a name that is not a regular file inside the root.
int Files::refusal(const fs::path& path) const {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (!ec) return inside_root(real) ? err::FILE_NOT_FOUND : err::PERMISSION_DENIED;
    const int e = ec.value();
    if (e == EACCES || e == EPERM) return err::PERMISSION_DENIED;
    if (e == ENOTDIR) return err::PATH_NOT_FOUND;
    if (e != ENOENT) return err::FILE_NOT_FOUND;
    // Missing: the file itself, or a folder on the way to it.
    const fs::path folder = fs::canonical(path.parent_path(), ec);
    if (ec) return (ec.value() == EACCES || ec.value() == EPERM) ? err::PERMISSION_DENIED : err::PATH_NOT_FOUND;
    if (!inside_root(folder)) return err::PERMISSION_DENIED;
    return fs::is_directory(folder, ec) ? err::FILE_NOT_FOUND : err::PATH_NOT_FOUND;
}

// Checks what a name opened, in case it changed after it was looked at: 0 for
// a regular file whose real path lies inside the root, else the refusal.
int Files::check_opened(int fd, const fs::path& path) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return err::FILE_NOT_FOUND;
    std::array<char, PATH_MAX> link{};
    const std::string fd_link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(fd_link.c_str(), link.data(), link.size());
    std::error_code ec;
    fs::path real;
    if (length > 0 && static_cast<std::size_t>(length) < link.size()) {
        real = std::string(link.data(), static_cast<std::size_t>(length));
    } else {
        real = fs::canonical(path, ec);  // without /proc: the name once more
        if (ec) return err::FILE_NOT_FOUND;
    }
    return inside_root(real) ? 0 : err::PERMISSION_DENIED;
}

OpenResult Files::open(std::string_view name) {
    // No file has a longer name; looking at such a name part by part would
    // take time that grows with the square of its parts.
    if (name.size() >= PATH_MAX) return {-1, err::FILE_NOT_FOUND};
    const auto path = resolve(name);
    if (!path) return {-1, err::PERMISSION_DENIED};
    // Only a regular file inside the root is opened: a pipe, a device or a
    // file that a link leads to outside is never touched.
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(*path, ec))) return {-1, refusal(*path)};
    if (const fs::path real = fs::canonical(*path, ec); ec || !inside_root(real)) return {-1, refusal(*path)};
    // Without waiting, should the name have become a pipe or a device meanwhile.
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == EACCES || e == EPERM) return {-1, err::PERMISSION_DENIED};
        return {-1, refusal(*path)};
    }
    if (const int refused = check_opened(fd, *path)) {
        ::close(fd);
        return {-1, refused};
    }
    const FileHandle h = next_++;
    open_[h] = OpenFile{fd, 0};
    return {h, 0};
}

BlockRead Files::read_at(FileHandle h, std::uint64_t position, std::span<std::uint8_t> into) {
    const auto it = open_.find(h);
    if (it == open_.end()) return {0, err::BAD_FILE_NAME_OR_NUMBER};
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {};
    const std::size_t wanted = std::min(into.size(), faults_.largest_read);
    ssize_t got = 0;
    do got = ::pread(it->second.descriptor, into.data(), wanted, static_cast<off_t>(position));
    while (got < 0 && errno == EINTR);
    if (got < 0) return {0, read_error(errno)};
    std::size_t count = static_cast<std::size_t>(got);
    // The faults of a test medium: the bytes before a failing one are handed out.
    if (count > 0 && faults_.fail_from < position + count && position < faults_.fail_to) {
        if (faults_.fail_from <= position) return {0, faults_.error};
        count = static_cast<std::size_t>(faults_.fail_from - position);
    }
    return {count, 0};
}

ByteRead Files::read_byte(FileHandle h) {
    const auto it = open_.find(h);
    if (it == open_.end()) return {-1, err::BAD_FILE_NAME_OR_NUMBER};
    std::uint8_t byte = 0;
    const BlockRead r = read_at(h, it->second.position, std::span<std::uint8_t>(&byte, 1));
    if (r.error != 0) return {-1, r.error};
    if (r.count == 0) return {-1, 0};
    ++it->second.position;
    return {byte, 0};
}

std::uint64_t Files::position(FileHandle h) const {
    const auto it = open_.find(h);
    return it == open_.end() ? 0 : it->second.position;
}

std::uint64_t Files::size(FileHandle h) const {
    const auto it = open_.find(h);
    if (it == open_.end()) return 0;
    struct stat st {};
    if (::fstat(it->second.descriptor, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void Files::close(FileHandle h) {
    const auto it = open_.find(h);
    if (it == open_.end()) return;
    ::close(it->second.descriptor);
    open_.erase(it);
}

void Files::close_all() {
    for (const auto& [h, f] : open_) ::close(f.descriptor);
    open_.clear();
}

}  // namespace signsim
