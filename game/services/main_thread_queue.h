#pragma once
// Hands work from a service's worker thread to the main thread: workers push,
// the main thread runs what was pushed once a frame. Worker threads never
// touch the world or the log themselves.

#include <functional>
#include <mutex>
#include <vector>

namespace game::services {

class MainThreadQueue {
public:
    /// Any thread: `fn` runs at the main thread's next Drain.
    void Push(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    /// Main thread only: runs everything pushed so far, in order.
    void Drain() {
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            running_.swap(pending_);
        }
        for (auto& fn : running_) fn();
        running_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace game::services
