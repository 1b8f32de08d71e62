// The operator session of a mutation case: route entry, both directions,
// stops, page changes, "c", a test run and its stop, "j", free mode, "0", and
// the three tests from the main menu; then the run of the system with it.
#include "session.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "console/main_menu.h"
#include "tests/host/headless.h"
#include "platform/keys.h"

namespace signsim::mutation {

namespace {

// A key that every menu ignores: one poll passes, and in the service loop one
// reading of the clock.
const std::string IDLE_KEY = "~";
constexpr int PAGE_POLLS = 300;  // three seconds of the bundled page time
constexpr std::size_t MAX_TYPED = 6;
// Dialogs kept by the host before they are counted and dropped.
constexpr std::size_t DIALOGS_KEPT = 4096;

std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back().push_back(c);
        }
    }
    return fields;
}

class Script {
public:
    explicit Script(std::uint64_t seed) : dice_(seed ^ 0x5e55107ULL) {}

    Script& key(const std::string& k) {
        keys_.push_back(k);
        return *this;
    }
    Script& keys(std::initializer_list<std::string> ks) {
        for (const auto& k : ks) key(k);
        return *this;
    }
    Script& wait(int polls) {
        keys_.insert(keys_.end(), static_cast<std::size_t>(polls), IDLE_KEY);
        return *this;
    }
    // Clears the number shown by the route entry, then types a new one.
    Script& type(const std::string& number) {
        for (std::size_t i = 0; i < MAX_TYPED; ++i) key(KEY_BACKSPACE);
        for (char c : number) key(std::string(1, c));
        return key(KEY_ENTER);
    }
    // A test runs for a while (one poll per step), then "0" stops it.
    Script& test(const std::string& which) {
        key(which);
        wait(static_cast<int>(200 + dice_.below(2000)));
        return key("0");
    }
    Dice& dice() { return dice_; }
    std::vector<std::string> take() { return std::move(keys_); }

private:
    Dice dice_;
    std::vector<std::string> keys_;
};

bool names_touched_file(const Service& s, const std::vector<std::string>& touched) {
    for (const auto& t : touched) {
        if (t == "jarat" || t == "prog" || t == "prog/menetrend.lpx") return true;
        for (const auto& f : s.route_files)
            if (!f.empty() && t == "jarat/" + f + ".lpx") return true;
    }
    return false;
}

// The two services typed in: those whose files were changed first, then drawn ones.
std::vector<std::string> chosen_numbers(Dice& dice, const std::vector<Service>& services,
                                        const std::vector<std::string>& touched) {
    std::vector<std::string> numbers;
    for (const auto& s : services)
        if (numbers.size() < 2 && names_touched_file(s, touched) && dice.percent(80)) numbers.push_back(s.typed);
    while (numbers.size() < 2) numbers.push_back(services.empty() ? "1" : dice.pick(services).typed);
    return numbers;
}

void fold_dialogs(Headless& h, RunResult& r) {
    for (const auto& d : h.dialogs) {
        ++r.dialogs;
        ++r.errors[d.error_number()];
    }
    h.dialogs.clear();
}

}  // namespace

std::vector<Service> read_services(const fs::path& data) {
    std::vector<Service> services;
    std::ifstream in(data / "prog" / "menetrend.lpx", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const auto f = csv_fields(line);
        if (f.size() >= 4 && !f[0].empty()) services.push_back({f[0], {f[2], f[3]}});
    }
    return services;
}

std::vector<std::string> operator_keys(std::uint64_t seed, const std::vector<Service>& services,
                                       const std::vector<std::string>& touched) {
    Script s(seed);
    const auto numbers = chosen_numbers(s.dice(), services, touched);
    const int page = PAGE_POLLS;
    // A service in direction 1: pages turn, stops step on, the other
    // direction, a test run and its stop.
    s.key("j").type(numbers[0]).key("1").wait(2 * page + 50);
    s.key(KEY_UP).wait(page / 2).keys({KEY_UP, KEY_UP}).wait(page + 20);
    s.key("c").wait(page + 20).keys({KEY_UP, KEY_DOWN, KEY_UP});
    s.test("1").wait(50);
    // A browsed service in direction 2.
    s.key("j");
    for (auto ups = 1 + s.dice().below(5); ups > 0; --ups) s.key(KEY_UP);
    s.key(KEY_ENTER).key("2").wait(page + 20).keys({KEY_UP, KEY_UP, "c", KEY_UP}).wait(page + 20);
    // A number that is not programmed: free mode.
    s.key("j").type("99").wait(page + 20);
    // A third service, a picture test from the service menu, back to the menu.
    s.key("j").type(numbers[1]).key("1").key(KEY_UP).wait(page / 2);
    s.test("3").wait(page / 2).key("0");
    // The three tests from the main menu, then the end and its last key.
    s.test("1").test("2").test("3");
    s.keys({"0", "x"});
    return s.take();
}

RunResult run_system(const fs::path& data, const std::vector<std::string>& keys, double start_time) {
    RunResult r;
    const auto began = std::chrono::steady_clock::now();
    Headless h(data);
    h.set_time(start_time);
    h.set_time_step(TIME_STEP);
    h.idle_poll_limit = IDLE_POLLS;
    h.script_keys(keys);
    // A loop of error reports must not fill the memory with their records.
    h.time_source = [&](double now) {
        if (h.dialogs.size() > DIALOGS_KEPT) fold_dialogs(h, r);
        return now;
    };
    try {
        run_main_menu(h.platform());
    } catch (const ProcessEnded& e) {
        r.end = "process ended with " + std::to_string(e.code);
    } catch (const RunStopped&) {
        r.end = "waiting for keys";
    }
    fold_dialogs(h, r);
    r.time_readings = h.time_readings;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return r;
}

std::string format(const RunResult& r) {
    std::ostringstream out;
    out << r.end << "; " << r.dialogs << " dialogs";
    if (!r.errors.empty()) {
        out << " (";
        bool first = true;
        for (const auto& [number, count] : r.errors) {
            out << (first ? "" : ", ") << (number ? "error " + std::to_string(number) : "other") << " x" << count;
            first = false;
        }
        out << ")";
    }
    out << "; " << r.time_readings << " clock readings";
    return out.str();
}

}  // namespace signsim::mutation
