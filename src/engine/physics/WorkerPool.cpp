/*
 * Splits an index range into slices that the caller and the woken workers claim from one shared
 * atomic counter. ParallelFor fills in the loop's fields before it releases any semaphore, so a
 * woken worker sees them. It returns only once running_ is back to zero, which keeps the body
 * alive for as long as a worker can call it.
 */
#include "engine/physics/WorkerPool.h"

#include <algorithm>

namespace Engine {

WorkerPool::WorkerPool(int workers) {
    workers = std::max(1, workers);
    for (int i = 0; i < workers; ++i) workers_.push_back(std::make_unique<Worker>());
    for (auto& w : workers_) w->thread = std::thread([this, self = w.get()] { WorkerMain(*self); });
}

WorkerPool::~WorkerPool() {
    // Set before the semaphores are released, so a worker that wakes finds the flag and leaves.
    stop_.store(true, std::memory_order_release);
    for (auto& w : workers_) w->wake.release();
    for (auto& w : workers_) w->thread.join();
}

int WorkerPool::DefaultWorkerCount() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(cores - 1, 2, std::max(2, std::min(cores, 8)));
}

void WorkerPool::RunSlices() {
    for (;;) {
        const int begin = next_.fetch_add(grain_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*body_)(begin, std::min(count_, begin + grain_));
    }
}

void WorkerPool::ParallelFor(int count, int grain, int minPerThread, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    body_ = &body;
    count_ = count;
    grain_ = std::max(1, grain);
    next_.store(0, std::memory_order_relaxed);
    // Waking a thread costs about as much as a few dozen small queries: only wake those that will help.
    const int helpers = std::clamp(count / std::max(1, minPerThread) - 1, 0, workerCount());
    // Stored before any wake-up, since a helper may finish and subtract at once. For example,
    // count 100 and minPerThread 20 give 100 / 20 - 1 = 4 helpers.
    running_.store(helpers, std::memory_order_relaxed);
    for (int i = 0; i < helpers; ++i) workers_[static_cast<size_t>(i)]->wake.release();
    RunSlices();
    for (int left = running_.load(std::memory_order_acquire); left != 0; left = running_.load(std::memory_order_acquire))
        running_.wait(left, std::memory_order_acquire);
    body_ = nullptr;
}

void WorkerPool::WorkerMain(Worker& self) {
    for (;;) {
        self.wake.acquire();
        if (stop_.load(std::memory_order_acquire)) return;
        RunSlices();
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
    }
}

}  // namespace Engine
