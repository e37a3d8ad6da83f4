// The one kind of thread the program starts besides the window's: a body run to its end,
// a stop request, a join that cannot wait for ever, and what the body threw kept for the loop.

#ifndef TIRN_VIDEO_WORKER_HPP
#define TIRN_VIDEO_WORKER_HPP

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace app {

/// How long ending a worker waits for its thread before it leaves the thread behind.
const int WORKER_JOIN_LIMIT_MS = 250;

/// What a worker's thread shares with its owner: the lock and signal of their hand-overs, the
/// stop request and the end of the body. Owners extend it with what their hand-overs carry.
/// Both sides hold it, so a thread left behind never touches freed memory.
struct WorkerShared {
    std::mutex mutex;
    std::condition_variable changed;  ///< signalled on every change of the hand-overs
    bool stopping = false;            ///< under `mutex`: the body ends at its next look
    bool ended = false;               ///< under `mutex`: the body returned or threw
    std::string failure;              ///< under `mutex`: what the body threw; empty if nothing
};

/// Raised in the window thread when it waits on a worker whose body failed.
class WorkerFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One thread running one body. Whatever the body throws ends it and is kept as failure(),
/// named after the worker: nothing reaches std::terminate.
class Worker {
  public:
    Worker() = default;
    /// Ends the thread as end() does.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    /// Runs `body` on a new thread; `name` says which ("frame reader") in its failure.
    /// `body` may touch `shared` and what it captured itself, nothing of the owner's.
    void start(const std::string& name, std::shared_ptr<WorkerShared> shared,
               std::function<void()> body);

    /// Asks the body to end: sets `stopping` and wakes every waiter.
    void stop();

    /// stop(), then waits for the body at most `limitMs`. True when the thread ended (or never
    /// started); false when it is still blocked (in a read that does not return): it is then
    /// left to end by itself, holding what it shares, and abandoned() counts it.
    bool end(int limitMs = WORKER_JOIN_LIMIT_MS);

    /// What the body threw, "name: what"; empty while it has not thrown.
    std::string failure() const;

    /// Threads left behind by end() in this process.
    static int abandoned();

  private:
    std::string name_;
    std::shared_ptr<WorkerShared> shared_;
    std::thread thread_;
};

/// For the tests: throws std::runtime_error at the FAULT_AT-th call (`count` counts from 1)
/// when the environment variable TIRN_VIDEO_FAULT names `place` ("source", "recorder" or
/// "tracker"), so that the failure path of each thread can be run end to end. Does nothing
/// otherwise.
const long FAULT_AT = 10;
void faultPoint(const char* place, long count);

}  // namespace app

#endif  // TIRN_VIDEO_WORKER_HPP
