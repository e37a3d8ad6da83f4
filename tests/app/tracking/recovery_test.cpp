// The recovery's decisions, frame by frame, on small pictures: people are two-coloured
// blocks on a grey street, and the motion mask marks exactly the blocks that move.

#include "tracking/recovery.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tracking/follow.hpp"
#include "tracking/track_log.hpp"
#include "video_fixture.hpp"

namespace {

const cv::Size PICTURE(240, 120);
const cv::Size PERSON(16, 32);
const double FRAME_MS = 40.0;

enum class Look { Chosen, Other };

struct Person {
    cv::Point at;  // top left corner
    Look look = Look::Chosen;
    bool moving = true;
};

cv::Rect2d boxAt(cv::Point at) {
    return cv::Rect2d(cv::Point2d(at), cv::Size2d(PERSON));
}

// A street with a little texture, and the people drawn on it: the chosen look is a red coat
// over blue trousers, the other a green coat over yellow trousers.
cv::Mat street(const std::vector<Person>& people, cv::Mat& motion) {
    cv::Mat picture(PICTURE, CV_8UC3);
    for (int y = 0; y < picture.rows; y++) {
        for (int x = 0; x < picture.cols; x++) {
            const uchar grey = static_cast<uchar>(110 + ((x / 4 + y / 4) % 2) * 12);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    }
    motion = cv::Mat::zeros(PICTURE, CV_8UC1);
    for (const Person& person : people) {
        const cv::Rect body(person.at, PERSON);
        const cv::Rect coat(body.x, body.y, body.width, body.height / 2);
        const cv::Rect legs(body.x, body.y + body.height / 2, body.width, body.height / 2);
        const bool chosen = person.look == Look::Chosen;
        cv::rectangle(picture, coat, chosen ? cv::Scalar(40, 40, 200) : cv::Scalar(40, 180, 40),
                      cv::FILLED);
        cv::rectangle(picture, legs, chosen ? cv::Scalar(180, 60, 30) : cv::Scalar(40, 200, 220),
                      cv::FILLED);
        if (person.moving) motion(body & cv::Rect(cv::Point(0, 0), PICTURE)).setTo(255);
    }
    return picture;
}

// One frame as the recovery sees it: the scene, and what the tracker reported.
struct Frame {
    std::vector<Person> people;
    bool found;
    cv::Point reported;  // the tracker's box, when found
};

struct Expected {
    app::RecoveryVerdict verdict;
    cv::Point at;  // the box expected, for following and recovered
};

struct Case {
    const char* name;
    std::vector<Frame> frames;  // after the start, which sees the chosen one at (40, 40)
    Expected last;              // the verdict of the last frame
};

// The chosen one walks right 4 pixels a frame from (40, 40) for `count` frames, followed.
std::vector<Frame> walked(int count) {
    std::vector<Frame> frames;
    for (int i = 1; i <= count; i++) {
        const cv::Point at(40 + 4 * i, 40);
        frames.push_back({{{at}}, true, at});
    }
    return frames;
}

std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string verdictName(app::RecoveryVerdict verdict) {
    switch (verdict) {
        case app::RecoveryVerdict::Following:
            return "following";
        case app::RecoveryVerdict::Searching:
            return "searching";
        case app::RecoveryVerdict::Recovered:
            return "recovered";
        case app::RecoveryVerdict::Refitted:
            return "refitted";
        case app::RecoveryVerdict::Stopped:
            return "stopped";
    }
    return "?";
}

double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double common = (a & b).area();
    return common / (a.area() + b.area() - common);
}

}  // namespace

TEST(RecoveryTest, DecidesFrameByFrame) {
    using V = app::RecoveryVerdict;
    // After 5 frames walked, the chosen one is at (60, 40), heading right at 4 a frame.
    const cv::Point next(64, 40), onStreet(150, 70);
    const int tooLong = static_cast<int>(app::SEARCH_LIMIT_S * 1000 / FRAME_MS) + 2;
    std::vector<Frame> lostLong;
    for (int i = 0; i < tooLong; i++) lostLong.push_back({{}, false, {}});
    const Case cases[] = {
        {"found and matching", walked(6), {V::Following, next + cv::Point(4, 0)}},
        {"found, lagging behind the one walking",
         walked(5) + std::vector<Frame>{{{{next}}, true, next - cv::Point(4, 0)}},
         {V::Refitted, next}},
        {"found, a look-alike walked in behind and merged with the one walking",
         walked(4) + std::vector<Frame>{{{{{92, 20}}, {{60, 40}}}, true, {60, 40}},
                                        {{{{76, 26}}, {next}}, true, next}},
         {V::Following, next}},
        {"found but on the street, the chosen one hidden",
         walked(5) + std::vector<Frame>{{{}, true, onStreet}},
         {V::Searching, {}}},
        {"found but on the street, the chosen one walking on",
         walked(5) + std::vector<Frame>{{{{next}}, true, onStreet}},
         {V::Recovered, next}},
        {"found but on someone else",
         walked(5) + std::vector<Frame>{{{{next}, {{100, 40}, Look::Other}}, true, {100, 40}}},
         {V::Recovered, next}},
        {"lost with one candidate",
         walked(5) + std::vector<Frame>{{{{next}}, false, {}}},
         {V::Recovered, next}},
        {"lost with one candidate that looks otherwise",
         walked(5) + std::vector<Frame>{{{{next, Look::Other}}, false, {}}},
         {V::Searching, {}}},
        {"lost, the one on the path partly hidden, a look-alike off it seen whole",
         walked(5) +
             std::vector<Frame>{{{{next}, {{108, 40}}, {{64, 64}, Look::Other, false}}, false, {}}},
         {V::Recovered, next}},
        {"lost with two look-alikes either side of the path",
         walked(5) + std::vector<Frame>{{{{{64, 10}}, {{64, 72}}}, false, {}}},
         {V::Searching, {}}},
        {"lost with two look-alikes, then one stays on the path",
         walked(5) + std::vector<Frame>{{{{{64, 10}}, {{64, 72}}}, false, {}},
                                        {{{{68, 40}}, {{200, 80}}}, false, {}}},
         {V::Recovered, {68, 40}}},
        {"lost with none",
         walked(5) + std::vector<Frame>{{{}, false, {}}, {{}, false, {}}},
         {V::Searching, {}}},
        {"lost too long, then seen again",
         walked(5) + lostLong + std::vector<Frame>{{{{next}}, false, {}}},
         {V::Stopped, {}}},
        {"lost, then the tracker finds it itself",
         walked(5) + std::vector<Frame>{{{}, false, {}}, {{{{72, 40}}}, true, {72, 40}}},
         {V::Following, {72, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Recovery recovery;
        cv::Mat motion;
        recovery.start(street(std::vector<Person>{{{40, 40}}}, motion), boxAt({40, 40}));
        app::RecoveryStep step;
        double timeMs = 0.0;
        for (const Frame& frame : c.frames) {
            timeMs += FRAME_MS;
            const cv::Mat picture = street(frame.people, motion);
            step = recovery.step(picture, motion, frame.found, boxAt(frame.reported), timeMs);
        }
        EXPECT_EQ(verdictName(step.verdict), verdictName(c.last.verdict));
        if (c.last.verdict == V::Following || c.last.verdict == V::Recovered ||
            c.last.verdict == V::Refitted) {
            EXPECT_GT(overlap(step.box, boxAt(c.last.at)), 0.5)
                << step.box << " expected at " << c.last.at;
        }
        EXPECT_EQ(recovery.searching(), step.verdict == V::Searching);
        EXPECT_EQ(recovery.recoveries(), step.verdict == V::Recovered ? 1 : 0);
    }
}

// Without a motion mask (nothing known of what moves) drift is still told by the look, and
// the tracker's own answer is the only candidate.
TEST(RecoveryTest, WithoutMotionOnlyTheLookAndTheTrackerCount) {
    app::Recovery recovery;
    cv::Mat motion;
    recovery.start(street({{{40, 40}}}, motion), boxAt({40, 40}));
    const cv::Mat none;
    const cv::Mat onStreet = street({{{60, 40}}}, motion);
    EXPECT_EQ(recovery.step(onStreet, none, true, boxAt({150, 70}), 40).verdict,
              app::RecoveryVerdict::Searching);
    EXPECT_EQ(recovery.step(onStreet, none, false, {}, 80).verdict,
              app::RecoveryVerdict::Searching);
    const app::RecoveryStep back = recovery.step(onStreet, none, true, boxAt({60, 40}), 120);
    EXPECT_EQ(back.verdict, app::RecoveryVerdict::Following);
    EXPECT_EQ(recovery.recoveries(), 0);
}

// A restart the tracker refuses leaves the object lost, and the count as it was.
TEST(RecoveryTest, ARefusedRestartStaysLost) {
    app::Recovery recovery;
    cv::Mat motion;
    recovery.start(street({{{40, 40}}}, motion), boxAt({40, 40}));
    const cv::Mat picture = street({{{44, 40}}}, motion);
    ASSERT_EQ(recovery.step(picture, motion, false, {}, 40).verdict,
              app::RecoveryVerdict::Recovered);
    recovery.restartFailed();
    EXPECT_TRUE(recovery.searching());
    EXPECT_EQ(recovery.recoveries(), 0);
    EXPECT_EQ(recovery.step(picture, motion, false, {}, 80).verdict,
              app::RecoveryVerdict::Recovered);
}

namespace {

// A tracker whose every update, whichever instance makes it, reports the next line of
// `script`; init takes any box.
struct Report {
    bool found;
    cv::Point at;
};
std::vector<Report> script;
size_t scriptLine = 0;
int trackersMade = 0;

class ScriptTracker : public StandInTracker {
  protected:
    bool updateImpl(const cv::Mat&, cv::Rect2d& box) override {
        const Report report = script.at(scriptLine++);
        if (report.found) box = boxAt(report.at);
        return report.found;
    }
};

cv::Ptr<cv::legacy::Tracker> makeScriptTracker(const std::string&) {
    trackersMade++;
    return cv::makePtr<ScriptTracker>();
}

}  // namespace

// Through the program's own tracking step: the log names what the recovery did, the phase
// shows it, and a restart prints nothing; with the recovery off, the same updates are plain
// failures.
TEST(RecoveryTest, TheTrackLogAndThePhaseSayWhatTheRecoveryDid) {
    // The chosen one walks, is hidden a frame, comes back; the tracker loses it at once.
    const std::vector<std::vector<Person>> scenes = {{{{44, 40}}}, {}, {{{52, 40}}}, {{{56, 40}}}};
    script = {{true, {44, 40}}, {false, {}}, {false, {}}, {true, {56, 40}}};
    struct Run {
        bool recoveryOn;
        std::vector<std::string> states;
        int trackersMade;
    };
    const Run runs[] = {
        {true, {"following", "searching", "recovered", "following"}, 2},
        {false, {"following", "lost", "lost", "following"}, 1},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.recoveryOn ? "recovery on" : "recovery off");
        scriptLine = 0;
        trackersMade = 0;
        app::TrackingState tracking;
        tracking.recoveryOn = run.recoveryOn;
        tracking.trackerMaker = makeScriptTracker;
        tracking.trackerType = "MOSSE";
        const std::string path = scratchPath("recovery", ".csv");
        std::string why;
        ASSERT_TRUE(app::openTrackLog(tracking, path, why)) << why;
        cv::Mat motion;
        testing::internal::CaptureStdout();
        app::startTracking(tracking, street({{{40, 40}}}, motion), boxAt({40, 40}));
        std::vector<app::TrackPhase> phases;
        for (size_t i = 0; i < scenes.size(); i++) {
            const cv::Mat picture = street(scenes[i], motion);
            tracking.motion = motion;
            app::updateTracker(tracking, picture, static_cast<int>(i) + 1, 40.0 * (i + 1));
            phases.push_back(tracking.phase);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tracking init\n");
        EXPECT_EQ(trackersMade, run.trackersMade);

        std::ifstream log(path);
        std::string line;
        std::getline(log, line);
        for (size_t i = 0; i < run.states.size(); i++) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(std::getline(log, line));
            std::vector<std::string> fields;
            std::stringstream row(line);
            for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
            ASSERT_EQ(fields.size(), 9u) << line;
            EXPECT_EQ(fields[3], run.states[i]);
            const bool shown = run.states[i] == "following" || run.states[i] == "recovered";
            EXPECT_EQ(phases[i], shown ? app::TrackPhase::Following : app::TrackPhase::Lost);
            if (run.states[i] == "recovered") {
                EXPECT_NEAR(std::stod(fields[4]), 52, 3);
                EXPECT_NEAR(std::stod(fields[5]), 40, 3);
            }
        }
        EXPECT_FALSE(std::getline(log, line));
        EXPECT_EQ(tracking.recovery.recoveries(), run.recoveryOn ? 1 : 0);
    }
}
