// A worker that runs the tasks handed to it, one at a time, in order.

#ifndef TIRN_VIDEO_TASK_THREAD_HPP
#define TIRN_VIDEO_TASK_THREAD_HPP

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "threads/worker.hpp"

namespace app {

/// Runs tasks on one worker thread, in the order they are handed over, each to its end. The
/// thread starts with the first task. A task touches only what it captured: hand it what it
/// owns (a copy of a frame, the tracker itself), never the caller's state. The destructor
/// lets the tasks handed over finish, for at most WORKER_JOIN_LIMIT_MS, then leaves them.
class TaskThread {
  public:
    /// `name` says which thread a failure came from ("tracker").
    explicit TaskThread(std::string name = "tasks") : name_(std::move(name)) {}
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    /// Hands `task` over; its result (or what it throws) comes through the future.
    template <typename Task>
    auto run(Task task) -> std::future<decltype(task())> {
        using Result = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        hand([packaged] { (*packaged)(); });
        return result;
    }

    /// Leaves the thread to the task it is caught in, at once: nothing more runs there, and
    /// the destructor does not wait for it.
    void abandon() { worker_.end(0); }

  private:
    struct Shared : WorkerShared {
        std::deque<std::function<void()>> tasks;
    };

    void hand(std::function<void()> task);
    static void loop(Shared& shared);

    std::string name_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    Worker worker_;  // started by the first task
    bool started_ = false;
};

}  // namespace app

#endif  // TIRN_VIDEO_TASK_THREAD_HPP
