// A few threads that share out the jobs of one batch at a time, the calling
// thread among them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace kav::bench {

class WorkerPool {
  public:
    // A job of a batch: its index, and the worker (0 to size() - 1) running
    // it, for state that each worker keeps for itself.
    using Job = std::function<void(std::size_t job, unsigned worker)>;

    // `workers` (at least 1) share each batch: the caller and workers - 1
    // threads started here.
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Runs `job` for each index below `count`, lower indices started first,
    // and returns once all have run. When jobs throw, the batch still runs
    // to its end and the first exception is rethrown here. One batch at a
    // time: run is not called from a job or from two threads at once.
    void run(std::size_t count, const Job& job);

    // What the cores this process may run on allow, at most `most`.
    static unsigned hardware_workers(unsigned most);

  private:
    void serve(const std::stop_token& stop, unsigned worker);
    void work(unsigned worker);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable finished_;
    uint64_t batch_ = 0;      // counts the batches started
    std::size_t running_ = 0; // threads still on the current batch
    const Job* job_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::exception_ptr error_;
    std::vector<std::jthread> threads_;
};

} // namespace kav::bench
