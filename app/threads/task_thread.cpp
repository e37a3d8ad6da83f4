#include "threads/task_thread.hpp"

namespace app {

TaskThread::~TaskThread() {
    worker_.end();
}

void TaskThread::hand(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->tasks.push_back(std::move(task));
    }
    shared_->changed.notify_all();
    if (!started_) {
        worker_.start(name_, shared_, [shared = shared_] { loop(*shared); });
        started_ = true;
    }
}

void TaskThread::loop(Shared& shared) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.tasks.empty(); });
            // Stopping, the tasks handed over still run: their futures are waited for.
            if (shared.tasks.empty()) return;
            task = std::move(shared.tasks.front());
            shared.tasks.pop_front();
        }
        task();  // a packaged task keeps what it throws for its future
    }
}

}  // namespace app
