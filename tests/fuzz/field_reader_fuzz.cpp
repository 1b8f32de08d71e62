// Fuzz target for the data-file field reader.
//
// Input: the first byte gives the number of operations (0-32), the next bytes
// choose them (a 16-bit number, a single-precision number, a text, the end
// test, or a loop reading fields until the end), the rest is the content of
// the file. Every dialog is answered Yes. Besides crashes and sanitizer
// findings, the target stops on:
// - an error other than 6 "Overflow" or 62 "Input past end of file";
// - a position past the data, or past the first byte 26;
// - a loop of field reads that does not reach the end within one read per byte;
// - a different outcome when the bytes after the first 26 are changed: nothing
//   after that byte may ever be read;
// - a different outcome when every read of the file hands out only a few
//   bytes (1-4, chosen by the input): the window's edges change nothing;
// - on a medium that fails from a byte chosen by the input: an outcome before
//   the first failed field other than on a sound medium, a failed field that
//   delivers anything or reports anything but the one failure, a field after
//   it that does not fail the same way, or a position past the failing byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "tests/host/headless.h"
#include "sign/field_reader.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "field reader fuzz: %s\n", what);
    std::abort();
}

// A private folder for the file, removed at exit.
const fs::path& work_folder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path p = base / ("signsim-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(work_folder(), ignored);
        });
        return p;
    }();
    return folder;
}

void write_file(std::string_view bytes) {
    static std::optional<std::string> written;  // the file holds these bytes already
    if (written == bytes) return;
    written = std::string(bytes);
    std::ofstream out(work_folder() / "f.lpx", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write the input file");
}

enum Op { INT16, SINGLE, TEXT, END_TEST, DRAIN, OP_COUNT };

// The outcome of one operation (the open first): what it answered or read,
// then the dialogs it raised.
struct Outcome {
    std::string answer;
    std::vector<int> errors;
    bool operator==(const Outcome&) const = default;
};

// Runs the operations on `content` read from the given medium and returns
// the outcome of the open and of every operation.
std::vector<Outcome> run(signsim::Headless& h, std::string_view ops, std::string_view content,
                         const signsim::MediumFaults& medium) {
    write_file(content);
    h.dialogs.clear();
    h.platform().files().set_medium_faults(medium);
    signsim::FieldReader r(h.platform());
    std::vector<Outcome> outcomes;
    auto finish = [&](std::string answer) {
        Outcome o{std::move(answer), h.error_numbers()};
        h.dialogs.clear();
        outcomes.push_back(std::move(o));
    };
    r.file_open("f.lpx");
    if (!r.is_open()) fail("the file did not open");
    finish("open");

    const std::size_t sub = content.find('\x1a');
    const std::size_t limit = std::min(sub == std::string_view::npos ? content.size() : sub,
                                       static_cast<std::size_t>(std::min<std::uint64_t>(medium.fail_from, content.size())));
    auto read_one = [&](int kind) {
        std::string answer;
        bool ok = false;
        if (kind == INT16) {
            std::int16_t v = 77;
            ok = r.file_input_number(v);
            answer = (ok ? "i" : "I") + std::to_string(v);
        } else if (kind == SINGLE) {
            float v = 77;
            ok = r.file_input_number(v);
            std::string bits(sizeof v, '\0');
            std::memcpy(bits.data(), &v, sizeof v);
            answer = (ok ? "f" : "F") + bits;
        } else {
            std::string v = "kept";
            ok = r.file_input_string(v);
            if (v.size() > content.size() && v != "kept") fail("a text longer than the file");
            answer = (ok ? "t" : "T") + std::to_string(v.size()) + ":" + v;
        }
        return answer;
    };

    for (const unsigned char op : ops) {
        const int kind = op % OP_COUNT;
        if (kind == END_TEST) {
            finish(r.file_eof() ? "E" : "e");
        } else if (kind == DRAIN) {
            // Every field read consumes a byte or meets the end; on a failing
            // medium the file is at its end after the first failed field.
            finish("D");
            std::size_t reads = 0;
            while (!r.file_eof()) {
                if (++reads > content.size() + 1) fail("a loop of field reads never met the end");
                finish(read_one((op / OP_COUNT) % 3));
            }
        } else {
            finish(read_one(kind));
        }
        if (r.position() > limit) fail("read past the data, past byte 26 or past a failing byte");
    }
    r.file_close();
    if (h.platform().files().open_count() != 0) fail("the file was left open");
    return outcomes;
}

void check_errors(const std::vector<Outcome>& outcomes) {
    for (const Outcome& o : outcomes) {
        for (const int e : o.errors) {
            if (e != signsim::err::NUMERIC_OVERFLOW && e != signsim::err::INPUT_PAST_END) fail("an unexpected error");
        }
    }
}

// A failed field delivers nothing: 0 or the empty text, and the one failure.
bool failed_field(const std::string& answer) {
    static const std::string single_zero("F\0\0\0\0", 5);
    return answer == "I0" || answer == single_zero || answer == "T0:";
}

// The outcomes on a medium that fails from a byte, against those on a sound
// one: the same up to the first failure, then every field fails alone and the
// file is at its end.
void check_failing_medium(const std::vector<Outcome>& sound, const std::vector<Outcome>& failing, int error) {
    std::size_t i = 0;
    for (; i < failing.size(); ++i) {
        const auto& errors = failing[i].errors;
        if (std::find(errors.begin(), errors.end(), error) != errors.end()) break;
        if (failing[i] != sound[i]) fail("an outcome before the failure differs from a sound medium");
    }
    if (i == failing.size()) return;
    if (failing[i].errors != std::vector<int>{error}) fail("a failed read reported more than its failure");
    if (i > 0 && !failed_field(failing[i].answer)) fail("a field cut by a failed read delivered something");
    for (++i; i < failing.size(); ++i) {
        const Outcome& o = failing[i];
        if (o.answer == "e") fail("the end test after a failed read did not report the end");
        if ((o.answer == "E" || o.answer == "D") && o.errors.empty()) continue;
        if (!failed_field(o.answer) || o.errors != std::vector<int>{error})
            fail("a field after a failed read did not fail alone");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static signsim::Headless host(work_folder());  // answers every dialog Yes
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t op_count = std::min<std::size_t>(input[0] % 33u, size - 1);
    const std::string_view ops = input.substr(1, op_count);
    const std::string_view content = input.substr(1 + op_count);

    const std::vector<Outcome> sound = run(host, ops, content, {});
    check_errors(sound);

    const std::size_t sub = content.find('\x1a');
    if (sub != std::string_view::npos) {
        // The same file with other bytes after its first 26 must read the same.
        std::string changed(content.substr(0, sub + 1));
        changed += "1,\"x\r\n 2";
        for (std::size_t i = sub + 1; i < content.size(); ++i) changed += static_cast<char>(content[i] ^ 0x55);
        if (run(host, ops, changed, {}) != sound) fail("bytes after byte 26 changed the outcome");
    }

    // Short reads, and a medium failing from a byte, both chosen by the input.
    std::size_t choice = input.size();
    for (const unsigned char op : ops) choice = choice * 31 + op;
    const std::size_t largest_read = 1 + choice % 4;
    if (run(host, ops, content, {.largest_read = largest_read}) != sound) fail("short reads changed the outcome");
    const signsim::MediumFaults failing{.fail_from = (choice / 4) % (content.size() + 1),
                                        .error = (choice & 64) != 0 ? signsim::err::PERMISSION_DENIED
                                                                    : signsim::err::PATH_FILE_ACCESS_ERROR,
                                        .largest_read = largest_read};
    check_failing_medium(sound, run(host, ops, content, failing), failing.error);
    return 0;
}
