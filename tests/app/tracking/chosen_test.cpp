// The chosen one as one of the tracks of everyone who moves, with the recovery on: frame by
// frame, on small pictures made here, with the motion given exactly and a stand-in for the
// tracker of the chosen kind whose answers each case sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "tracking/follow.hpp"
#include "video_fixture.hpp"

namespace {

const cv::Size PICTURE(320, 160);
const double FRAME_MS = 100.0;

// A block with a coat and trousers, 20 by 40, on a grey tiled street; the motion mask marks
// it where it moves.
struct Scene {
    std::vector<cv::Rect> at;  // the block's box in each frame; empty where it is hidden
    bool moving = true;
};

cv::Mat street() {
    cv::Mat picture(PICTURE, CV_8UC3);
    for (int y = 0; y < picture.rows; y++) {
        for (int x = 0; x < picture.cols; x++) {
            const uchar grey = static_cast<uchar>(((x / 8 + y / 8) % 2) ? 112 : 128);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    }
    return picture;
}

cv::Mat frameOf(const cv::Rect& block, bool moving, cv::Mat& motion) {
    cv::Mat picture = street();
    motion = cv::Mat::zeros(PICTURE, CV_8UC1);
    if (block.empty()) return picture;
    cv::rectangle(picture, cv::Rect(block.x, block.y, block.width, block.height / 2),
                  cv::Scalar(40, 40, 200), cv::FILLED);
    cv::rectangle(picture,
                  cv::Rect(block.x, block.y + block.height / 2, block.width, block.height / 2),
                  cv::Scalar(180, 60, 30), cv::FILLED);
    if (moving) motion(block).setTo(255);
    return picture;
}

// What the stand-in tracker says in each frame after the start, whichever tracker that is
// (one started afresh goes on with the script): where it sees the object, or an empty box
// for "lost".
std::vector<cv::Rect2d> answers;
size_t answered = 0;
int starts = 0;

class ScriptedTracker : public StandInTracker {
  protected:
    bool initImpl(const cv::Mat&, const cv::Rect2d&) override {
        starts++;
        return true;
    }
    bool updateImpl(const cv::Mat&, cv::Rect2d& box) override {
        const cv::Rect2d said = answered < answers.size() ? answers[answered] : cv::Rect2d();
        answered++;
        if (said.empty()) return false;
        box = said;
        return true;
    }
};

cv::Ptr<cv::legacy::Tracker> makeScripted(const std::string&) {
    return cv::makePtr<ScriptedTracker>();
}

struct FollowRun {
    std::vector<std::string> states;  // the track log's state of each frame after the start
    std::vector<cv::Rect2d> boxes;
    app::TrackingState tracking;
};

// Selects the block of frame 0 and plays the other frames, the tracker answering `said`.
void play(const Scene& scene, const std::vector<cv::Rect2d>& said, FollowRun& run) {
    answers = said;
    answered = 0;
    starts = 0;
    app::TrackingState& tracking = run.tracking;
    tracking.trackerMaker = makeScripted;
    cv::Mat motion;
    const cv::Mat first = frameOf(scene.at[0], scene.moving, motion);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(app::trackRegion(tracking, first, scene.at[0]));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tracking init\n");
    for (size_t f = 1; f < scene.at.size(); f++) {
        const cv::Mat picture = frameOf(scene.at[f], scene.moving, motion);
        tracking.motion = motion;
        app::updateTracker(tracking, picture, static_cast<int>(f), f * FRAME_MS);
        run.states.push_back(app::trackStateName(tracking));
        run.boxes.push_back(tracking.bbox);
    }
}

cv::Rect walked(int f) {
    return {40 + 6 * f, 60, 20, 40};
}

}  // namespace

TEST(ChosenTest, AStillObjectNoDetectorSeesIsFollowedByTheTracker) {
    Scene scene;
    scene.moving = false;
    for (int f = 0; f < 8; f++) scene.at.push_back({100, 60, 20, 40});
    FollowRun run;
    play(scene, std::vector<cv::Rect2d>(8, cv::Rect2d(100, 60, 20, 40)), run);
    for (size_t i = 0; i < run.states.size(); i++) {
        EXPECT_EQ(run.states[i], "following") << "frame " << i + 1;
        EXPECT_EQ(run.boxes[i], cv::Rect2d(100, 60, 20, 40));
    }
    EXPECT_TRUE(run.tracking.everyone.chosenFollow);
    const std::vector<app::TrackView>& tracks = run.tracking.everyone.tracks;
    EXPECT_EQ(std::count_if(tracks.begin(), tracks.end(),
                            [](const app::TrackView& track) { return track.chosen; }),
              1)
        << "the chosen one is one of the tracks";
}

TEST(ChosenTest, HiddenItIsSearchedForAndFoundAgainAndTheTrackerStartsAfreshThere) {
    // Walks right; behind something in frames 4 to 7; the tracker loses it there and does
    // not find it in frame 8, so only the tracks can find it again. A tracker started afresh
    // on it follows it from frame 9.
    Scene scene;
    for (int f = 0; f < 12; f++) scene.at.push_back(f >= 4 && f <= 7 ? cv::Rect() : walked(f));
    std::vector<cv::Rect2d> said = {walked(1), walked(2), walked(3), {}, {}, {}, {}, {}};
    for (int f = 9; f < 12; f++) said.push_back(walked(f));
    FollowRun run;
    play(scene, said, run);
    const std::vector<std::string> expected = {"following", "following", "following", "searching",
                                               "searching", "searching", "searching", "recovered",
                                               "following", "following", "following"};
    EXPECT_EQ(run.states, expected);
    // Found again where it is, and followed there by a tracker started afresh on it.
    for (size_t i = 7; i < run.boxes.size(); i++) {
        const cv::Rect2d truth(walked(static_cast<int>(i) + 1));
        EXPECT_GT((run.boxes[i] & truth).area(), 0.8 * truth.area()) << "frame " << i + 1;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(run.tracking.chosen.recoveries, 1);
}

TEST(ChosenTest, ATrackerStuckWhereTheObjectWentIsNoSightingOfIt) {
    // Hidden from frame 4 on; the tracker keeps reporting the ground where it was last seen.
    Scene scene;
    for (int f = 0; f < 8; f++) scene.at.push_back(f >= 4 ? cv::Rect() : walked(f));
    std::vector<cv::Rect2d> said = {walked(1), walked(2), walked(3)};
    for (int f = 4; f < 8; f++) said.push_back(walked(3));
    FollowRun run;
    play(scene, said, run);
    EXPECT_EQ(run.states[2], "following");
    for (size_t i = 3; i < run.states.size(); i++) {
        EXPECT_EQ(run.states[i], "searching") << "frame " << i + 1;
    }
}

TEST(ChosenTest, WithTheRecoveryOffTheTrackerAloneSaysWhereTheObjectIs) {
    // The same hidden walk: without the recovery the stuck tracker's box is followed.
    Scene scene;
    for (int f = 0; f < 8; f++) scene.at.push_back(f >= 4 ? cv::Rect() : walked(f));
    std::vector<cv::Rect2d> said = {walked(1), walked(2), walked(3)};
    for (int f = 4; f < 8; f++) said.push_back(walked(3));
    FollowRun run;
    run.tracking.recoveryOn = false;
    play(scene, said, run);
    for (size_t i = 0; i < run.states.size(); i++) {
        EXPECT_EQ(run.states[i], "following") << "frame " << i + 1;
        EXPECT_EQ(run.boxes[i], said[i]);
    }
    EXPECT_FALSE(run.tracking.everyone.chosenFollow);
    EXPECT_EQ(run.tracking.everyone.work, nullptr) << "the tracks ran";
}
