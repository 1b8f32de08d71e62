#include "platform/keys.h"

namespace signsim {

bool KeyQueue::push(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (keys_.size() >= KEY_QUEUE_CAPACITY) return false;
    keys_.emplace_back(key);
    return true;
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
