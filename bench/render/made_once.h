// Values made on first use and then kept, by key, for workers that ask for
// them at once: each value is made once, outside the lock, so that different
// values are made at the same time, and whoever else asks for it meanwhile
// waits for it.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace kav::bench {

template <class Key, class Value> class MadeOnce {
  public:
    // The value of `key`, made by `make()` when it is the first to ask. When
    // `make` throws, nothing is kept and the exception comes out here; the
    // next to ask tries again. The value stays where it is until forgotten.
    template <class Make> Value& get(const Key& key, Make make) {
        std::unique_lock lock(mutex_);
        while (true) {
            auto [found, first] = values_.try_emplace(key);
            if (first) {
                lock.unlock();
                std::optional<Value> made;
                try {
                    made.emplace(make());
                } catch (...) {
                    lock.lock();
                    values_.erase(found);
                    finished_.notify_all();
                    throw;
                }
                lock.lock();
                found->second = std::move(made);
                finished_.notify_all();
            }
            if (found->second) {
                return *found->second;
            }
            finished_.wait(lock);
        }
    }

    // Forgets the values whose keys pass `test`. Only while no value is being
    // asked for or used.
    template <class Test> void forget_if(Test test) {
        std::lock_guard lock(mutex_);
        std::erase_if(values_, [&](const auto& entry) { return test(entry.first); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable finished_;
    std::map<Key, std::optional<Value>> values_; // none while being made
};

} // namespace kav::bench
