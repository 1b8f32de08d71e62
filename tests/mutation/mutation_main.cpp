// The data-folder mutation run: the whole system, on the headless host, over
// damaged copies of the data set, looking for crashes, sanitizer reports,
// hangs, runaway memory and reads out of the data folder.
//
// Usage (scripts/mutation.sh builds it with AddressSanitizer and
// UndefinedBehaviorSanitizer and runs it for a given time):
//
//   data_mutation [--minutes M | --cases N] [--first-seed S] [--jobs J]
//                 [--limit SECONDS] [--memory MB] [--kinds all|safe|k1,k2,...]
//                 [--data FOLDER] [--work FOLDER]
//   data_mutation --replay SEED [--kinds ...] [--limit SECONDS] [--data ...] [--work ...]
//
// Each case (one seed) copies the data set (--data, by default the source
// tree's data/) to <work>/seed-<S>/data, applies one to three mutations drawn
// from the seed (byte flips, truncation, huge numbers and fields, NUL-filled
// files as after a power loss, missing files and folders, a folder in place of
// a file, symlinks out of the folder and inside it, device files, FIFOs,
// sockets, line-end and byte-26 games, shuffled lines, names that climb out of
// the folder, a clock about to pass midnight) and runs the system on it in a
// child process: start-up, the main menu, three services (route entry, both
// directions, stops, page changes, "c", a test and its stop, "j", free mode,
// "0") and the three tests from the main menu, every dialog answered Yes.
// The run ends when the key script is used up (the host's idle-poll limit) or
// the system ends the process.
//
// A case is reported with its seed and mutations when its child crashes, a
// sanitizer reports, an exception escapes, it is still running at the time
// limit (60 s; the stack where it was is printed into the log), its resident
// memory passes the limit (2048 MB), or the system opened or read a file or
// listed a folder outside the data folder (watched with inotify). Its folder is then
// kept, with mutations.txt, log.txt (sanitizer output, the stack of a stopped
// case) and result.txt; other case folders are removed. --replay runs one
// seed in the foreground (same --kinds as the run that found it), keeps its
// folder and prints how the run ended; the time limit stands as an alarm.
// The exit code is 1 when any case found something, 2 on a usage error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "case_runner.h"

// Settings of the sanitizers for every case: stacks for UndefinedBehaviorSanitizer too.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

namespace signsim::mutation {
namespace {

constexpr auto POLL_PERIOD = std::chrono::milliseconds(20);
constexpr auto PROGRESS_PERIOD = std::chrono::seconds(60);
constexpr std::size_t SLOWEST_SHOWN = 5;
constexpr std::size_t OUTSIDE_SHOWN = 3;

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted = true; }

struct Options {
    Settings settings;
    std::string kinds_text = "all";
    double minutes = 0;
    std::uint64_t cases = 0;
    std::uint64_t first_seed = 1;
    unsigned jobs = 1;
    bool replay = false;
    std::uint64_t replay_seed = 0;
};

fs::path default_data(const char* argv0) {
#ifdef SIGNSIM_DATA_DIR
    if (fs::is_regular_file(fs::path(SIGNSIM_DATA_DIR) / "config.lpx")) return SIGNSIM_DATA_DIR;
#endif
    const fs::path beside = fs::absolute(argv0).parent_path();
    if (fs::is_regular_file(beside / "data" / "config.lpx")) return beside / "data";
    return beside;
}

bool parse(int argc, char** argv, Options& o) {
    o.settings.data = default_data(argv[0]);
    o.settings.work = fs::temp_directory_path() / ("signsim-mutation-" + std::to_string(::getpid()));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        try {
            if (arg == "--minutes") o.minutes = std::stod(value);
            else if (arg == "--cases") o.cases = std::stoull(value);
            else if (arg == "--first-seed") o.first_seed = std::stoull(value);
            else if (arg == "--jobs") o.jobs = static_cast<unsigned>(std::max(1ULL, std::stoull(value)));
            else if (arg == "--limit") o.settings.limit_seconds = std::stod(value);
            else if (arg == "--memory") o.settings.memory_mb = std::stoull(value);
            else if (arg == "--kinds") o.kinds_text = value;
            else if (arg == "--data") o.settings.data = fs::absolute(value);
            else if (arg == "--work") o.settings.work = fs::absolute(value);
            else if (arg == "--replay") o.replay = true, o.replay_seed = std::stoull(value);
            else return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    o.settings.kinds = parse_kinds(o.kinds_text);
    if (o.minutes <= 0 && o.cases == 0) o.cases = 10;
    return !o.settings.kinds.empty();
}

std::string replay_command(const Options& o) {
    return "data_mutation --replay SEED --kinds " + o.kinds_text + " --data " + o.settings.data.string();
}

void print_case(std::ostream& out, const CaseReport& r) {
    const char* what = r.verdict != Verdict::PASSED ? name(r.verdict)
                       : r.read_outside              ? "read outside the folder"
                                                     : "opened outside the folder, read nothing";
    out << "seed " << r.seed << ": " << what << " after "
        << std::fixed << std::setprecision(1) << r.seconds << " s";
    if (!r.detail.empty()) out << " (" << r.detail << ")";
    out << "\n    mutations: " << describe(r.plan) << "\n";
    for (std::size_t i = 0; i < r.outside.size() && i < OUTSIDE_SHOWN; ++i)
        out << "    outside the data folder: " << r.outside[i] << "\n";
    if (r.outside.size() > OUTSIDE_SHOWN) out << "    ... and " << r.outside.size() - OUTSIDE_SHOWN << " more\n";
    for (const auto& f : r.frames) out << "    at " << f << "\n";
    if (!r.folder.empty()) out << "    folder: " << r.folder.string() << "\n";
}

class Tally {
public:
    void add(const CaseReport& r) {
        if (r.verdict == Verdict::INTERRUPTED) return;
        reports_.push_back(r);
    }
    std::size_t count() const { return reports_.size(); }
    std::size_t found() const {
        return static_cast<std::size_t>(
            std::count_if(reports_.begin(), reports_.end(), [](const CaseReport& r) { return r.found_something(); }));
    }
    void print(std::ostream& out, const Options& o, double minutes) const;

private:
    void print_outcomes(std::ostream& out) const;
    void print_kinds(std::ostream& out) const;
    void print_slowest(std::ostream& out) const;

    std::vector<CaseReport> reports_;
};

void Tally::print_outcomes(std::ostream& out) const {
    std::map<Verdict, std::size_t> verdicts;
    std::map<std::string, std::size_t> ends;
    std::size_t read_outside = 0, opened_outside = 0;
    for (const auto& r : reports_) {
        ++verdicts[r.verdict];
        if (r.verdict == Verdict::PASSED) ++ends[r.end];
        if (r.read_outside) ++read_outside;
        if (!r.outside.empty() && !r.read_outside) ++opened_outside;
    }
    out << "Outcomes:\n";
    for (Verdict v : {Verdict::PASSED, Verdict::CRASH, Verdict::SANITIZER, Verdict::HANG, Verdict::MEMORY,
                      Verdict::EXCEPTION})
        out << "  " << std::left << std::setw(26) << name(v) << std::right << std::setw(6) << verdicts[v] << "\n";
    out << "  " << std::left << std::setw(26) << "read outside the folder" << std::right << std::setw(6)
        << read_outside << "\n";
    out << "  " << std::left << std::setw(26) << "opened outside, read not" << std::right << std::setw(6)
        << opened_outside << "\n";
    out << "Passed cases ended:\n";
    for (const auto& [end, n] : ends) out << "  " << std::left << std::setw(26) << end << std::right << std::setw(6) << n << "\n";
}

void Tally::print_kinds(std::ostream& out) const {
    out << "Per mutation kind (cases that hold it; of them crash / sanitizer / hang / memory / exception / opened or read outside):\n";
    for (const auto& k : kind_table()) {
        std::size_t cases = 0;
        std::map<Verdict, std::size_t> v;
        std::size_t outside = 0;
        for (const auto& r : reports_) {
            const bool holds = std::any_of(r.plan.mutations.begin(), r.plan.mutations.end(),
                                           [&](const Applied& a) { return a.kind == k.kind; });
            if (!holds) continue;
            ++cases;
            ++v[r.verdict];
            if (!r.outside.empty()) ++outside;
        }
        out << "  " << std::left << std::setw(20) << k.name << std::right << std::setw(6) << cases << "   "
            << v[Verdict::CRASH] << " / " << v[Verdict::SANITIZER] << " / " << v[Verdict::HANG] << " / "
            << v[Verdict::MEMORY] << " / " << v[Verdict::EXCEPTION] << " / " << outside << "\n";
    }
}

void Tally::print_slowest(std::ostream& out) const {
    std::vector<const CaseReport*> passed;
    for (const auto& r : reports_)
        if (r.verdict == Verdict::PASSED) passed.push_back(&r);
    std::sort(passed.begin(), passed.end(), [](auto* a, auto* b) { return a->seconds > b->seconds; });
    if (passed.size() > SLOWEST_SHOWN) passed.resize(SLOWEST_SHOWN);
    out << "Slowest cases that ended in time:\n";
    for (const auto* r : passed)
        out << "  seed " << r->seed << ": " << std::fixed << std::setprecision(1) << r->seconds << " s  "
            << describe(r->plan) << "\n";
}

void Tally::print(std::ostream& out, const Options& o, double minutes) const {
    std::uint64_t last = o.first_seed;
    for (const auto& r : reports_) last = std::max(last, r.seed);
    out << "\n== Mutation run: " << reports_.size() << " cases (seeds " << o.first_seed << " to " << last << ") in "
        << std::fixed << std::setprecision(1) << minutes << " min; " << o.jobs << " jobs, limit "
        << o.settings.limit_seconds << " s, kinds " << o.kinds_text << "\n";
    print_outcomes(out);
    print_kinds(out);
    print_slowest(out);
    if (found() == 0) {
        out << "Nothing found.\n";
        return;
    }
    out << "Cases that found something (replay one with: " << replay_command(o) << "):\n";
    for (const auto& r : reports_)
        if (r.found_something()) print_case(out, r);
}

int run_cases(const Options& o) {
    fs::create_directories(o.settings.work);
    const auto services = read_services(o.settings.data);
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(o.minutes * 60));
    auto next_progress = began + PROGRESS_PERIOD;
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    std::vector<std::unique_ptr<CaseProcess>> running;
    Tally tally;
    std::uint64_t seed = o.first_seed;
    std::uint64_t started = 0;
    std::cout << "Mutation run on " << o.settings.data.string() << ", cases in " << o.settings.work.string() << "\n";
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const bool more = o.cases > 0 ? started < o.cases : now < deadline;
        while (!interrupted && more && running.size() < o.jobs && (o.cases > 0 ? started < o.cases : true)) {
            running.push_back(std::make_unique<CaseProcess>(prepare_case(seed++, o.settings, services), o.settings));
            ++started;
        }
        if (running.empty()) break;
        std::this_thread::sleep_for(POLL_PERIOD);
        for (auto it = running.begin(); it != running.end();) {
            if (interrupted) (*it)->interrupt();
            if (!interrupted && !(*it)->poll()) {
                ++it;
                continue;
            }
            const CaseReport r = (*it)->finish();
            if (r.found_something() && r.verdict != Verdict::INTERRUPTED) print_case(std::cout, r);
            tally.add(r);
            it = running.erase(it);
        }
        if (const auto after = std::chrono::steady_clock::now(); after > next_progress) {
            next_progress += PROGRESS_PERIOD;
            std::cout << "[" << std::chrono::duration_cast<std::chrono::minutes>(after - began).count() << " min] "
                      << tally.count() << " cases, " << tally.found() << " found something" << std::endl;
        }
    }
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60;
    tally.print(std::cout, o, minutes);
    if (interrupted) std::cout << "(interrupted)\n";
    return tally.found() > 0 ? 1 : 0;
}

int replay(const Options& o) {
    fs::create_directories(o.settings.work);
    const PreparedCase c = prepare_case(o.replay_seed, o.settings, read_services(o.settings.data));
    std::cout << "seed " << c.seed << ": " << describe(c.plan) << "\nfolder: " << c.folder.string() << "\n"
              << c.keys.size() << " keys; running..." << std::endl;
    run_case_here(c, o.settings.limit_seconds, false);
}

}  // namespace
}  // namespace signsim::mutation

int main(int argc, char** argv) {
    using namespace signsim::mutation;
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: data_mutation [--minutes M | --cases N] [--first-seed S] [--jobs J] [--limit SECONDS]\n"
                     "                     [--memory MB] [--kinds all|safe|KIND,...] [--data FOLDER] [--work FOLDER]\n"
                     "       data_mutation --replay SEED [same options]\nkinds:";
        for (const auto& k : kind_table()) std::cerr << " " << k.name;
        std::cerr << "\n";
        return 2;
    }
    return o.replay ? replay(o) : run_cases(o);
}
