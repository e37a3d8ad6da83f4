// The thread the program hands work to: order, results, errors and shutdown.

#include "threads/task_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

TEST(TaskThreadTest, RunsItsTasksInOrderOnOneThreadOfItsOwn) {
    app::TaskThread thread;
    std::vector<int> order;  // written by the task thread only, read after its futures
    std::vector<std::future<std::thread::id>> ids;
    for (int i = 0; i < 5; i++) {
        ids.push_back(thread.run([&order, i] {
            order.push_back(i);
            return std::this_thread::get_id();
        }));
    }
    // Each get() waits for its task, so once the loop below has taken the other four ids, no task
    // is still writing to order when it is compared.
    const std::thread::id first = ids[0].get();
    EXPECT_NE(first, std::this_thread::get_id());
    for (size_t i = 1; i < ids.size(); i++) EXPECT_EQ(ids[i].get(), first);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(TaskThreadTest, AnErrorReachesTheFutureAndTheThreadGoesOn) {
    app::TaskThread thread;
    // The explicit int return type is needed: a body that only throws would deduce void, and the
    // result would not fit std::future<int>.
    std::future<int> failed = thread.run([]() -> int { throw std::runtime_error("broken"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_EQ(thread.run([] { return 7; }).get(), 7);
}

TEST(TaskThreadTest, ItsEndWaitsForTheTasksHandedOver) {
    std::atomic<int> done{0};
    {
        // Declared in an inner block so that its destructor runs before done is checked, while
        // done outlives the tasks that refer to it.
        app::TaskThread thread;
        for (int i = 0; i < 3; i++) {
            thread.run([&done] {
                // Three sleeps of 20 ms, one after another, take about 60 ms, so the block
                // normally ends with tasks still waiting.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done++;
            });
        }
    }
    EXPECT_EQ(done, 3);
    app::TaskThread unused;  // never started: ends at once
}

}  // namespace
