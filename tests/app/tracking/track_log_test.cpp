// The track log: one CSV row per frame read while a tracker runs.

#include "tracking/track_log.hpp"

#include <future>
#include <thread>

#include "program_run.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/trackers.hpp"
#include "video_fixture.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A tracker that never finds its object again.
class LosingTracker : public StandInTracker {
  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d&) override { return false; }
};

// A tracker whose update waits for the test to open its gate, and notes the thread it ran on
// and the picture it was given.
class GatedTracker : public StandInTracker {
  public:
    explicit GatedTracker(std::shared_future<void> gate) : gate_(std::move(gate)) {}
    std::thread::id ranOn;
    const uchar* pictureData = nullptr;

  protected:
    bool updateImpl(const cv::Mat& picture, cv::Rect2d& box) override {
        gate_.wait();
        ranOn = std::this_thread::get_id();
        pictureData = picture.data;
        box.x += 1;
        return true;
    }

  private:
    std::shared_future<void> gate_;
};

}  // namespace

class TrackLogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The square moves 8 pixels a frame at 20 frames per second.
        openOn(writeSquareVideo("log", 30, 20, {300, 200}, {8, 0}));
        path = scratchPath("track", ".csv");
        std::string why;
        ASSERT_TRUE(app::openTrackLog(state.tracking, path, why)) << why;
    }

    // Plays until `frames` frames were read in all.
    void playUntil(long frames) {
        CaptureStdout();
        while (state.playback.framesRead < frames) pass();
        GetCapturedStdout();
    }

    std::string path;
};

TEST_F(TrackLogTest, EachFrameReadWhileTrackingIsOneFlushedRowAndEverySelectionGoesOn) {
    state.tracking.recoveryOn = false;  // the box as each kind gives it
    playUntil(3);                       // nothing tracked: no rows
    EXPECT_EQ(linesOf(path), std::vector<std::string>{app::TRACK_LOG_HEADER});

    // CSRT: KCF follows this square a frame late.
    ASSERT_TRUE(app::chooseTracker(state.tracking, "CSRT"));
    drag({316, 200}, {316 + SQUARE_SIDE, 200 + SQUARE_SIDE});  // the square in frame 2
    playUntil(8);
    // Read while the program still holds the file open: every row is flushed.
    std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1u + 5u);
    for (size_t i = 1; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = fieldsOf(lines[i]);
        ASSERT_EQ(f.size(), 9u);
        const int frame = std::stoi(f[0]);
        EXPECT_EQ(frame, static_cast<int>(i) + 2);
        EXPECT_DOUBLE_EQ(std::stod(f[1]), frame / 20.0);
        EXPECT_EQ(f[2], "CSRT");
        EXPECT_EQ(f[3], "following");
        EXPECT_NEAR(std::stod(f[4]), 300 + 8 * frame, 4);
        EXPECT_NEAR(std::stod(f[5]), 200, 4);
        EXPECT_EQ(std::stod(f[6]), SQUARE_SIDE);
        EXPECT_EQ(std::stod(f[7]), SQUARE_SIDE);
        EXPECT_GT(std::stod(f[8]), 0.0);
    }

    // A press ends tracking: no rows. A new selection with another kind goes on below.
    press({700, 450});
    release({700, 450});
    playUntil(10);
    EXPECT_EQ(linesOf(path).size(), 6u);
    ASSERT_TRUE(app::chooseTracker(state.tracking, "MOSSE"));
    const cv::Point corner(300 + 8 * 9, 200);
    drag(corner, corner + cv::Point(SQUARE_SIDE, SQUARE_SIDE));
    playUntil(12);
    lines = linesOf(path);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], app::TRACK_LOG_HEADER);
    EXPECT_EQ(fieldsOf(lines[6])[0], "10");
    EXPECT_EQ(fieldsOf(lines[6])[2], "MOSSE");
}

TEST_F(TrackLogTest, AFrameWhereTheObjectIsLostIsALostRow) {
    state.tracking.recoveryOn = false;
    drag({300, 200}, {300 + SQUARE_SIDE, 200 + SQUARE_SIDE});
    state.tracking.tracker = cv::makePtr<LosingTracker>();
    state.tracking.tracker->init(state.analysis.workFrame, state.tracking.bbox);
    playUntil(state.playback.framesRead + 2);
    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(fieldsOf(lines[2])[3], "lost");
    EXPECT_EQ(state.tracking.lostFrames, 2);
}

TEST_F(TrackLogTest, AnUpdateRunsBesideThePassAndItsRowNamesTheFrameItWasMadeOn) {
    drag({300, 200}, {300 + SQUARE_SIDE, 200 + SQUARE_SIDE});
    std::promise<void> open;
    auto tracker = cv::makePtr<GatedTracker>(open.get_future().share());
    state.tracking.tracker = tracker;
    state.tracking.tracker->init(state.analysis.workFrame, state.tracking.bbox);
    const cv::Rect2d box = state.tracking.bbox;
    const int frame = state.playback.framePosition - 1;

    app::startTrackerUpdate(state.tracking, state.analysis.workFrame,
                            state.playback.framePosition - 1, state.playback.frameTimeMs);
    // Under way, the update has changed nothing the pass draws; the pass may even move the
    // position control.
    EXPECT_EQ(state.tracking.bbox, box);
    EXPECT_EQ(state.tracking.updateCosts.size(), 0u);
    state.playback.framePosition += 5;
    open.set_value();
    app::finishTrackerUpdate(state.tracking);

    EXPECT_NE(tracker->ranOn, std::thread::id());
    EXPECT_NE(tracker->ranOn, std::this_thread::get_id());
    EXPECT_NE(tracker->pictureData, state.analysis.workFrame.data);  // a copy of its own
    EXPECT_EQ(state.tracking.bbox.x, box.x + 1);
    EXPECT_EQ(state.tracking.updateCosts.size(), 1u);
    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fieldsOf(lines[1])[0], std::to_string(frame));
    app::finishTrackerUpdate(state.tracking);  // none under way: nothing happens
    EXPECT_EQ(linesOf(path).size(), 2u);
}

TEST(TrackLogProgramTest, AFileThatCannotBeWrittenEndsTheProgramBeforeAnyWindow) {
    const std::string video = writeNumberedVideo("log-program", 10, 100);
    for (const char* where : {"/nonexistent/track.csv", "/"}) {
        SCOPED_TRACE(where);
        // No display: a window would abort the program instead.
        const ProgramRun run = runProgram("-u DISPLAY -u QT_QPA_PLATFORM",
                                          std::string("--track-log ") + where + " " + video);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string("cannot write track log: ") + where), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("display"), std::string::npos) << run.err;
    }

    // Written by the program: the header, then a row per frame read from the first on.
    const std::string path = scratchPath("program-track", ".csv");
    const ProgramRun run = runProgram(
        "QT_QPA_PLATFORM=offscreen",
        "--passes 12 --track 20,10,40,30 --tracker mosse --track-log " + path + " " + video);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], app::TRACK_LOG_HEADER);
    EXPECT_EQ(fieldsOf(lines[1])[2], "MOSSE");
}
