// Preloaded into the program by the window checks: the Nth thread that
// std::thread starts (N from SIGNSIM_FAIL_THREAD) fails to start with
// EAGAIN, as when the process is out of threads or of address space. Threads
// that other libraries start (the GL driver's) are not counted and start.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> standard_threads{0};

bool called_from_the_standard_library(void* return_address) {
    Dl_info info{};
    return dladdr(return_address, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (called_from_the_standard_library(__builtin_return_address(0))) {
        const char* failing = std::getenv("SIGNSIM_FAIL_THREAD");
        if (failing != nullptr && std::atoi(failing) == ++standard_threads) return EAGAIN;
    }
    return real(thread, attributes, start, argument);
}
