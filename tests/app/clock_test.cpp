// The loop's clock: when each frame is due, and how long a pass waits; and the rate taken
// from a video.

#include "clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sources/playback.hpp"

namespace {

struct Read {
    double now;    // when the frame was read
    double frame;  // its time in the video
    double due;    // when the next one is due after it
};

// Feeds the reads in turn at `speed`, 40 ms frames by default, checking each due time.
void expectDue(const char* name, const std::vector<Read>& reads, double speed = 1.0,
               double periodMs = 40.0) {
    SCOPED_TRACE(name);
    app::PlaybackClock clock;
    for (size_t i = 0; i < reads.size(); i++) {
        SCOPED_TRACE("read " + std::to_string(i));
        EXPECT_TRUE(clock.frameDue(reads[i].now));
        clock.frameRead(reads[i].now, reads[i].frame, speed, periodMs);
        EXPECT_NEAR(clock.dueMs(), reads[i].due, 1e-6);
        EXPECT_FALSE(clock.frameDue(reads[i].due - 0.5));
    }
}

}  // namespace

TEST(ClockTest, EachFrameIsDueAtItsTimeFromTheAnchorSoErrorsNeverAddUp) {
    expectDue("on time", {{1000, 0, 1040}, {1040, 40, 1080}, {1080, 80, 1120}});
    // Read a few ms late, the next is still due on the schedule of the first.
    expectDue("late reads", {{1000, 0, 1040}, {1047, 40, 1080}, {1089, 80, 1120}});
    expectDue("twice as fast", {{1000, 0, 1020}, {1020, 40, 1040}}, 2.0);
    expectDue("half as fast", {{1000, 0, 1080}, {1080, 40, 1160}}, 0.5);
    // A frame lasts until the next one's time: variable frame lengths keep their pace.
    expectDue("variable lengths", {{1000, 0, 1040}, {1040, 100, 1200}, {1200, 150, 1200}});
    // A stall the clock can make up keeps the schedule; a longer one starts it again.
    expectDue("short stall", {{1000, 0, 1040}, {1240, 40, 1080}});
    expectDue("long stall", {{1000, 0, 1040}, {1300, 40, 1340}});
    // A seek or a rewind jumps in the frame times: the clock starts again at the read.
    expectDue("seek back", {{1000, 0, 1040}, {1040, 40, 1080}, {1080, 0, 1120}});
    expectDue("seek on", {{1000, 0, 1040}, {1040, 5000, 1080}, {1080, 5040, 1120}});
}

TEST(ClockTest, AnExactRateKeepsItsPaceOverManyFrames) {
    // 29.97 frames per second: 300 frames take 10.01 s, not the 10.34 s of 29.
    const double period = 1000.0 / 29.97;
    app::PlaybackClock clock;
    double now = 0.0;
    for (int k = 0; k < 300; k++) {
        ASSERT_TRUE(clock.frameDue(now)) << k;
        clock.frameRead(now, k * period, 1.0, period);
        now = clock.dueMs();
    }
    EXPECT_NEAR(now, 300 * period, 1e-6);
}

TEST(ClockTest, AChangeOfSpeedStartsAgainFromTheFrameRead) {
    app::PlaybackClock clock;
    clock.frameRead(1000, 0, 1.0, 40);
    clock.frameRead(1040, 40, 2.0, 40);
    EXPECT_NEAR(clock.dueMs(), 1060, 1e-6);
    clock.frameRead(1060, 80, 2.0, 40);
    EXPECT_NEAR(clock.dueMs(), 1080, 1e-6);
}

TEST(ClockTest, APassWaitsUntilTheNextFrameAtMostAPassLong) {
    app::PlaybackClock clock;
    EXPECT_TRUE(clock.frameDue(0.0));
    EXPECT_EQ(clock.waitMs(0.0, true), 0);  // due at once
    clock.frameRead(1000, 0, 1.0, 40);      // the next is due at 1040
    struct Case {
        double now;
        bool playing;
        int wait;
    };
    const Case cases[] = {
        {1000, true, app::MAX_PASS_WAIT_MS},   // 40 ms off: a pass, then another
        {1034.8, true, 6},                     // a fraction rounds up
        {1039.5, true, 1},                     // at least 1 ms
        {1040, true, 0},                       // due: no wait
        {1100, true, 0},                       // overdue: catching up
        {1100, false, app::MAX_PASS_WAIT_MS},  // paused: nothing is due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(clock.waitMs(c.now, c.playing), c.wait);
    }
}

TEST(ClockTest, AFailedReadIsTriedAgainAFramePeriodLaterAndARestartReadsAtOnce) {
    app::PlaybackClock clock;
    clock.frameRead(1000, 0, 1.0, 40);
    clock.readFailed(1040, 40);
    EXPECT_FALSE(clock.frameDue(1079));
    EXPECT_TRUE(clock.frameDue(1080));
    clock.restart();
    EXPECT_TRUE(clock.frameDue(1041));
}

TEST(PlaybackRateTest, TheVideosRateIsTruncatedAndUnusableOrAbsurdRatesFallBackTo25) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double reported;
        int fps;
    };
    const Case cases[] = {{25, 25},    {29.97, 29},  {10, 10},       {1.9, 1},   {0.99, 25},
                          {1, 1},      {0, 25},      {-30, 25},      {nan, 25},  {inf, 25},
                          {1e300, 25}, {1000, 1000}, {1000.9, 1000}, {1001, 25}, {1.2e6, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        EXPECT_EQ(app::playbackRate(c.reported), c.fps);
    }
}

TEST(PlaybackRateTest, TheReportedFrameCountIsTruncatedWithinTheIntRange) {
    EXPECT_EQ(app::reportedFrameCount(795), 795);
    EXPECT_EQ(app::reportedFrameCount(12.9), 12);
    EXPECT_EQ(app::reportedFrameCount(-1), -1);
    EXPECT_EQ(app::reportedFrameCount(std::nan("")), 0);
    EXPECT_EQ(app::reportedFrameCount(1e300), std::numeric_limits<int>::max());
}
