// A thread of the program's own that runs the tasks handed to it, one at a time.

#ifndef TIRN_VIDEO_TASK_THREAD_HPP
#define TIRN_VIDEO_TASK_THREAD_HPP

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace app {

/// Runs tasks on one thread, in the order they are handed over, each to its end. The thread
/// starts with the first task. The destructor lets the tasks handed over finish, then joins
/// the thread: nothing runs once it returns.
class TaskThread {
  public:
    TaskThread() = default;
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

  private:
    void hand(std::function<void()> task);
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;  // started by the first task
};

}  // namespace app

#endif  // TIRN_VIDEO_TASK_THREAD_HPP
