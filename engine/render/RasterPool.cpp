/*
 * Shares out job indices from one counter between the caller and its workers, under a mutex that
 * is released while a job runs. A batch is published by raising generation_, and run returns once
 * finished_ reaches jobs_.
 */
#include "engine/render/RasterPool.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

RasterPool& RasterPool::instance() {
    static RasterPool pool;
    return pool;
}

RasterPool::RasterPool() {
    int n = (int)std::thread::hardware_concurrency();
    // CANDY_RENDER_THREADS pins the count (1 = no worker threads).
    if (const char* env = std::getenv("CANDY_RENDER_THREADS")) n = std::atoi(env);
    // An unknown core count or unparsable setting gives 0, which becomes 1; 32 becomes 8.
    concurrency_ = std::max(1, std::min(n, 8));
}

RasterPool::~RasterPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

bool RasterPool::takeJob(int& index) {
    if (!job_ || next_ >= jobs_) return false;
    index = next_++;
    return true;
}

void RasterPool::work() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || (generation_ != seen && job_ && next_ < jobs_); });
        if (stop_) return;
        seen = generation_;
        int index;
        while (takeJob(index)) {
            // Read under the lock; the function outlives the unlocked call because run waits for
            // this job to be counted.
            const std::function<void(int)>* job = job_;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (++finished_ == jobs_) done_.notify_all();
        }
    }
}

void RasterPool::run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    if (concurrency_ <= 1 || jobs == 1) {
        for (int i = 0; i < jobs; ++i) job(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Threads start with the first batch that needs them; a concurrency of 4 adds 3, the caller
    // being the fourth.
    if (threads_.empty())
        for (int i = 1; i < concurrency_; ++i) threads_.emplace_back([this] { work(); });
    job_ = &job;
    jobs_ = jobs;
    next_ = 0;
    finished_ = 0;
    ++generation_;
    wake_.notify_all();
    int index;
    while (takeJob(index)) {
        lock.unlock();
        job(index);
        lock.lock();
        ++finished_;
    }
    // No indices left does not mean no jobs running: a worker may still be inside the caller's
    // function.
    done_.wait(lock, [&] { return finished_ == jobs_; });
    job_ = nullptr;
    jobs_ = 0;
}

}  // namespace engine
