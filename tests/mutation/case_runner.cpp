// A mutation case in its own child process: the folder is made and mutated by
// the run, the child runs the system on it with its output in the case's log,
// and the run watches the child's time and memory and the files outside the
// data folder (through inotify) until it ends.
#include "case_runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

// Prints the current stack, symbolised, when the program runs under a sanitizer.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace signsim::mutation {

namespace {

// A child that does not end by itself after being stopped is killed this much later.
constexpr std::chrono::seconds KILL_GRACE{10};
// How often poll samples the child's resident memory; sampling stops once the limit has been
// crossed.
constexpr std::chrono::milliseconds MEMORY_CHECK_PERIOD{200};
// At most this many bytes of the log and of the result file are read back.
constexpr std::size_t LOG_READ_LIMIT = 1 << 20;
// Function names in a shortened frame are cut to this many characters, followed by "...".
constexpr std::size_t FRAME_TEXT_LIMIT = 160;

// These marks are tried in this order, and the first one found anywhere in the log gives the
// reported line, so an AddressSanitizer error takes precedence over a runtime error line.
const char* const SANITIZER_MARKS[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                       "ERROR: UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL"};

// Calls write directly because it runs inside a signal handler, where write is async-signal-safe;
// a short or failed write is ignored.
void write_text(int fd, const char* text) {
    const ssize_t written = ::write(fd, text, std::strlen(text));
    (void)written;
}

// The end of a stopped case: where the program was, then the exit.
extern "C" void on_stop_signal(int signal) {
    // SIGALRM comes from the alarm set in run_case_here, and SIGUSR1 comes from poll when the
    // child is over the memory limit.
    write_text(2, signal == SIGALRM ? "\nmutation case: the time limit was reached; the program was here:\n"
                                    : "\nmutation case: stopped by the run (memory); the program was here:\n");
    if (__sanitizer_print_stack_trace) {
        // The weak symbol is null when no sanitizer runtime is linked. In that case glibc's
        // backtrace writes up to 64 frames to stderr. _exit with STOPPED_EXIT then lets finish
        // tell a stop from a crash, and it skips atexit handlers.
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), 2);
    }
    ::_exit(STOPPED_EXIT);
}

// A missing or short file gives only what was read, which is an empty string when nothing could be
// read, because gcount is then 0.
std::string read_text(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The second field of statm is the resident page count, which is scaled here to whole MiB, rounded
// down. For example, 51200 pages of 4096 bytes gives 200. An unreadable file gives 0.
std::uint64_t resident_mb(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Returns the whole line holding the first occurrence of mark, with leading spaces removed, or an
// empty string when mark is absent.
std::string first_line_with(const std::string& log, const char* mark) {
    const auto at = log.find(mark);
    if (at == std::string::npos) return "";
    const auto begin = log.rfind('\n', at);
    const auto end = log.find('\n', at);
    std::string line = log.substr(begin == std::string::npos ? 0 : begin + 1,
                                  end == std::string::npos ? std::string::npos : end - (begin + 1));
    line.erase(0, line.find_first_not_of(' '));
    return line;
}

std::string sanitizer_line(const std::string& log) {
    for (const char* mark : SANITIZER_MARKS)
        if (auto line = first_line_with(log, mark); !line.empty()) return line;
    return "";
}

// Frames of the sanitizer runtime, its interceptors and the stop handler are dropped, so a stack
// starts at the program's own code.
bool skipped_frame(const std::string& frame) {
    for (const char* own : {"__sanitizer", "on_stop_signal", "internal_syscall", "__interceptor", "__asan",
                            "__ubsan", "libasan", "libubsan"})
        if (frame.find(own) != std::string::npos) return true;
    return false;
}

// "ns::f[abi:cxx11](int, char) const /path/to/file.cpp:12" -> "ns::f file.cpp:12".
std::string short_frame(const std::string& frame) {
    // The text after the last space is the place, cut to its file name. The function is cut at its
    // first "(" that is not the one right after "operator", so "operator()(int)" keeps
    // "operator()".
    const auto space = frame.rfind(' ');
    std::string function = space == std::string::npos ? frame : frame.substr(0, space);
    std::string place = space == std::string::npos ? "" : frame.substr(space + 1);
    if (const auto slash = place.rfind('/'); slash != std::string::npos) place.erase(0, slash + 1);
    for (std::size_t open = function.find('('); open != std::string::npos; open = function.find('(', open + 1)) {
        if (open >= 8 && function.compare(open - 8, 8, "operator") == 0) continue;
        function.erase(open);
        break;
    }
    // Removes an ABI tag together with its closing bracket.
    if (const auto abi = function.find("[abi:"); abi != std::string::npos) function.erase(abi, function.find(']', abi) - abi + 1);
    if (function.size() > FRAME_TEXT_LIMIT) function = function.substr(0, FRAME_TEXT_LIMIT) + "...";
    return function + " " + place;
}

}  // namespace

const char* name(Verdict v) {
    switch (v) {
        case Verdict::PASSED: return "passed";
        case Verdict::CRASH: return "crash";
        case Verdict::SANITIZER: return "sanitizer report";
        case Verdict::HANG: return "hang";
        case Verdict::MEMORY: return "memory";
        case Verdict::EXCEPTION: return "exception";
        case Verdict::INTERRUPTED: return "interrupted";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

// The innermost frame, then the system's own frames up to the run's.
std::vector<std::string> top_frames(const std::string& log, std::size_t count) {
    std::vector<std::string> frames;
    std::istringstream in(log);
    bool in_stack = false;
    // Frame lines start with '#' after any spaces. Once a frame has been kept, the first line that
    // is not a frame ends the search, so only one stack is used; a stack whose frames were all
    // skipped is passed over.
    for (std::string line; std::getline(in, line) && frames.size() < count;) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] != '#') {
            if (in_stack && !frames.empty()) break;
            continue;
        }
        in_stack = true;
        const auto in_at = line.find(" in ");
        if (in_at == std::string::npos) continue;
        const std::string frame = line.substr(in_at + 4);
        if (skipped_frame(frame)) continue;
        // Frames of the run's own namespace mark the end of the system's code.
        if (frame.find("signsim::mutation::") != std::string::npos) break;
        // The innermost kept frame is taken whatever it is, and after it only frames of the
        // system's namespace, up to count frames.
        if (frames.empty() || frame.find("signsim::") != std::string::npos) frames.push_back(short_frame(frame));
    }
    return frames;
}

PreparedCase prepare_case(std::uint64_t seed, const Settings& settings, const std::vector<Service>& services) {
    PreparedCase c;
    c.seed = seed;
    c.folder = settings.work / ("seed-" + std::to_string(seed));
    c.data = c.folder / "data";
    c.outside = c.folder / "outside";
    c.log = c.folder / "log.txt";
    c.result = c.folder / "result.txt";
    // A rerun of the same seed starts from an empty folder.
    fs::remove_all(c.folder);
    fs::create_directories(c.outside);
    fs::copy(settings.data, c.data, fs::copy_options::recursive);
    // The data is copied before it is mutated, and the keys are chosen after mutation because they
    // depend on the files the plan touched.
    c.plan = mutate_folder(seed, settings.kinds, c.data, c.outside);
    c.keys = operator_keys(seed, services, c.plan.touched);
    // mutations.txt records the seed and every mutation, for a case folder that is kept.
    std::ofstream notes(c.folder / "mutations.txt");
    notes << "seed " << seed << "\n";
    for (const auto& m : c.plan.mutations) notes << info(m.kind).name << ": " << m.text << "\n";
    return c;
}

void run_case_here(const PreparedCase& c, double limit_seconds, bool log_to_files) {
    if (log_to_files) {
        const int log = ::open(c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_RDONLY);
        // Both stdout and stderr go to the log, and stdin reads /dev/null, so the system never
        // waits on the terminal.
        if (log >= 0) ::dup2(log, 1), ::dup2(log, 2), ::close(log);
        if (none >= 0) ::dup2(none, 0), ::close(none);
    }
    // The handlers are installed before the alarm is armed; the limit is rounded up to whole
    // seconds, so 2.3 becomes 3.
    std::signal(SIGALRM, on_stop_signal);
    std::signal(SIGUSR1, on_stop_signal);
    ::alarm(static_cast<unsigned>(std::ceil(limit_seconds)));
    int code = 0;
    std::string end, text;
    try {
        const RunResult r = run_system(c.data, c.keys, c.plan.start_time);
        end = r.end;
        text = format(r);
    } catch (const std::exception& e) {
        end = "exception";
        text = std::string("exception: ") + e.what();
        // A thrown exception ends the child with EXCEPTION_EXIT, which finish reports as an
        // exception instead of a crash.
        code = EXCEPTION_EXIT;
    } catch (...) {
        end = "exception";
        text = "an exception of an unknown type";
        code = EXCEPTION_EXIT;
    }
    ::alarm(0);
    // The alarm is cancelled first, so a late signal cannot cut the result file short. finish
    // reads the end from the first line and the text from the second, so any later lines of text
    // are ignored.
    std::ofstream(c.result) << end << "\n" << text << "\n";
    if (!log_to_files) std::cout << text << std::endl;
    // Exit code 0 means the system returned normally.
    std::exit(code);
}

CaseProcess::CaseProcess(PreparedCase prepared, const Settings& settings)
    : case_(std::move(prepared)), settings_(settings) {
    // Watches start before the fork, so the child's first open outside is already seen.
    watch_outside();
    // Buffered output is flushed before the fork so that parent and child do not both write it
    // later.
    std::cout.flush();
    std::fflush(nullptr);
    began_ = last_memory_check_ = std::chrono::steady_clock::now();
    pid_ = ::fork();
    // The child closes its copy of the inotify descriptor and exits inside run_case_here, so it
    // never returns here.
    if (pid_ == 0) {
        ::close(inotify_);
        run_case_here(case_, settings_.limit_seconds, true);
    }
}

CaseProcess::~CaseProcess() {
    // A child still running is killed and reaped, so no zombie is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    if (inotify_ >= 0) ::close(inotify_);
}

void CaseProcess::watch_outside() {
    // The descriptor is non-blocking so that outside_opened can drain it without waiting. If setup
    // fails, there are no watches and nothing outside is reported.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    auto watch = [&](const fs::path& folder) {
        const int wd = ::inotify_add_watch(inotify_, folder.c_str(), IN_OPEN | IN_ACCESS);
        if (wd >= 0) watches_.emplace_back(wd, fs::relative(folder, case_.folder).generic_string());
    };
    // The folders are listed before the watches start: the listing is an open too.
    std::vector<fs::path> folders{case_.outside};
    // inotify watches one folder at a time, so each subfolder is watched separately; symlinked
    // folders are not followed.
    for (const auto& e : fs::recursive_directory_iterator(case_.outside))
        if (e.is_directory() && !e.is_symlink()) folders.push_back(e.path());
    for (const auto& folder : folders) watch(folder);
}

std::vector<std::string> CaseProcess::outside_opened(bool& read) {
    read = false;
    std::vector<std::string> order;
    std::map<std::string, std::uint32_t> events;
    alignas(inotify_event) char buffer[4096];
    // Each event record is a header followed by len name bytes, and the offset advances by both.
    for (ssize_t n; inotify_ >= 0 && (n = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            std::string where = "?";
            for (const auto& [wd, path] : watches_)
                if (wd == ev->wd) where = path;
            // An event on a watched folder itself has no name, so it is reported under the
            // folder's own path; an unknown watch gives "?".
            if (ev->len > 0) where += "/" + std::string(ev->name);
            if (events.count(where) == 0) order.push_back(where);
            // Masks are merged per path, and each path is reported once, in the order it was first
            // seen.
            events[where] |= ev->mask;
        }
    }
    std::vector<std::string> opened;
    for (const auto& where : order) {
        const std::uint32_t mask = events[where];
        // A listing of a folder reads its names.
        const bool listed = (mask & IN_ISDIR) != 0;
        // read becomes true if any path was read or listed.
        read = read || listed || (mask & IN_ACCESS) != 0;
        opened.push_back(where + (listed ? "/ (listed)" : (mask & IN_ACCESS) ? " (read)" : " (opened, not read)"));
    }
    return opened;
}

bool CaseProcess::poll() {
    // Returns true once the child has been reaped; a pid of 0 means it already was.
    if (pid_ <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        ended_ = now;
        return true;
    }
    const auto limit = std::chrono::duration<double>(settings_.limit_seconds);
    // A stopped child that has not printed its stack and ended by the grace is killed.
    const bool overdue = now - began_ > limit + KILL_GRACE || (over_memory_ && now - memory_stop_ > KILL_GRACE);
    // SIGKILL is sent only once; the child is still reaped by a later poll or by finish.
    if (!killed_ && overdue) {
        ::kill(pid_, SIGKILL);
        killed_ = true;
    }
    if (!over_memory_ && now - last_memory_check_ > MEMORY_CHECK_PERIOD) {
        last_memory_check_ = now;
        if (resident_mb(pid_) > settings_.memory_mb) {
            // The memory stop sends SIGUSR1 so that the child prints its stack before it exits; no
            // further samples are taken.
            over_memory_ = true;
            memory_stop_ = now;
            ::kill(pid_, SIGUSR1);
        }
    }
    return false;
}

void CaseProcess::interrupt() {
    // finish still waits for the killed child before it builds the report.
    interrupted_ = true;
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

CaseReport CaseProcess::finish() {
    if (pid_ > 0) {
        ::waitpid(pid_, &status_, 0);
        pid_ = 0;
        ended_ = std::chrono::steady_clock::now();
    }
    CaseReport r;
    r.seed = case_.seed;
    r.plan = case_.plan;
    r.folder = case_.folder;
    r.seconds = std::chrono::duration<double>(ended_ - began_).count();
    r.outside = outside_opened(r.read_outside);
    const std::string log = read_text(case_.log, LOG_READ_LIMIT);
    std::istringstream result(read_text(case_.result, LOG_READ_LIMIT));
    std::string end, text;
    std::getline(result, end);
    std::getline(result, text);
    const std::string sanitizer = sanitizer_line(log);
    // A child that the run killed, or one that left through the stop handler, counts as stopped.
    const bool stopped = killed_ || (WIFEXITED(status_) && WEXITSTATUS(status_) == STOPPED_EXIT);
    // Verdicts are checked in this order: interrupted, stopped, killed by a signal, a sanitizer
    // line, an exception exit and any other non-zero exit. killed_ is checked before WIFSIGNALED
    // so that the run's own SIGKILL gives a hang or memory verdict, not a crash.
    if (interrupted_) {
        r.verdict = Verdict::INTERRUPTED;
    } else if (stopped) {
        r.verdict = over_memory_ ? Verdict::MEMORY : Verdict::HANG;
        r.detail = over_memory_ ? "over " + std::to_string(settings_.memory_mb) + " MB resident"
                                : "still running at the time limit";
        if (killed_) r.detail += ", killed without a stack";
    } else if (WIFSIGNALED(status_)) {
        r.verdict = Verdict::CRASH;
        r.detail = std::string("signal ") + std::to_string(WTERMSIG(status_)) + " (" + strsignal(WTERMSIG(status_)) + ")";
    } else if (!sanitizer.empty()) {
        r.verdict = Verdict::SANITIZER;
        r.detail = sanitizer;
    } else if (WEXITSTATUS(status_) == EXCEPTION_EXIT) {
        r.verdict = Verdict::EXCEPTION;
        r.detail = text;
    } else if (WEXITSTATUS(status_) != 0) {
        r.verdict = Verdict::CRASH;
        r.detail = "exit code " + std::to_string(WEXITSTATUS(status_));
    } else {
        r.detail = text;
    }
    r.end = end;
    // Up to six frames from the log are attached to every verdict other than passed.
    if (r.verdict != Verdict::PASSED) r.frames = top_frames(log, 6);
    // The case folder is kept only for a finding that was not interrupted; otherwise it is removed
    // and the report's folder is left empty.
    if (!r.found_something() || r.verdict == Verdict::INTERRUPTED) {
        std::error_code ec;
        fs::remove_all(case_.folder, ec);
        r.folder.clear();
    }
    return r;
}

}  // namespace signsim::mutation
