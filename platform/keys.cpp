/*
 * A bounded first-in, first-out queue of key texts shared between threads under one mutex. push
 * and wake notify the condition variable that wait_for_key sleeps on; wait_for_key only waits, and
 * pop takes the key.
 */
#include "platform/keys.h"

namespace signsim {

bool KeyQueue::push(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        if (keys_.size() >= KEY_QUEUE_CAPACITY) return false;
        keys_.emplace_back(key);
    }
    // Notifying after the lock is released lets a waiter take the mutex at once.
    key_pushed_.notify_all();
    return true;
}

void KeyQueue::wait_for_key(std::chrono::microseconds limit) {
    std::unique_lock lock(mutex_);
    key_pushed_.wait_for(lock, limit, [this] { return !keys_.empty() || woken_; });
    // A wake() counts for one wait only, even one that ended by timeout or key.
    woken_ = false;
}

void KeyQueue::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    key_pushed_.notify_all();
}

std::string KeyQueue::pop() {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyQueue::clear() {
    std::lock_guard lock(mutex_);
    keys_.clear();
}

std::size_t KeyQueue::size() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
}

}  // namespace signsim
