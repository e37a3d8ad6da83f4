// A container's frame times as the probe reports them: in order of time, counted from the
// stream's start, repeated times spread between their neighbours, and no table where one
// cannot be trusted.

#include "sources/frame_times.hpp"

#include <gtest/gtest.h>

TEST(FrameTimesTest, TheProbesPacketsBecomeFrameTimesInOrderFromTheStreamsStart) {
    struct Case {
        const char* name;
        std::string output;
        std::vector<double> times;  // empty: no table
    };
    const std::string stream = "time_base=1/1000\nstart_pts=0\n";
    const Case cases[] = {
        {"in order", "pts=0\nflags=K_\npts=40\nflags=__\npts=80\nflags=__\n" + stream, {0, 40, 80}},
        // Pictures decoded before the ones shown first (B-frames).
        {"in decoding order",
         "pts=0\nflags=K_\npts=120\nflags=__\npts=40\nflags=__\n"
         "pts=80\nflags=__\n" +
             stream,
         {0, 40, 80, 120}},
        {"a later start and another time base",
         "pts=1024\nflags=K_\npts=1536\nflags=__\ntime_base=1/12800\nstart_pts=1024\n",
         {0, 40}},
        {"a packet the decoder discards",
         "pts=-40\nflags=K_D\npts=0\nflags=K_\npts=40\n"
         "flags=__\ntime_base=1/1000\nstart_pts=-40\n",
         {40, 80}},
        {"a packet without a time", "pts=0\nflags=K_\npts=N/A\nflags=__\n" + stream, {}},
        // A time shared with the frame before is one between the neighbours; at the end,
        // one step after it.
        {"a repeated time",
         "pts=0\nflags=K_\npts=40\nflags=__\npts=120\nflags=__\npts=40\nflags=__\n" + stream,
         {0, 40, 80, 120}},
        {"a time one tick after the one before",
         "pts=0\nflags=K_\npts=512\nflags=__\npts=513\nflags=__\npts=1536\nflags=__\n"
         "time_base=1/12800\nstart_pts=0\n",
         {0, 40, 80, 120}},
        {"three frames at one time",
         "pts=0\nflags=K_\npts=40\nflags=__\npts=40\nflags=__\npts=40\nflags=__\n"
         "pts=160\nflags=__\n" +
             stream,
         {0, 40, 80, 120, 160}},
        {"the first time repeated",
         "pts=0\nflags=K_\npts=0\nflags=__\npts=80\nflags=__\n" + stream,
         {0, 40, 80}},
        {"the last time repeated",
         "pts=0\nflags=K_\npts=40\nflags=__\npts=80\nflags=__\npts=80\nflags=__\n" + stream,
         {0, 40, 80, 120}},
        {"every frame at one time", "pts=0\nflags=K_\npts=0\nflags=__\n" + stream, {}},
        {"no time base", "pts=0\nflags=K_\npts=40\nflags=__\n", {}},
        {"no packets", stream, {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::parseFrameTimes(c.output), c.times);
    }
}

TEST(FrameTimesTest, AFrameIsFoundByItsTimeWithinHalfAMillisecond) {
    const std::vector<double> times = {0, 33.367, 66.733, 100.1};
    EXPECT_EQ(app::frameIndexAt(times, 0), 0);
    EXPECT_EQ(app::frameIndexAt(times, 66.7), 2);
    EXPECT_EQ(app::frameIndexAt(times, 100.5), 3);
    EXPECT_EQ(app::frameIndexAt(times, 50), -1);
    EXPECT_EQ(app::frameIndexAt(times, 101), -1);
    EXPECT_EQ(app::frameIndexAt({}, 0), -1);
}

TEST(FrameTimesTest, AFileTheProbeCannotReadHasNoTable) {
    EXPECT_TRUE(app::probeFrameTimes("/nonexistent/video.mp4").empty());
    // Cancelled before it has read anything.
    EXPECT_TRUE(app::probeFrameTimes("/dev/zero", [] { return true; }).empty());
}
