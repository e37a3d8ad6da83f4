// The tracks file and the track log, whatever the user does: each frame once, in increasing
// order, the first time it is played, no identity carried across a jump in the video but the
// chosen one's, and whole rows on a full disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <map>
#include <opencv2/imgproc.hpp>
#include <set>

#include "program_run.hpp"
#include "tracking/everyone.hpp"
#include "tracking/track_log.hpp"
#include "tracking/tracking_state.hpp"
#include "video_fixture.hpp"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const cv::Size PICTURE(320, 240);
const double FRAME_MS = 40.0;

// Two walkers a pixel a frame apart, seen by what moves alone (no one the pedestrian
// detector knows): the tracks keep up those a choice started, and start none.
cv::Rect2d walkerA(int f) {
    return cv::Rect2d(40.0 + f, 80, 30, 60);
}
cv::Rect2d walkerB(int f) {
    return cv::Rect2d(220.0 - f, 90, 30, 60);
}

// A pass's steps that reach the two files, on the two walkers: the tracks file and the
// track log open, walker A chosen first and then B, so that A goes on as any other track
// and B is the chosen one.
class Scene {
  public:
    explicit Scene(const std::string& name)
        : tracksPath(scratchPath(name, ".txt")), logPath(scratchPath(name, ".csv")) {
        std::string why;
        EXPECT_TRUE(app::openTracksFile(tracking.everyone, tracksPath, why)) << why;
        EXPECT_TRUE(app::openTrackLog(tracking, logPath, why)) << why;
        a = app::chooseInEveryone(tracking.everyone, picture(0), walkerA(0), 0.0);
        choose();
    }

    // Frame f read: handed to the tracks and taken back, its row logged.
    void play(int f) {
        cv::Mat motion = cv::Mat::zeros(PICTURE, CV_8UC1);
        cv::rectangle(motion, cv::Rect(walkerA(f)), cv::Scalar(255), cv::FILLED);
        cv::rectangle(motion, cv::Rect(walkerB(f)), cv::Scalar(255), cv::FILLED);
        app::startEveryone(tracking.everyone, picture(f), motion, f, f * FRAME_MS);
        app::finishEveryone(tracking.everyone);
        last = f;
        tracking.bbox = walkerB(f);
        app::logTrackRow(tracking, f, f * FRAME_MS);
    }
    // A pass that reads no frame (paused, or between frames).
    void idle() { app::finishEveryone(tracking.everyone); }
    // The recovery switched on after a selection: the chosen one is the track B lies on.
    void choose() {
        b = app::chooseInEveryone(tracking.everyone, picture(last), walkerB(last), last * FRAME_MS);
    }

    app::TrackingState tracking;
    const std::string tracksPath, logPath;
    int a = 0, b = 0;  // the walkers' ids
    int last = 0;      // the frame last read

  private:
    static cv::Mat picture(int f) {
        cv::Mat picture(PICTURE, CV_8UC3, cv::Scalar::all(128));
        cv::rectangle(picture, cv::Rect(walkerA(f)), cv::Scalar(40, 40, 220), cv::FILLED);
        cv::rectangle(picture, cv::Rect(walkerB(f)), cv::Scalar(220, 60, 40), cv::FILLED);
        return picture;
    }
};

// What a pass does, in a case's script: a frame read (0 and up), or one of these.
const int IDLE = -1;    // a pass that reads nothing
const int CHOOSE = -2;  // the recovery switched off and on: the choice forgotten, made again

std::vector<int> frames(int first, int last) {
    std::vector<int> all;
    for (int f = first; f <= last; f++) all.push_back(f);
    return all;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(TracksFileTest, EachFrameIsWrittenOnceInIncreasingOrderWhateverThePlay) {
    const struct Case {
        const char* name;
        std::vector<int> script;
        std::vector<int> written;  // the frames the files hold, from 0
        int othersEndAt;           // from this frame on, A is not written
    } cases[] = {
        {"played through", frames(0, 11), frames(0, 11), INT_MAX},
        {"paused", frames(0, 4) + std::vector<int>{IDLE, IDLE, IDLE} + frames(5, 11), frames(0, 11),
         INT_MAX},
        {"a seek back", frames(0, 11) + frames(4, 15), frames(0, 15), 12},
        {"a seek forward", frames(0, 5) + frames(10, 15), frames(0, 5) + frames(10, 15), 10},
        // Dragging the position reads the frame under the pointer in every pass.
        {"a drag held on one frame",
         frames(0, 5) + std::vector<int>{9, 9, IDLE, 9, 9} + frames(10, 13),
         frames(0, 5) + frames(9, 13), 9},
        {"a drag back and forth", frames(0, 9) + std::vector<int>{7, 3, 3, 12, 12} + frames(13, 15),
         frames(0, 9) + frames(12, 15), 12},
        {"the rewind at the end", frames(0, 15) + frames(0, 7), frames(0, 15), INT_MAX},
        {"a change of settings", frames(0, 5) + std::vector<int>{CHOOSE} + frames(6, 11),
         frames(0, 11), INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::vector<int>> idsOf;  // frame (from 0) -> ids, in file order
        std::vector<int> order;                 // the frame of each row
        std::vector<std::string> logRows;
        int a = 0, b = 0;
        {
            Scene scene("tracks-file");
            for (int step : c.script) {
                if (step == IDLE) {
                    scene.idle();
                } else if (step == CHOOSE) {
                    app::forgetChosen(scene.tracking.everyone);
                    scene.choose();
                } else {
                    scene.play(step);
                }
            }
            a = scene.a;
            b = scene.b;
            ASSERT_NE(a, b);
            for (const std::string& line : linesOf(scene.tracksPath)) {
                const std::vector<std::string> f = fieldsOf(line);
                ASSERT_EQ(f.size(), 10u) << line;
                order.push_back(std::stoi(f[0]) - 1);
                idsOf[order.back()].push_back(std::stoi(f[1]));
            }
            logRows = linesOf(scene.logPath);
        }
        // The frames in the order written: increasing, each frame's rows together.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        std::vector<int> written;
        for (const auto& [frame, ids] : idsOf) written.push_back(frame);
        EXPECT_EQ(written, c.written);
        for (const auto& [frame, ids] : idsOf) {
            SCOPED_TRACE(frame);
            const std::vector<int> expected =
                frame < c.othersEndAt ? std::vector<int>{a, b} : std::vector<int>{b};
            EXPECT_EQ(std::multiset<int>(ids.begin(), ids.end()),
                      std::multiset<int>(expected.begin(), expected.end()));
        }
        // The log: its header, then a row for each of the same frames, in the same order.
        ASSERT_FALSE(logRows.empty());
        EXPECT_EQ(logRows[0], app::TRACK_LOG_HEADER);
        std::vector<int> logged;
        for (size_t i = 1; i < logRows.size(); i++) logged.push_back(std::stoi(logRows[i]));
        EXPECT_EQ(logged, c.written);
    }
}

namespace {

// While it lives, no file of this process grows past `bytes`: a write beyond fails (EFBIG),
// as on a disk that fills up there, after the part that fits.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);  // else the write ends the process
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }
    bool ok = false;

  private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace

TEST(TracksFileTest, AFileThatCannotTakeAFrameInFullEndsOnItsLastWholeFrameAndStops) {
    // Rows of about 37 bytes in the tracks file, two a frame, and of about 50 in the log
    // after its header: each file fills up within a few frames, in the middle of a row.
    Scene scene("tracks-full");
    const rlim_t limit = 300;
    std::string err;
    {
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.ok);
        CaptureStderr();
        for (int f = 0; f < 10; f++) scene.play(f);
        err = GetCapturedStderr();
    }
    struct Output {
        const char* name;
        const app::RowsFile& file;
        size_t fields;
    };
    for (const Output& output : {Output{"tracks", scene.tracking.everyone.file, 10},
                                 Output{"track log", scene.tracking.log, 9}}) {
        SCOPED_TRACE(output.name);
        EXPECT_TRUE(output.file.failed);
        EXPECT_EQ(output.file.out, nullptr);
        EXPECT_NE(err.find(std::string("tirn-video: cannot write ") + output.name + ": " +
                           output.file.path + ": File too large\n"),
                  std::string::npos)
            << err;
        const std::string text = slurp(output.file.path);
        ASSERT_GT(text.size(), 100u);
        EXPECT_LE(text.size(), limit);
        EXPECT_EQ(text.back(), '\n');
        for (const std::string& line : linesOf(output.file.path)) {
            EXPECT_EQ(fieldsOf(line).size(), output.fields) << line;
        }
    }
    // The last frame of the tracks is whole: both walkers' rows.
    const std::vector<std::string> rows = linesOf(scene.tracksPath);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.size() % 2, 0u);
    EXPECT_EQ(fieldsOf(rows.back())[0], fieldsOf(rows[rows.size() - 2])[0]);
    // Once stopped, nothing more is written, and the run goes on.
    const std::string before = slurp(scene.tracksPath);
    scene.play(10);
    EXPECT_EQ(slurp(scene.tracksPath), before);
}
