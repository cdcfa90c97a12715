#pragma once
// A small fixed pool of worker threads for data-parallel loops. The calling thread takes part and
// the call returns when every index is done.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

class WorkerPool {
public:
    /// `workers` threads besides the caller (at least 1).
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int workerCount() const { return static_cast<int>(threads_.size()); }
    /// Calls body(begin, end) over [0, count) in slices of at most `grain`, in parallel.
    /// Not re-entrant: one loop at a time, from one thread.
    void ParallelFor(int count, int grain, const std::function<void(int, int)>& body);

    /// Workers for this machine: at least 2, at most the core count (and no more than 8).
    static int DefaultWorkerCount();

private:
    void WorkerMain();
    void RunSlices();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t generation_ = 0;  // bumps per loop; workers wait for a change
    bool stop_ = false;
    int busy_ = 0;             // workers inside the current loop

    // The current loop (written under the mutex before the generation bumps).
    const std::function<void(int, int)>* body_ = nullptr;
    int count_ = 0;
    int grain_ = 1;
    std::atomic<int> next_{0};
};

}  // namespace Engine
