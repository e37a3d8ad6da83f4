/*
 * Runs a body on a thread, catches what it throws and reports its end through the shared state.
 * Stopping is cooperative: end() raises the flag, waits for the body up to a limit, then joins the
 * thread or detaches it.
 */
#include "threads/worker.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

std::atomic<int> gAbandoned{0};

}  // namespace

Worker::~Worker() {
    end();
}

void Worker::start(const std::string& name, std::shared_ptr<WorkerShared> shared,
                   std::function<void()> body) {
    name_ = name;
    shared_ = std::move(shared);
    thread_ = std::thread([shared = shared_, body = std::move(body), name] {
        std::string failure;
        try {
            body();
        } catch (const std::exception& e) {
            failure = name + ": " + e.what();
        } catch (...) {
            failure = name + ": an unknown error";
        }
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            // Set together with the failure under one lock, so a waiter that sees the end also
            // sees its cause.
            shared->ended = true;
            shared->failure = failure;
        }
        shared->changed.notify_all();
    });
}

void Worker::stop() {
    if (!shared_) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Changed under the lock, so a body between testing its condition and going to sleep
        // cannot miss the wake-up.
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
}

bool Worker::end(int limitMs) {
    // After a join or a detach the thread is no longer joinable, so a repeated call returns true
    // at once, even if the first returned false.
    if (!thread_.joinable()) return true;
    stop();
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        ended = shared_->changed.wait_for(lock, std::chrono::milliseconds(limitMs),
                                          [this] { return shared_->ended; });
    }
    if (ended) {
        // Only the final notify can remain by now, so this join is short.
        thread_.join();
        return true;
    }
    thread_.detach();
    gAbandoned++;
    return false;
}

std::string Worker::failure() const {
    if (!shared_) return "";
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->failure;
}

int Worker::abandoned() {
    return gAbandoned;
}

void faultPoint(const char* place, long count) {
    if (count != FAULT_AT) return;
    const char* named = std::getenv("TIRN_VIDEO_FAULT");
    if (named != nullptr && std::strcmp(named, place) == 0) {
        throw std::runtime_error(std::string("fault injected in the ") + place + " thread");
    }
}

}  // namespace app
