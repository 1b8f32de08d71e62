// The operator session of a mutation case and the run of the whole system on
// the headless host: start-up, the main menu, a few services, tests, the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mutations.h"

namespace signsim::mutation {

// Each reading of the headless clock advances it by this many seconds, so the
// start-up calibration ends after about a hundred readings and a page of the
// service display after page_seconds * 100 polls.
inline constexpr double TIME_STEP = 0.01;
// Empty polls, with the key script used up, before the run counts as ended.
inline constexpr std::uint64_t IDLE_POLLS = 3000;

// A programmed service as the operator types it, and its two route files.
struct Service {
    std::string typed;
    std::string route_files[2];
};

// The services of the unchanged data set's programme.
std::vector<Service> read_services(const fs::path& data);

// The keys of the case's session. Services whose route files the case
// changed (`touched`) are among those visited.
std::vector<std::string> operator_keys(std::uint64_t seed, const std::vector<Service>& services,
                                       const std::vector<std::string>& touched);

struct RunResult {
    std::string end;  // how the run ended
    std::uint64_t dialogs = 0;
    std::map<int, std::uint64_t> errors;  // error number -> dialogs
    std::uint64_t time_readings = 0;
    double seconds = 0;
};

// Runs the whole system on `data` with the keys, answering every dialog with
// Yes, until the key script is used up or the system ends the process.
// Exceptions other than the host's own ends pass through.
RunResult run_system(const fs::path& data, const std::vector<std::string>& keys, double start_time);

std::string format(const RunResult& r);

}  // namespace signsim::mutation
