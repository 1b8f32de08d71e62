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
//   after that byte may ever be read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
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
    std::ofstream out(work_folder() / "f.lpx", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write the input file");
}

enum Op { INT16, SINGLE, TEXT, END_TEST, DRAIN, OP_COUNT };

// Runs the operations on `content` and returns a transcript of every outcome.
std::string run(signsim::Headless& h, std::string_view ops, std::string_view content) {
    write_file(content);
    h.dialogs.clear();
    signsim::FieldReader r(h.platform());
    r.file_open("f.lpx");
    if (!h.dialogs.empty() || !r.is_open()) fail("the file did not open");

    const std::size_t sub = content.find('\x1a');
    const std::size_t limit = sub == std::string_view::npos ? content.size() : sub;
    std::string transcript;
    auto note_value = [&](const void* p, std::size_t n) { transcript.append(static_cast<const char*>(p), n); };
    auto read_one = [&](int kind) {
        if (kind == INT16) {
            std::int16_t v = 77;
            transcript += r.file_input_number(v) ? 'i' : 'I';
            note_value(&v, sizeof v);
        } else if (kind == SINGLE) {
            float v = 77;
            transcript += r.file_input_number(v) ? 'f' : 'F';
            note_value(&v, sizeof v);
        } else {
            std::string v = "kept";
            transcript += r.file_input_string(v) ? 't' : 'T';
            if (v.size() > content.size() && v != "kept") fail("a text longer than the file");
            transcript += std::to_string(v.size()) + ":" + v;
        }
    };

    for (const unsigned char op : ops) {
        const int kind = op % OP_COUNT;
        if (kind == END_TEST) {
            transcript += r.file_eof() ? 'E' : 'e';
        } else if (kind == DRAIN) {
            // Every field read consumes a byte or meets the end.
            std::size_t reads = 0;
            while (!r.file_eof()) {
                if (++reads > content.size() + 1) fail("a loop of field reads never met the end");
                read_one((op / OP_COUNT) % 3);
            }
            transcript += 'D';
        } else {
            read_one(kind);
        }
        if (r.position() > limit) fail("read past the data or past byte 26");
    }
    r.file_close();
    if (h.platform().files().open_count() != 0) fail("the file was left open");
    for (const int e : h.error_numbers()) {
        if (e != signsim::err::NUMERIC_OVERFLOW && e != signsim::err::INPUT_PAST_END) fail("an unexpected error");
        transcript += "!" + std::to_string(e);
    }
    return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static signsim::Headless host(work_folder());  // answers every dialog Yes
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t op_count = std::min<std::size_t>(input[0] % 33u, size - 1);
    const std::string_view ops = input.substr(1, op_count);
    const std::string_view content = input.substr(1 + op_count);

    const std::string first = run(host, ops, content);

    const std::size_t sub = content.find('\x1a');
    if (sub != std::string_view::npos) {
        // The same file with other bytes after its first 26 must read the same.
        std::string changed(content.substr(0, sub + 1));
        changed += "1,\"x\r\n 2";
        for (std::size_t i = sub + 1; i < content.size(); ++i) changed += static_cast<char>(content[i] ^ 0x55);
        if (run(host, ops, changed) != first) fail("bytes after byte 26 changed the outcome");
    }
    return 0;
}
