// Reading the largest start-up file (12 288 numbers, 0-635, comma and line-end
// separated) with the field reader, against plain sequential reading and
// tokenising of the same bytes; and reading one long text.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/host/headless.h"
#include "sign/field_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int NUMBER_COUNT = 12288;
constexpr int NUMBERS_PER_LINE = 16;

// A scan-order-like file in a temporary folder, written once.
class ScanOrderFile {
public:
    ScanOrderFile() {
        folder_ = fs::temp_directory_path() / ("signsim-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::string bytes;
        for (int i = 0; i < NUMBER_COUNT; ++i) {
            bytes += std::to_string((i * 5) % 636);
            bytes += (i + 1) % NUMBERS_PER_LINE == 0 ? "\r\n" : ",";
        }
        std::ofstream(folder_ / "scan.lpx", std::ios::binary) << bytes;
    }
    ~ScanOrderFile() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path& folder() const { return folder_; }
    fs::path file() const { return folder_ / "scan.lpx"; }

private:
    fs::path folder_;
};

const ScanOrderFile& scan_order_file() {
    static const ScanOrderFile file;
    return file;
}

// One reading of the scan-order file with the field reader: the sum of its numbers.
std::int64_t read_scan_order(signsim::FieldReader& reader) {
    reader.file_open("scan.lpx");
    std::int64_t sum = 0;
    for (int i = 0; i < NUMBER_COUNT; ++i) {
        std::int16_t v = 0;
        reader.file_input_number(v);
        sum += v;
    }
    reader.file_close();
    return sum;
}

// A whole file, read at once.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The same bytes read whole and tokenised with from_chars.
std::int64_t tokenise_scan_order(const fs::path& path) {
    const std::string bytes = read_whole(path);
    std::int64_t sum = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        int v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec == std::errc()) sum += v;
        p = next == p ? p + 1 : next;
        while (p < end && (*p == ',' || *p == '\r' || *p == '\n')) ++p;
    }
    return sum;
}

void BM_FieldReaderScanOrder(benchmark::State& state) {
    signsim::Headless host(scan_order_file().folder());
    signsim::FieldReader reader(host.platform());
    for (auto _ : state) benchmark::DoNotOptimize(read_scan_order(reader));
    if (!host.dialogs.empty()) state.SkipWithError("the reader reported an error");
    state.SetItemsProcessed(state.iterations() * NUMBER_COUNT);
}
BENCHMARK(BM_FieldReaderScanOrder)->Unit(benchmark::kMicrosecond);

void BM_PlainTokeniseScanOrder(benchmark::State& state) {
    const fs::path path = scan_order_file().file();
    for (auto _ : state) benchmark::DoNotOptimize(tokenise_scan_order(path));
    state.SetItemsProcessed(state.iterations() * NUMBER_COUNT);
}
BENCHMARK(BM_PlainTokeniseScanOrder)->Unit(benchmark::kMicrosecond);

// Both readings in turn, so that a busy machine slows them alike: the counter
// `speed_of_plain` is the reader's speed as a share of plain tokenising (the
// aim is 0.5 or more).
void BM_FieldReaderAgainstPlainTokenise(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    signsim::Headless host(scan_order_file().folder());
    signsim::FieldReader reader(host.platform());
    const fs::path path = scan_order_file().file();
    Clock::duration reading{};
    Clock::duration tokenising{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(read_scan_order(reader));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(tokenise_scan_order(path));
        const auto t2 = Clock::now();
        reading += t1 - t0;
        tokenising += t2 - t1;
    }
    if (!host.dialogs.empty()) state.SkipWithError("the reader reported an error");
    state.counters["speed_of_plain"] =
        std::chrono::duration<double>(tokenising).count() / std::chrono::duration<double>(reading).count();
}
BENCHMARK(BM_FieldReaderAgainstPlainTokenise)->Unit(benchmark::kMicrosecond);

// A file holding one quoted text of 16 MB, written once.
constexpr std::size_t LONG_TEXT_BYTES = 16 << 20;
const fs::path& long_text_file() {
    static const fs::path path = [] {
        const fs::path p = scan_order_file().folder() / "long.lpx";
        std::ofstream(p, std::ios::binary) << '"' << std::string(LONG_TEXT_BYTES, 'x') << "\",1\r\n";
        return p;
    }();
    return path;
}

// The reader keeps a window of one block, reads the file a block at a time
// and takes the text a window at a time.
void BM_FieldReaderLongText(benchmark::State& state) {
    signsim::Headless host(long_text_file().parent_path());
    signsim::FieldReader reader(host.platform());
    for (auto _ : state) {
        reader.file_open("long.lpx");
        std::string text;
        reader.file_input_string(text);
        reader.file_close();
        benchmark::DoNotOptimize(text.data());
    }
    if (!host.dialogs.empty()) state.SkipWithError("the reader reported an error");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LONG_TEXT_BYTES));
}
BENCHMARK(BM_FieldReaderLongText)->Unit(benchmark::kMillisecond);

// The same file read by plain block reads appended to a text, as a reader
// must that does not know the length of the text beforehand.
void BM_PlainAppendLongText(benchmark::State& state) {
    std::array<char, 65536> block{};
    for (auto _ : state) {
        std::ifstream in(long_text_file(), std::ios::binary);
        std::string text;
        while (in.read(block.data(), block.size()) || in.gcount() > 0)
            text.append(block.data(), static_cast<std::size_t>(in.gcount()));
        benchmark::DoNotOptimize(text.find('"', 1));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LONG_TEXT_BYTES));
}
BENCHMARK(BM_PlainAppendLongText)->Unit(benchmark::kMillisecond);

}  // namespace
