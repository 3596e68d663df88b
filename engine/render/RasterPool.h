#pragma once
// Worker threads for the software renderer: runs jobs 0..n-1, the calling thread included, and
// returns when all are done. Which thread runs a job never changes a result (jobs are bands of
// rows that share nothing).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RasterPool {
public:
    static RasterPool& instance();
    ~RasterPool();
    // Threads that take part, the caller included (1 = everything on the caller).
    int concurrency() const { return concurrency_; }
    void run(int jobs, const std::function<void(int)>& job);

private:
    RasterPool();
    void work();
    bool takeJob(int& index);

    int concurrency_ = 1;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0, next_ = 0, finished_ = 0;
    unsigned long generation_ = 0;
    bool stop_ = false;
};

}  // namespace engine
