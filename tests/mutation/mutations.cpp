// The mutations of a data folder, one function per kind. Each picks its
// target (a file or folder of the data set) with the case's dice, changes it
// in place and says what it did.
#include "mutations.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace signsim::mutation {

namespace {

// Start-up files, route files and test files are drawn in these shares (%).
constexpr int START_UP_SHARE = 50;
// Test files get the rest of the hundred, 25%. A draw of 60 falls past 50 but below 75, so it
// picks a route file.
constexpr int ROUTE_SHARE = 25;
// A huge field holds from HUGE_MIN bytes up to HUGE_MIN << HUGE_DOUBLINGS.
constexpr std::size_t HUGE_MIN = 1000;
// The length is HUGE_MIN shifted left by a draw below HUGE_DOUBLINGS. A draw of 3 gives 8000
// bytes.
constexpr int HUGE_DOUBLINGS = 10;
// byte_flip changes from one up to this many positions in one file.
constexpr int MAX_FLIPS = 8;
// With `early` set, replace_field draws only among the first this many fields of a file.
constexpr std::size_t EARLY_FIELDS = 40;

// Each entry has a kind, its name for --kinds and the reports, its weight in draw_kind and whether
// --kinds safe includes it. A kind with weight 10 is drawn about twice as often as one with 5.
const std::vector<KindInfo> KINDS = {
    {Kind::BYTE_FLIP, "byte-flip", 10, true},
    {Kind::TRUNCATE, "truncate", 8, true},
    {Kind::HUGE_NUMBER, "huge-number", 8, false},
    {Kind::EDGE_NUMBER, "edge-number", 10, true},
    {Kind::HUGE_QUOTED_FIELD, "huge-quoted", 6, false},
    {Kind::HUGE_UNQUOTED_FIELD, "huge-unquoted", 6, false},
    {Kind::NUL_FILL, "nul-fill", 6, true},
    {Kind::EMPTY_FILE, "empty-file", 5, true},
    {Kind::MISSING_FILE, "missing-file", 6, true},
    {Kind::MISSING_FOLDER, "missing-folder", 4, true},
    {Kind::FOLDER_FOR_FILE, "folder-for-file", 5, true},
    {Kind::SYMLINK_OUTSIDE_FILE, "symlink-out-file", 5, false},
    {Kind::SYMLINK_OUTSIDE_FOLDER, "symlink-out-folder", 4, false},
    {Kind::SYMLINK_INSIDE, "symlink-inside", 5, false},
    {Kind::DEVICE, "device", 4, false},
    {Kind::FIFO, "fifo", 2, false},
    {Kind::SOCKET, "socket", 2, false},
    {Kind::LINE_ENDS, "line-ends", 6, true},
    {Kind::BYTE_26, "byte-26", 5, true},
    {Kind::LINE_SHUFFLE, "line-shuffle", 6, true},
    {Kind::CLIMBING_NAME, "climbing-name", 5, false},
    {Kind::MIDNIGHT, "midnight", 2, true},
};

// Reads the whole file in binary so that CR bytes and byte 26 survive unchanged. A file that
// cannot be opened reads as an empty string.
std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's contents outright; the trunc flag drops any old tail longer than the new
// bytes.
void write_bytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A half-open byte range [begin, end) into a file's bytes.
struct Span {
    std::size_t begin, end;
};

// The fields of a data file: runs between commas and line ends; a quoted
// field may hold both.
std::vector<Span> field_spans(const std::string& bytes) {
    // Example: for a,"b,c" CR LF d this gives three spans: a, then "b,c" with its quotes (the
    // comma inside is skipped), then d. A CR LF pair ends a single field, and an empty line gives
    // an empty span. A file ending in a line end gets no empty span after it, and only an empty
    // file gives no spans.
    std::vector<Span> spans;
    std::size_t begin = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != ',' && c != '\r' && c != '\n')) continue;
        spans.push_back({begin, i});
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < bytes.size()) spans.push_back({begin, bytes.size()});
    return spans;
}

// getline splits on LF only. The last line loses its LF, and any CR stays at the end of its line.
std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every line gets an LF. A file that had no final line end gains one after a split and join.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

// One case's work: the folders, the dice and the plan being written.
class Mutator {
public:
    Mutator(std::uint64_t seed, const fs::path& data, const fs::path& outside, CasePlan& plan)
        : dice_(seed), data_(data), outside_(outside), plan_(plan) {}

    Dice& dice() { return dice_; }
    void apply(Kind kind);

private:
    std::string change(Kind kind);
    std::string byte_flip();
    std::string truncate();
    std::string huge_number();
    std::string edge_number();
    std::string huge_field(bool quoted);
    std::string nul_fill();
    std::string empty_file();
    std::string missing_file();
    std::string missing_folder();
    std::string folder_for_file();
    std::string symlink_outside_file();
    std::string symlink_outside_folder();
    std::string symlink_inside();
    std::string device();
    std::string fifo();
    std::string socket_file();
    std::string line_ends();
    std::string byte_26();
    std::string line_shuffle();
    std::string climbing_name();
    std::string midnight();

    // A regular file of the data set, drawn by group; its name relative to the
    // data folder. Empty when none is left.
    std::string pick_file();
    std::string pick_folder();
    // A file of texts (programme, route files, alphabets, test lists, configuration).
    std::string pick_text_file();
    fs::path at(const std::string& name) const { return data_ / name; }
    // Records a changed path in the plan, relative to the data folder.
    void touch(const std::string& name) { plan_.touched.push_back(name); }
    // Replaces a field drawn from the whole file, or from its first fields
    // (the stops and services that the session visits).
    std::string replace_field(const std::string& name, const std::string& value, bool early = false);
    // A link target for `name` pointing at `target`: absolute or relative.
    fs::path link_target(const std::string& name, const fs::path& target);
    std::string outside_name(const std::string& name) const;

    Dice dice_;
    fs::path data_;
    fs::path outside_;
    CasePlan& plan_;
};

std::string Mutator::pick_file() {
    std::vector<std::string> start_up, routes, tests;
    // Files are grouped by name: anything under jarat/ counts as a route file, and anything under
    // teszt/ or with tesz in its name counts as a test file. Symlinks are skipped so that links
    // made by an earlier mutation of the case are not picked again.
    for (const auto& e : fs::recursive_directory_iterator(data_)) {
        if (!e.is_regular_file() || e.is_symlink()) continue;
        const std::string name = fs::relative(e.path(), data_).generic_string();
        if (name == "README.md") continue;
        if (name.rfind("jarat/", 0) == 0) {
            routes.push_back(name);
        } else if (name.rfind("teszt/", 0) == 0 || name.find("tesz") != std::string::npos) {
            tests.push_back(name);
        } else {
            start_up.push_back(name);
        }
    }
    // Directory iteration order is unspecified, so each group is sorted to keep the dice's pick
    // the same for a given seed.
    for (auto* group : {&start_up, &routes, &tests}) std::sort(group->begin(), group->end());
    const auto draw = dice_.below(100);
    std::vector<std::string>* chosen = draw < START_UP_SHARE ? &start_up
                                       : draw < START_UP_SHARE + ROUTE_SHARE ? &routes
                                                                             : &tests;
    // If the drawn group is empty, the groups are tried in a fixed order after it. An empty string
    // comes back only when the data set holds no regular file at all.
    for (auto* group : {chosen, &start_up, &routes, &tests})
        if (!group->empty()) return dice_.pick(*group);
    return "";
}

std::string Mutator::pick_text_file() {
    std::vector<std::string> texts;
    for (const auto& e : fs::recursive_directory_iterator(data_)) {
        if (!e.is_regular_file() || e.is_symlink()) continue;
        const std::string name = fs::relative(e.path(), data_).generic_string();
        // The text files are top-level names holding tesz (the test lists), files under jarat/ and
        // prog/, config.lpx and fontok/abc.lpx. If none is found, any file is drawn instead.
        const bool list = name.find('/') == std::string::npos && name.find("tesz") != std::string::npos;
        if (list || name.rfind("jarat/", 0) == 0 || name.rfind("prog/", 0) == 0 || name == "config.lpx" ||
            name == "fontok/abc.lpx")
            texts.push_back(name);
    }
    std::sort(texts.begin(), texts.end());
    return texts.empty() ? pick_file() : dice_.pick(texts);
}

std::string Mutator::pick_folder() {
    std::vector<std::string> folders;
    // The data folder itself is not among the entries, so only subfolders can be drawn.
    for (const auto& e : fs::recursive_directory_iterator(data_))
        if (e.is_directory() && !e.is_symlink()) folders.push_back(fs::relative(e.path(), data_).generic_string());
    std::sort(folders.begin(), folders.end());
    return folders.empty() ? "" : dice_.pick(folders);
}

std::string Mutator::replace_field(const std::string& name, const std::string& value, bool early) {
    std::string bytes = read_bytes(at(name));
    const auto spans = field_spans(bytes);
    // Only an empty file has no spans, and then the value becomes the whole file.
    if (spans.empty()) {
        write_bytes(at(name), value);
        return name + ": whole file";
    }
    // Example: with 120 fields and `early` set, k is drawn below 40. The text reports k + 1, as in
    // field 7 of 120.
    const std::size_t k = dice_.index(early ? std::min(spans.size(), EARLY_FIELDS) : spans.size());
    const Span s = spans[k];
    bytes.replace(s.begin, s.end - s.begin, value);
    write_bytes(at(name), bytes);
    return name + ": field " + number_text(k + 1) + " of " + number_text(spans.size());
}

fs::path Mutator::link_target(const std::string& name, const fs::path& target) {
    // Half the time the link holds the absolute target. Otherwise it holds a path relative to the
    // link's own folder, so a link in prog/ climbs out with ../ steps.
    if (dice_.percent(50)) return target;
    return fs::relative(target, at(name).parent_path());
}

// Flattens the relative name into one component, so jarat/12.lpx becomes jarat_12.lpx and every
// copy sits directly in the outside folder.
std::string Mutator::outside_name(const std::string& name) const {
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    return flat;
}

std::string Mutator::byte_flip() {
    const std::string name = pick_file();
    std::string bytes = read_bytes(at(name));
    // An empty file gets one NUL byte so that there is a position to change.
    if (bytes.empty()) bytes.push_back('\0');
    const auto flips = 1 + dice_.below(MAX_FLIPS);
    std::string where;
    // Half of the changes XOR one drawn bit, and the others write a whole drawn byte. Positions
    // may repeat, and the text lists every one in order.
    for (std::uint64_t i = 0; i < flips; ++i) {
        const std::size_t pos = dice_.index(bytes.size());
        if (dice_.percent(50)) {
            bytes[pos] = static_cast<char>(bytes[pos] ^ (1 << dice_.below(8)));
        } else {
            bytes[pos] = static_cast<char>(dice_.below(256));
        }
        where += (i ? "," : "") + number_text(pos);
    }
    write_bytes(at(name), bytes);
    touch(name);
    return name + ": bytes changed at " + where;
}

std::string Mutator::truncate() {
    const std::string name = pick_file();
    const auto size = fs::file_size(at(name));
    // The kept length is drawn below the size. A 1200-byte file is cut to between 0 and 1199
    // bytes.
    const auto keep = dice_.below(size);
    fs::resize_file(at(name), keep);
    touch(name);
    return name + ": cut to " + number_text(keep) + " of " + number_text(size) + " bytes";
}

std::string Mutator::huge_number() {
    static const std::vector<std::string> magnitudes = {
        "1E+400", "-1D309", "99999999999999999999999", "&HFFFFFFFFFFFFFFFFFFFFFFFF", "&O7777777777777777777777777",
        "1.797693134862316E+308", "3.402823467E+38", "-3.5E38", "1E-400", "1E99999999999999999999"};
    const std::string name = pick_file();
    std::string value;
    // Half of the values are fixed out-of-range forms, including exponents, &H and &O prefixes,
    // and float limits. The other half are runs of nines from HUGE_MIN bytes up. When both later
    // draws hit, the leading-zeros form replaces the 0. form.
    if (dice_.percent(50)) {
        value = dice_.pick(magnitudes);
    } else {
        const std::size_t length = HUGE_MIN << dice_.below(HUGE_DOUBLINGS);
        value = std::string(length, '9');
        if (dice_.percent(30)) value = "0." + value;
        if (dice_.percent(30)) value = std::string(length, '0') + "1";
    }
    touch(name);
    // Values over 40 bytes are reported by length only, so the mutation text stays one readable
    // line.
    const std::string shown = value.size() > 40 ? "a number of " + number_text(value.size()) + " bytes" : value;
    return replace_field(name, value) + " = " + shown;
}

std::string Mutator::edge_number() {
    // These are boundary values around 16-bit and small counts, empty and blank fields, lone signs
    // and prefixes, and text that is not a number. A comma or quote in the value also changes how
    // the field splits on the next read.
    static const std::vector<std::string> values = {
        "0", "-1", "1", "2", "3", "6", "7", "199", "200", "201", "999", "1000", "1001", "32767", "-32768",
        "32768", "-32769", "65535", "0.5", "1.5", "2.5", "-0.5", "", " ", "-", ".", "E5", "&H", "&HFFFF",
        "&O177777", "1E38", "abc", "1,2", "\"5\"", "1 2", "+", "1D", "\t7\t"};
    const std::string name = pick_file();
    const std::string value = dice_.pick(values);
    touch(name);
    return replace_field(name, value) + " = \"" + value + "\"";
}

std::string Mutator::huge_field(bool quoted) {
    static const std::string text_bytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 \t-.:/()*";
    // 70% of huge fields go into a text file. In a quoted field, 2% of bytes are a comma or LF,
    // which field_spans keeps inside the field. 5% of bytes are drawn from 128 to 255.
    const std::string name = dice_.percent(70) ? pick_text_file() : pick_file();
    const std::size_t length = HUGE_MIN << dice_.below(HUGE_DOUBLINGS);
    std::string value;
    value.reserve(length + 2);
    for (std::size_t i = 0; i < length; ++i) {
        if (quoted && dice_.percent(2)) {
            value.push_back(dice_.percent(50) ? ',' : '\n');
        } else if (dice_.percent(5)) {
            value.push_back(static_cast<char>(128 + dice_.below(128)));
        } else {
            value.push_back(text_bytes[dice_.index(text_bytes.size())]);
        }
    }
    // In 20% of quoted fields the closing quote is left off, so a quote-aware reader would run to
    // the end of the file inside one field.
    const bool unclosed = quoted && dice_.percent(20);
    if (quoted) value = "\"" + value + (unclosed ? "" : "\"");
    touch(name);
    return replace_field(name, value, dice_.percent(60)) + " = a " + (quoted ? (unclosed ? "unclosed quoted" : "quoted") : "unquoted") +
           " field of " + number_text(length) + " bytes";
}

std::string Mutator::nul_fill() {
    const std::string name = pick_file();
    const auto size = fs::file_size(at(name));
    std::string bytes = read_bytes(at(name));
    std::string how;
    // Case 0 keeps the length. Case 1 rounds up to whole 4096-byte blocks with at least one block,
    // so 5000 bytes become 8192 and an empty file becomes 4096. The default case fills from a
    // drawn byte to the end; a draw equal to the size changes nothing.
    switch (dice_.below(3)) {
        case 0:
            bytes.assign(bytes.size(), '\0');
            how = "all " + number_text(size) + " bytes";
            break;
        case 1: {
            const std::size_t blocks = (bytes.size() + 4095) / 4096 * 4096;
            bytes.assign(std::max<std::size_t>(blocks, 4096), '\0');
            how = number_text(bytes.size()) + " bytes (whole blocks)";
            break;
        }
        default: {
            const std::size_t from = dice_.index(bytes.size() + 1);
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), '\0');
            how = "from byte " + number_text(from) + " of " + number_text(size);
        }
    }
    write_bytes(at(name), bytes);
    touch(name);
    return name + ": NUL bytes, " + how;
}

std::string Mutator::empty_file() {
    const std::string name = pick_file();
    // Resizing to zero keeps the same file in place, unlike missing_file, which removes it.
    fs::resize_file(at(name), 0);
    touch(name);
    return name + ": emptied";
}

std::string Mutator::missing_file() {
    const std::string name = pick_file();
    fs::remove(at(name));
    touch(name);
    return name + ": removed";
}

std::string Mutator::missing_folder() {
    const std::string name = pick_folder();
    if (name.empty()) return "no folder left";
    // remove_all takes the whole subtree, so every file under the folder goes missing at once.
    fs::remove_all(at(name));
    touch(name);
    return name + "/: removed";
}

std::string Mutator::folder_for_file() {
    const std::string name = pick_file();
    fs::remove(at(name));
    fs::create_directory(at(name));
    const bool filled = dice_.percent(50);
    // Half the time the folder holds a small file, so a reader that walks into it finds a name to
    // open.
    if (filled) write_bytes(at(name) / "1.lpx", "1,2,3\n");
    touch(name);
    return name + ": a folder" + (filled ? " with a file in it" : "") + " in its place";
}

std::string Mutator::symlink_outside_file() {
    const std::string name = pick_file();
    const fs::path copy = outside_ / outside_name(name);
    // The contents are copied before the file is replaced by a link, so a read through the link
    // still gets the original bytes, from outside the data folder. overwrite_existing lets a
    // second mutation of the same case reuse the flat name.
    fs::copy_file(at(name), copy, fs::copy_options::overwrite_existing);
    fs::remove(at(name));
    const fs::path target = link_target(name, copy);
    fs::create_symlink(target, at(name));
    touch(name);
    return name + ": a link to a copy outside, " + target.string();
}

std::string Mutator::symlink_outside_folder() {
    const std::string name = pick_folder();
    if (name.empty()) return "no folder left";
    const fs::path moved = outside_ / outside_name(name);
    // The whole tree is moved rather than copied. If fs::rename fails, for example across file
    // systems, it throws a filesystem_error, and apply records the mutation as not done.
    fs::rename(at(name), moved);
    const fs::path target = link_target(name, moved);
    fs::create_directory_symlink(target, at(name));
    touch(name);
    return name + "/: a link to the folder moved outside, " + target.string();
}

std::string Mutator::symlink_inside() {
    const std::string name = pick_file();
    fs::remove(at(name));
    fs::path target;
    std::string how;
    // This gives five shapes: a link to another data file, to a name that does not exist, to its
    // own name (a loop on resolution), to its own folder, or to the data folder. Case 0 draws a
    // second file, which uses more dice draws.
    switch (dice_.below(5)) {
        case 0: {
            const std::string other = pick_file();
            target = other.empty() ? fs::path("nowhere.lpx") : fs::relative(at(other), at(name).parent_path());
            how = "a link to another file";
            break;
        }
        case 1:
            target = "nowhere.lpx";
            how = "a dangling link";
            break;
        case 2:
            target = at(name).filename();
            how = "a link to itself";
            break;
        case 3:
            target = ".";
            how = "a link to its own folder";
            break;
        default:
            target = fs::relative(data_, at(name).parent_path());
            how = "a link to the data folder";
    }
    fs::create_symlink(target, at(name));
    touch(name);
    return name + ": " + how + ", " + target.string();
}

std::string Mutator::device() {
    struct Device {
        const char* path;
        unsigned major, minor;
    };
    // These are the character device numbers of the named Linux devices, used only when a real
    // node is made.
    static const std::vector<Device> devices = {
        {"/dev/zero", 1, 5}, {"/dev/null", 1, 3}, {"/dev/urandom", 1, 9}, {"/dev/full", 1, 7}};
    const std::string name = pick_file();
    const Device& d = dice_.pick(devices);
    fs::remove(at(name));
    // mknod of a character device needs privilege, so a real node is tried only as root and only
    // on half the draws. In every other case, including a failed mknod, the file becomes a symlink
    // to the device.
    if (::geteuid() == 0 && dice_.percent(50) &&
        ::mknod(at(name).c_str(), S_IFCHR | 0644, makedev(d.major, d.minor)) == 0) {
        touch(name);
        return name + ": a device node like " + d.path;
    }
    fs::create_symlink(d.path, at(name));
    touch(name);
    return name + ": a link to " + d.path;
}

std::string Mutator::fifo() {
    const std::string name = pick_file();
    fs::remove(at(name));
    ::mkfifo(at(name).c_str(), 0644);
    touch(name);
    return name + ": a FIFO";
}

std::string Mutator::socket_file() {
    const std::string name = pick_file();
    fs::remove(at(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = at(name).string();
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool bound = false;
    // The path must fit in sun_path with room left for the terminating NUL, which the zeroed
    // address provides. bind creates the socket file, and it stays after the descriptor is closed.
    if (s >= 0 && path.size() < sizeof(address.sun_path)) {
        std::copy(path.begin(), path.end(), address.sun_path);
        bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    if (s >= 0) ::close(s);
    // When the socket could not be made, the file becomes a FIFO, so the entry is still not a
    // regular file.
    if (!bound) ::mkfifo(at(name).c_str(), 0644);
    touch(name);
    return name + (bound ? ": a socket" : ": a FIFO (the socket's path is too long)");
}

std::string Mutator::line_ends() {
    struct Game {
        const char* what;
        const char* line_end;  // what every LF becomes
    };
    static const std::vector<Game> games = {{"CR LF", "\r\n"}, {"CR", "\r"},     {"LF CR", "\n\r"},
                                            {"none", ""},      {"LF LF", "\n\n"}, {"CR CR", "\r\r"},
                                            {"blank", " "},    {"tab", "\t"}};
    const std::string name = pick_file();
    const std::string bytes = read_bytes(at(name));
    std::string out;
    std::string what;
    // There are ten variants. Draws 0 to 7 rewrite every LF with a game's line end; existing CR
    // bytes stay, so CR LF on a CR LF file gives CR CR LF. Draw 8 strips trailing line ends, and
    // draw 9 appends empty lines.
    const auto variant = dice_.below(games.size() + 2);
    if (variant < games.size()) {
        const Game& g = games[variant];
        for (char c : bytes) {
            if (c == '\n') {
                out += g.line_end;
            } else {
                out.push_back(c);
            }
        }
        what = std::string("every line end made ") + g.what;
    } else if (variant == games.size()) {
        out = bytes;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        what = "the last line end removed";
    } else {
        out = bytes + "\n\n\r\n";
        what = "empty lines appended";
    }
    write_bytes(at(name), out);
    touch(name);
    return name + ": " + what;
}

std::string Mutator::byte_26() {
    const std::string name = pick_file();
    std::string bytes = read_bytes(at(name));
    std::string what;
    // Byte 26 can go at a drawn position (the end included), at the start, after the end with more
    // bytes following it, or in place of about one LF in ten.
    switch (dice_.below(4)) {
        case 0: {
            const std::size_t pos = dice_.index(bytes.size() + 1);
            bytes.insert(pos, 1, '\x1a');
            what = "inserted at " + number_text(pos);
            break;
        }
        case 1:
            bytes.insert(0, 1, '\x1a');
            what = "at the start";
            break;
        case 2:
            bytes += "\x1a\x1a garbage after the end\n";
            what = "appended, with bytes after it";
            break;
        default: {
            std::size_t count = 0;
            for (char& c : bytes)
                if (c == '\n' && dice_.percent(10)) c = '\x1a', ++count;
            what = number_text(count) + " line ends replaced";
        }
    }
    write_bytes(at(name), bytes);
    touch(name);
    return name + ": byte 26 " + what;
}

std::string Mutator::line_shuffle() {
    const std::string name = pick_file();
    auto lines = split_lines(read_bytes(at(name)));
    // An empty file gets one empty line, so that a and b are valid indexes.
    if (lines.empty()) lines.emplace_back();
    // a and b are drawn independently and may be equal; a swap of a line with itself leaves the
    // file as it was apart from the line-end normalisation in join_lines.
    const std::size_t a = dice_.index(lines.size());
    const std::size_t b = dice_.index(lines.size());
    std::string what;
    switch (dice_.below(5)) {
        case 0:
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(a));
            what = "line " + number_text(a + 1) + " removed";
            break;
        case 1:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(a), lines[a]);
            what = "line " + number_text(a + 1) + " doubled";
            break;
        case 2:
            std::swap(lines[a], lines[b]);
            what = "lines " + number_text(a + 1) + " and " + number_text(b + 1) + " swapped";
            break;
        case 3:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(a), "");
            what = "an empty line before line " + number_text(a + 1);
            break;
        default: {
            std::string garbage;
            // The random line holds 1 to 40 bytes, none of them NUL. An LF among them splits it
            // into more lines when the file is read back.
            for (auto n = 1 + dice_.below(40); n > 0; --n) garbage.push_back(static_cast<char>(1 + dice_.below(255)));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(a), garbage);
            what = "a line of random bytes before line " + number_text(a + 1);
        }
    }
    write_bytes(at(name), join_lines(lines));
    touch(name);
    return name + ": " + what;
}

// Replaces a name that the system builds a path from (the programme's name,
// a route file, a test picture) by one that climbs out or is otherwise odd.
// A copy of the file that the climbing names point at waits outside, so that
// a read of it shows.
std::string Mutator::climbing_name() {
    // Each entry names a file, the folder the system reads that name in, the field holding the
    // name, and, for record-based files, how many fields a record has.
    struct Site {
        std::string file;     // the file that holds the name
        std::string folder;   // the folder the name is taken in
        std::size_t field;    // which field (from 0) of the file; npos: the last
        std::size_t stride;   // fields per record, when a record is drawn
    };
    static const std::vector<Site> sites = {
        {"config.lpx", "prog", std::string::npos, 0},
        {"prog/menetrend.lpx", "jarat", 2, 8},
        {"prog/menetrend.lpx", "jarat", 3, 8},
        {"hwteszt.lpx", "teszt", 1, 1},
        {"kepteszb.lpx", "teszt/belso", 1, 1},
    };
    const Site& site = dice_.pick(sites);
    if (!fs::is_regular_file(at(site.file))) return site.file + ": not there to change";
    std::string bytes = read_bytes(at(site.file));
    const auto spans = field_spans(bytes);
    if (spans.empty()) return site.file + ": no field to change";
    std::size_t k = site.field == std::string::npos ? spans.size() - 1 : site.field;
    // Example: menetrend.lpx with field 2, stride 8 and 50 spans draws a record below 6. Record 3
    // gives k = 2 + 24 = 26. The min below keeps k inside the file.
    if (site.stride > 0) k += site.stride * dice_.index(spans.size() / site.stride);
    k = std::min(k, spans.size() - 1);
    const Span s = spans[k];
    std::string old_name = bytes.substr(s.begin, s.end - s.begin);
    const fs::path original = at(site.folder) / (old_name + ".lpx");
    // The climb from the name's folder back to the data folder's parent.
    std::string up;
    // Example: folder prog has no slash, which gives depth 2 and the climb ..\..\. Folder
    // teszt/belso gives three steps.
    for (auto depth = std::count(site.folder.begin(), site.folder.end(), '/') + 2; depth > 0; --depth) up += "..\\";
    const std::vector<std::string> names = {
        up + "outside\\" + old_name,    "../" + up + "outside/" + old_name, "\\etc\\hostname",
        "/etc/hostname",                "C:\\" + old_name,                  "\\\\server\\share\\" + old_name,
        ".",                            "..",                               "",
        std::string(300, 'x'),          "\"" + old_name + std::string("\0x\"", 3),          old_name + " .",
        old_name + "\\..\\" + old_name, "~/" + old_name};
    const std::string& value = dice_.pick(names);
    std::error_code ec;
    // When the file named by the old name exists, a copy goes to the outside folder under that
    // name, so a climbing name that reaches it opens a real file. The error_code forms keep a
    // failed copy from ending the mutation.
    if (fs::is_regular_file(original, ec)) {
        fs::copy_file(original, outside_ / (old_name + ".lpx"), fs::copy_options::overwrite_existing, ec);
        touch(fs::relative(original, data_).generic_string());
    }
    bytes.replace(s.begin, s.end - s.begin, value);
    write_bytes(at(site.file), bytes);
    touch(site.file);
    std::string shown;
    // NUL bytes are shown as \0, so the embedded NUL in one of the names stays visible in the
    // text.
    for (char c : value) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    if (shown.size() > 40) shown = "a name of " + number_text(value.size()) + " bytes";
    return site.file + ": field " + number_text(k + 1) + " \"" + old_name + "\" = " + shown;
}

std::string Mutator::midnight() {
    // The draw gives 0.1 to 3.09 s before midnight. A draw of 150 gives 1.6 s, so start_time is
    // 86398.4. No file is changed, and nothing is touched.
    const double before = 0.1 + static_cast<double>(dice_.below(300)) / 100.0;
    plan_.start_time = 86400.0 - before;
    std::ostringstream text;
    text << "the clock starts " << before << " s before midnight";
    return text.str();
}

void Mutator::apply(Kind kind) {
    std::string text;
    try {
        text = change(kind);
    } catch (const fs::filesystem_error& e) {
        text = std::string("not done: ") + e.what();
    }
    plan_.mutations.push_back({kind, text});
}

std::string Mutator::change(Kind kind) {
    std::string text;
    switch (kind) {
        case Kind::BYTE_FLIP: text = byte_flip(); break;
        case Kind::TRUNCATE: text = truncate(); break;
        case Kind::HUGE_NUMBER: text = huge_number(); break;
        case Kind::EDGE_NUMBER: text = edge_number(); break;
        case Kind::HUGE_QUOTED_FIELD: text = huge_field(true); break;
        case Kind::HUGE_UNQUOTED_FIELD: text = huge_field(false); break;
        case Kind::NUL_FILL: text = nul_fill(); break;
        case Kind::EMPTY_FILE: text = empty_file(); break;
        case Kind::MISSING_FILE: text = missing_file(); break;
        case Kind::MISSING_FOLDER: text = missing_folder(); break;
        case Kind::FOLDER_FOR_FILE: text = folder_for_file(); break;
        case Kind::SYMLINK_OUTSIDE_FILE: text = symlink_outside_file(); break;
        case Kind::SYMLINK_OUTSIDE_FOLDER: text = symlink_outside_folder(); break;
        case Kind::SYMLINK_INSIDE: text = symlink_inside(); break;
        case Kind::DEVICE: text = device(); break;
        case Kind::FIFO: text = fifo(); break;
        case Kind::SOCKET: text = socket_file(); break;
        case Kind::LINE_ENDS: text = line_ends(); break;
        case Kind::BYTE_26: text = byte_26(); break;
        case Kind::LINE_SHUFFLE: text = line_shuffle(); break;
        case Kind::CLIMBING_NAME: text = climbing_name(); break;
        case Kind::MIDNIGHT: text = midnight(); break;
    }
    return text;
}

// This is a weighted draw. For kinds byte-flip (10) and truncate (8) the total is 18. A draw of 12
// leaves 2 after byte-flip, then -6 after truncate, so truncate is chosen.
Kind draw_kind(Dice& dice, const std::vector<Kind>& kinds) {
    int total = 0;
    for (Kind k : kinds) total += info(k).weight;
    auto draw = static_cast<int>(dice.below(static_cast<std::uint64_t>(total)));
    for (Kind k : kinds) {
        draw -= info(k).weight;
        if (draw < 0) return k;
    }
    return kinds.back();
}

}  // namespace

const std::vector<KindInfo>& kind_table() { return KINDS; }

// An unknown kind falls back to the table's first entry rather than failing.
const KindInfo& info(Kind kind) {
    for (const auto& k : KINDS)
        if (k.kind == kind) return k;
    return KINDS.front();
}

// all and safe stand alone and are not mixed with names. A comma list maps each name in order,
// duplicates included. Any unknown or empty name, as in a leading comma, makes the result empty,
// which the caller treats as a usage error; so does an empty string.
std::vector<Kind> parse_kinds(std::string_view list) {
    std::vector<Kind> kinds;
    for (const auto& k : KINDS)
        if (list == "all" || (list == "safe" && k.safe)) kinds.push_back(k.kind);
    if (list == "all" || list == "safe") return kinds;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const auto it = std::find_if(KINDS.begin(), KINDS.end(), [&](const KindInfo& k) { return name == k.name; });
        if (it == KINDS.end()) return {};
        kinds.push_back(it->kind);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return kinds;
}

CasePlan mutate_folder(std::uint64_t seed, const std::vector<Kind>& kinds, const fs::path& data,
                       const fs::path& outside) {
    CasePlan plan;
    plan.seed = seed;
    Mutator m(seed, data, outside, plan);
    // A single draw sets how many mutations the case gets: 0 to 59 gives one, 60 to 84 two, and 85
    // up three. Each mutation then draws its kind and targets from the same dice, in order.
    const auto draw = m.dice().below(100);
    const int count = draw < 60 ? 1 : draw < 85 ? 2 : 3;
    for (int i = 0; i < count && !kinds.empty(); ++i) m.apply(draw_kind(m.dice(), kinds));
    return plan;
}

// The plan reads as kind: text pairs joined by semicolons, as in the reports and mutations.txt.
std::string describe(const CasePlan& plan) {
    std::string out;
    for (const auto& a : plan.mutations) {
        if (!out.empty()) out += "; ";
        out += std::string(info(a.kind).name) + ": " + a.text;
    }
    return out;
}

}  // namespace signsim::mutation
