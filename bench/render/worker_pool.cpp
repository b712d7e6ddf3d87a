/*
 * Shares a batch's indices between the calling thread and the pool's threads through one atomic
 * counter. run publishes the batch under the mutex, wakes the threads and takes indices itself as
 * worker 0. Each thread takes indices until none are left, then checks out, and the last one out
 * lets run return.
 */
#include "bench/render/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <utility>

namespace kav::bench {

WorkerPool::WorkerPool(unsigned workers) {
    for (unsigned worker = 1; worker < workers; ++worker) {
        threads_.emplace_back([this, worker](const std::stop_token& stop) { serve(stop, worker); });
    }
}

WorkerPool::~WorkerPool() {
    // All are asked to stop before any is joined; threads_, declared last, is destroyed first and
    // joins them while the mutex and conditions still exist.
    for (std::jthread& thread : threads_) {
        thread.request_stop();
    }
    wake_.notify_all();
}

unsigned WorkerPool::hardware_workers(unsigned most) {
    // The cores this process may run on (taskset, a container's share), not
    // every core of the machine: more workers than cores only take turns.
    cpu_set_t allowed;
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(static_cast<unsigned>(std::max(cores, 1)), 1u, most);
}

void WorkerPool::run(std::size_t count, const Job& job) {
    if (count == 0) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        // Counts even a thread that wakes to find no index left, so job_ and count_ stay put until
        // every thread has finished reading them.
        running_ = threads_.size();
        ++batch_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    if (error_) {
        std::exception_ptr error = std::exchange(error_, nullptr);
        std::rethrow_exception(error);
    }
}

void WorkerPool::work(unsigned worker) {
    // Each worker's last fetch overshoots: 3 jobs shared by 2 workers leave next_ at 5.
    for (std::size_t index = next_++; index < count_; index = next_++) {
        try {
            (*job_)(index, worker);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) {
                error_ = std::current_exception();
            }
        }
    }
}

void WorkerPool::serve(const std::stop_token& stop, unsigned worker) {
    uint64_t served = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            // False only when stopping with no unserved batch.
            if (!wake_.wait(lock, stop, [&] { return batch_ != served; })) {
                return;
            }
            served = batch_;
        }
        work(worker);
        std::lock_guard lock(mutex_);
        if (--running_ == 0) {
            finished_.notify_all();
        }
    }
}

} // namespace kav::bench
