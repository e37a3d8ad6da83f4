// The worker all the program's threads run on: what a body throws, a stop request, and an
// end that never waits for ever.

#include "threads/worker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(WorkerTest, WhatTheBodyThrowsIsKeptWithTheWorkersName) {
    struct Case {
        const char* what;
        std::function<void()> body;
        std::string failure;
    };
    const Case cases[] = {
        {"returns", [] {}, ""},
        {"throws a std::exception", [] { throw std::runtime_error("disk full"); },
         "recorder: disk full"},
        {"throws anything else", [] { throw 42; }, "recorder: an unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shared = std::make_shared<app::WorkerShared>();
        app::Worker worker;
        worker.start("recorder", shared, c.body);
        EXPECT_TRUE(worker.end());
        EXPECT_EQ(worker.failure(), c.failure);
        EXPECT_TRUE(shared->ended);
    }
}

TEST(WorkerTest, AStopRequestWakesABodyThatWaitsForIt) {
    auto shared = std::make_shared<app::WorkerShared>();
    app::Worker worker;
    worker.start("frame reader", shared, [shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->stopping; });
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(worker.end(5000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(worker.failure(), "");
}

TEST(WorkerTest, ABodyThatIgnoresTheStopIsLeftBehindAfterTheLimitHoldingWhatItShares) {
    auto shared = std::make_shared<app::WorkerShared>();
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();
    const int before = app::Worker::abandoned();
    {
        app::Worker worker;
        // A read that does not return, as from a pipe whose writer stopped.
        worker.start("frame reader", shared, [shared, gate] {
            gate.wait();
            std::lock_guard<std::mutex> lock(shared->mutex);  // still alive when it returns
        });
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(worker.end(50));
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(50));
        EXPECT_LT(took, std::chrono::seconds(2));
    }  // the worker is gone; its thread is not
    EXPECT_EQ(app::Worker::abandoned(), before + 1);
    std::weak_ptr<app::WorkerShared> kept = shared;
    shared.reset();
    EXPECT_FALSE(kept.expired());  // the thread holds it
    release->set_value();
    for (int i = 0; i < 200 && !kept.expired(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(kept.expired());  // let go when the thread ended
}

}  // namespace
