/*
 * Creates a fresh temporary folder per object and builds a whole system on the headless host over
 * it. Folder names combine the process id with a process-wide atomic counter, so concurrent test
 * processes and successive fixtures in one process get distinct folders. SystemOnFolder's members
 * are constructed in declaration order: the folder first, then the host over its path, the
 * platform, the model and the system, and the options are applied after that.
 */
#include "support/fixture.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

#include "sign/loader.h"

namespace signsim::testing {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("signsim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything a previous process with the same id and counter left behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
    const auto file = path_ / std::filesystem::path(std::string(name));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

SystemOnFolder::SystemOnFolder(const SystemOptions& options)
    : h(options.root.empty() ? folder.path() : options.root),
      p(h.platform()),
      model(create_sign_model(p)),
      m(*model),
      sys(p, m) {
    h.set_time(options.time);
    h.set_time_step(options.time_step);
    if (options.screen) p.set_screen_mode();
    if (options.loaded) load_sign_data(sys);
}

}  // namespace signsim::testing
