// Reading the largest start-up file (12 288 numbers, 0-635, comma and line-end
// separated) with the field reader, against plain sequential reading and
// tokenising of the same bytes.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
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

void BM_FieldReaderScanOrder(benchmark::State& state) {
    signsim::Headless host(scan_order_file().folder());
    signsim::FieldReader reader(host.platform());
    for (auto _ : state) {
        reader.file_open("scan.lpx");
        std::int64_t sum = 0;
        for (int i = 0; i < NUMBER_COUNT; ++i) {
            std::int16_t v = 0;
            reader.file_input_number(v);
            sum += v;
        }
        reader.file_close();
        benchmark::DoNotOptimize(sum);
    }
    if (!host.dialogs.empty()) state.SkipWithError("the reader reported an error");
    state.SetItemsProcessed(state.iterations() * NUMBER_COUNT);
}
BENCHMARK(BM_FieldReaderScanOrder)->Unit(benchmark::kMicrosecond);

void BM_PlainTokeniseScanOrder(benchmark::State& state) {
    const fs::path path = scan_order_file().file();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * NUMBER_COUNT);
}
BENCHMARK(BM_PlainTokeniseScanOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
