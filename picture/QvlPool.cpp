#include "picture/QvlPool.h"

#include "host/HostFiles.h"
#include "host/HostImage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int MachineThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(std::min(n, 64u)) : 1;
}

std::atomic<int> gThreads{0}; // 0: the machine's count
std::atomic<int64_t> gBandPixels{kQvlPoolBandPixels};

// True on a worker and on a caller while it runs bands: a job asked for there runs inline,
// so no band ever waits on the pool it is part of.
thread_local bool tInsideBand = false;

struct Job {
    QvlPoolBandFn fn;
    void* context;
    int64_t count;
    int64_t bands;
    std::atomic<int64_t> next{0};
    // The first file write that failed on a worker, for the caller's account of why: each
    // thread keeps its own (KivHost_FirstWriteError).
    KivHostWriteError workerError;
    // Band b covers [count * b / bands, count * (b + 1) / bands).
    void RunBands() {
        for (int64_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;)
            fn(count * b / bands, count * (b + 1) / bands, b, context);
    }
};

class Pool {
public:
    Pool() {
        const int n = MachineThreads() - 1;
        for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // False when another thread's job holds the pool.
    bool Run(Job& job) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        job.RunBands();
        std::unique_lock<std::mutex> lock(mutex_);
        // A worker that has not joined yet finds no job and leaves it alone.
        done_.wait(lock, [this] { return active_ == 0; });
        job_ = nullptr;
        lock.unlock();
        if (job.workerError.error != 0)
            KivHost_NoteWriteError(job.workerError.error, job.workerError.path);
        return true;
    }

private:
    void Work() {
        tInsideBand = true;
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            Job* job = job_;
            if (!job) continue;
            ++active_;
            lock.unlock();
            job->RunBands();
            KivHostWriteError error = KivHost_TakeWriteError();
            lock.lock();
            if (error.error != 0 && job->workerError.error == 0)
                job->workerError = std::move(error);
            if (--active_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex busy_;  // held by the one caller whose job the pool runs
    std::mutex mutex_; // guards everything below
    std::condition_variable wake_, done_;
    Job* job_ = nullptr;
    uint64_t generation_ = 0;
    int active_ = 0;
    bool stop_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The image reader's colour conversion runs its row bands here too, from the start: every
// program that holds the picture layer holds this file.
void RunHostBands(int64_t count, int64_t itemSize, KivHostBandFn fn, void* context) {
    QvlPool_ForEachBand(count, itemSize,
                        [&](int64_t begin, int64_t end) { fn(begin, end, context); });
}

const bool gServesHost = (KivHost_SetImageBandRunner(RunHostBands), true);

} // namespace

int QvlPool_Threads() {
    const int n = gThreads.load(std::memory_order_relaxed);
    return n > 0 ? n : MachineThreads();
}

void QvlPool_SetThreads(int threads) {
    gThreads.store(threads > 0 ? threads : 0, std::memory_order_relaxed);
}

int64_t QvlPool_BandPixels() {
    return gBandPixels.load(std::memory_order_relaxed);
}

void QvlPool_SetBandPixels(int64_t pixels) {
    gBandPixels.store(pixels > 0 ? pixels : kQvlPoolBandPixels, std::memory_order_relaxed);
}

void QvlPool_ForBands(int64_t count, int64_t minPerBand, int64_t maxBands, QvlPoolBandFn fn,
                      void* context) {
    if (count <= 0) return;
    const int64_t least = std::max<int64_t>(minPerBand, 1);
    int64_t bands = std::min<int64_t>(QvlPool_Threads(), count / least);
    if (maxBands > 0) bands = std::min(bands, maxBands);
    if (bands <= 1 || tInsideBand) {
        fn(0, count, 0, context);
        return;
    }
    Job job;
    job.fn = fn;
    job.context = context;
    job.count = count;
    job.bands = bands;
    tInsideBand = true;
    const bool ran = ThePool().Run(job);
    tInsideBand = false;
    if (!ran) fn(0, count, 0, context);
}
