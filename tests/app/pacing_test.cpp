// The wall-clock schedule of the key wait, and the rate taken from a video.

#include "pacing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state.hpp"

// Checks the timing arithmetic on plain numbers instead of a clock, so no test has to wait.
// paceStep takes the present time, the due time and the frame rate, and the due time it returns is
// meant for the next call. A due time of 0 means that no schedule exists yet. The conversions from
// a video's reported doubles must give a usable int even for NaN, infinity and huge values.
TEST(PacingTest, TheKeyWaitKeepsToAScheduleOfOneFramePeriodPerFrame) {
    struct Case {
        const char* name;
        double now, due;
        int fps;
        int wait;
        double nextDue;
        // Stays false for a restart too: only a pass behind a schedule that is kept counts as
        // late.
        bool late = false;
    };
    // The next due time builds on the last one, not on the present: due at 1005.2, the wait rounds
    // up to 6 but the next is 1013.2, so rounding never accumulates. Only a restart counts from
    // now, as in 1250.5 + 8 = 1258.5.
    const Case cases[] = {
        // 25 fps: 40 ms a frame over 5 passes, 8 ms a pass.
        {"no schedule yet", 1000, 0, 25, 1, 1008},
        {"early: waits until due", 1000, 1006, 25, 6, 1014},
        {"a fraction rounds up", 1000, 1005.2, 25, 6, 1013.2},
        {"on time: at least 1 ms", 1000, 1000, 25, 1, 1008},
        {"late: the next waits are shorter", 1010, 1000, 25, 1, 1008, true},
        {"a frame period late is still caught up", 1040, 1000, 25, 1, 1008, true},
        {"a quarter second late is still caught up", 1250, 1000, 25, 1, 1008, true},
        {"further behind: restart", 1250.5, 1000, 25, 1, 1258.5},
        // 2 fps: a frame period (500 ms, 51 passes) is longer than the catch-up time.
        {"2 fps: a frame period late is still caught up", 1500, 1000, 2, 1, 1000 + 500.0 / 51,
         true},
        {"2 fps: further behind: restart", 1501, 1000, 2, 1, 1501 + 500.0 / 51},
        // 30 fps: 33.3 ms over 4 passes.
        {"30 fps", 0.5, 10, 30, 10, 10 + 1000.0 / 30 / 4},
        // 1 fps: 1000 ms over 101 passes.
        {"1 fps", 500, 505, 1, 5, 505 + 1000.0 / 101},
        {"rate 1000", 3, 3.5, 1000, 1, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const app::PaceStep step = app::paceStep(c.now, c.due, c.fps);
        EXPECT_EQ(step.waitMs, c.wait);
        EXPECT_NEAR(step.nextDueMs, c.nextDue, 1e-9);
        EXPECT_EQ(step.late, c.late);
    }
}

TEST(PacingTest, NPassesOfTheScheduleTakeOneFramePeriod) {
    for (int fps : {1, 2, 7, 10, 25, 30, 60, 99, 100, 101, 1000}) {
        SCOPED_TRACE(fps);
        // Starts at 1 because 0 would read as no schedule.
        double due = 1.0;
        // Passing the due time as the present keeps each pass on time; at 25 fps, five steps of 8
        // ms lead from 1 to 41.
        for (int i = 0; i < app::passesPerFrame(fps); i++)
            due = app::paceStep(due, due, fps).nextDueMs;
        EXPECT_NEAR(due - 1.0, 1000.0 / fps, 1e-6);
    }
}

TEST(PacingTest, TheVideosRateIsTruncatedAndUnusableOrAbsurdRatesFallBackTo25) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double reported;
        int fps;
    };
    // The limits act on the truncated rate: 0.99 becomes 0 and is refused, while 1000.9 becomes
    // 1000 and is kept.
    const Case cases[] = {{25, 25},    {29.97, 29},  {10, 10},       {1.9, 1},   {0.99, 25},
                          {1, 1},      {0, 25},      {-30, 25},      {nan, 25},  {inf, 25},
                          {1e300, 25}, {1000, 1000}, {1000.9, 1000}, {1001, 25}, {1.2e6, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        EXPECT_EQ(app::playbackRate(c.reported), c.fps);
    }
}

TEST(PacingTest, TheReportedFrameCountIsTruncatedWithinTheIntRange) {
    EXPECT_EQ(app::reportedFrameCount(795), 795);
    EXPECT_EQ(app::reportedFrameCount(12.9), 12);
    EXPECT_EQ(app::reportedFrameCount(-1), -1);
    EXPECT_EQ(app::reportedFrameCount(std::nan("")), 0);
    // Converting a double beyond int's range is undefined in C++, so the limit must apply before
    // the cast.
    EXPECT_EQ(app::reportedFrameCount(1e300), std::numeric_limits<int>::max());
}
