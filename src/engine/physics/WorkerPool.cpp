#include "engine/physics/WorkerPool.h"

#include <algorithm>

namespace Engine {

WorkerPool::WorkerPool(int workers) {
    workers = std::max(1, workers);
    threads_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerMain(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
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

void WorkerPool::ParallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        grain_ = std::max(1, grain);
        next_.store(0, std::memory_order_relaxed);
        ++generation_;
    }
    wake_.notify_all();
    RunSlices();
    // Every slice has been claimed; wait for the workers still running theirs (or still waking up).
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0 && next_.load(std::memory_order_relaxed) >= count_; });
    body_ = nullptr;
    count_ = 0;
}

void WorkerPool::WorkerMain() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        if (!body_) continue;  // that loop is over already
        ++busy_;
        lock.unlock();
        RunSlices();
        lock.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

}  // namespace Engine
