// The key queue between the window (or a test script) and the logic thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace signsim {

inline constexpr std::size_t KEY_QUEUE_CAPACITY = 15;

// PC scan codes of the cursor and function keys, sent as byte 0 + code.
namespace scan {
inline constexpr char F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                      F10 = 68, HOME = 71, UP = 72, PAGE_UP = 73, LEFT = 75, RIGHT = 77, END = 79,
                      DOWN = 80, PAGE_DOWN = 81, INSERT = 82, DELETE = 83, F11 = static_cast<char>(133),
                      F12 = static_cast<char>(134);
}  // namespace scan

// The two-byte key texts of the cursor keys.
inline std::string extended_key(char scan_code) { return std::string{'\0', scan_code}; }
inline const std::string KEY_UP = extended_key(scan::UP);
inline const std::string KEY_DOWN = extended_key(scan::DOWN);
inline const std::string KEY_ENTER = "\r";
inline const std::string KEY_BACKSPACE = "\b";

class KeyQueue {
public:
    // Queues one key text (one character, or byte 0 + scan code); a key that
    // finds the queue full is dropped. Returns whether it was queued.
    bool push(std::string_view key);
    // The oldest key, or "" when none is waiting.
    std::string pop();
    void clear();
    std::size_t size() const;
    // Waits until a key is queued or `limit` has passed; wake() ends the wait
    // early. Takes no key.
    void wait_for_key(std::chrono::microseconds limit);
    void wake();

private:
    mutable std::mutex mutex_;
    std::condition_variable key_pushed_;
    std::deque<std::string> keys_;
    bool woken_ = false;
};

}  // namespace signsim
