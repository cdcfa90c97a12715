#pragma once
// A small fixed pool of worker threads for data-parallel loops. The calling thread takes part, only
// as many workers are woken as the loop has work for, and the call returns when every index is done.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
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

    int workerCount() const { return static_cast<int>(workers_.size()); }
    /// Calls body(begin, end) over [0, count) in slices of at most `grain`, spread over the caller and
    /// up to count / minPerThread - 1 workers. Not re-entrant: one loop at a time, from one thread.
    void ParallelFor(int count, int grain, int minPerThread, const std::function<void(int, int)>& body);

    /// Workers for this machine: at least 2, at most the core count (and no more than 8).
    static int DefaultWorkerCount();

private:
    struct Worker {
        std::binary_semaphore wake{0};
        std::thread thread;
    };
    void WorkerMain(Worker& self);
    void RunSlices();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<bool> stop_{false};
    // The current loop; published to a worker by releasing its semaphore.
    const std::function<void(int, int)>* body_ = nullptr;
    int count_ = 0;
    int grain_ = 1;
    std::atomic<int> next_{0};
    std::atomic<int> running_{0};  // woken workers not finished yet
};

}  // namespace Engine
