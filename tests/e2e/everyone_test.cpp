// Everyone followed at once, in the real window: two of the default video's people, cut out
// of it and walked across its background, cross one another; each keeps their number from
// before the crossing to after it, in the tracks the program writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <thread>

#include "analysis/analysis.hpp"
#include "harness.hpp"
#include "scenes.hpp"
#include "tracking/boxes.hpp"

using namespace e2e;

namespace {

// frame (from 1) -> id -> box, as the tracks file has them.
using Rows = std::map<int, std::map<int, cv::Rect2d>>;

Rows readTracks(const std::string& path) {
    Rows rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        int frame = 0, id = 0;
        double x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%lf,%lf,%lf,%lf", &frame, &id, &x, &y, &w, &h) == 6) {
            rows[frame][id] = cv::Rect2d(x, y, w, h);
        }
    }
    return rows;
}

// The id of the track on `box` in `frame` (overlap 0.5 or more); 0 for none.
int trackOn(const Rows& rows, int frame, const cv::Rect2d& box) {
    const auto found = rows.find(frame);
    if (found == rows.end()) return 0;
    int id = 0;
    double best = 0.5;
    for (const auto& [track, there] : found->second) {
        const double common = app::overlap(there, box);
        if (common >= best) {
            best = common;
            id = track;
        }
    }
    return id;
}

}  // namespace

TEST(EveryoneScenarioTest, TwoPeopleWhoCrossKeepTheirNumbers) {
    if (!defaultVideoIsSample()) {
        GTEST_SKIP() << "needs the people of the pedestrian sample clip; this build's default "
                        "video is the synthetic clip";
    }
    // The scene "crossed in front": one walks right along the middle of the ground, the other
    // left, nearer the camera, across them half way.
    const cv::Size size(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    bench::ClipBackground clip;
    ASSERT_TRUE(bench::readClipBackground(defaultVideo(), size, "test", clip));
    const bench::SceneMaker maker(bench::cutWalkers(defaultVideo(), clip, 24), clip.colour,
                                  clip.fps);
    ASSERT_GE(maker.sprites().size(), 4u);
    const bench::Scene scene = maker.standardScenes(15.0)[0];
    // Named after this process: another run of the scenario may write its own beside it.
    const std::string stem = testing::TempDir() + "/everyone-crossing-" + std::to_string(getpid());
    const std::string video = stem + ".avi";
    std::vector<std::vector<cv::Rect>> truth;
    {
        cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), clip.fps, size);
        ASSERT_TRUE(writer.isOpened());
        bench::SceneFrame frame;
        for (int f = 0; f < scene.frames; f++) {
            maker.render(scene, f, frame);
            writer.write(frame.picture);
            truth.push_back(frame.boxes);
        }
    }

    const std::string tracks = stem + ".txt";
    std::remove(tracks.c_str());
    VirtualDisplay display;
    Program program(display, {video, "--everyone", "--tracks", tracks, "--rate",
                              std::to_string(cvRound(2 * clip.fps))});
    ASSERT_TRUE(program.waitForWindow()) << program.err();
    program.locatePicture();
    // Until the last frame's rows are written; the picture of the crossing is kept as
    // <build>/pictures/everyone.png.
    const int last = scene.frames;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shot = false;
    while (readTracks(tracks).count(last - 2) == 0 && std::chrono::steady_clock::now() < until) {
        if (!shot && readTracks(tracks).count(static_cast<int>(7.5 * clip.fps)) > 0) {
            std::filesystem::create_directories(TIRN_PICTURES_DIR);
            EXPECT_TRUE(
                cv::imwrite(std::string(TIRN_PICTURES_DIR) + "/everyone.png", program.picture()));
            shot = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    program.key("Escape");
    EXPECT_EQ(program.waitExit(), 0) << program.err();

    const Rows rows = readTracks(tracks);
    ASSERT_GT(rows.count(last - 2), 0u) << "the tracks did not reach the end of the video";
    // The crossing is half way, at 7.5 s: each person's number in the second before it and
    // in the second after it, the frames where a track is on them.
    const int before = static_cast<int>(5.5 * clip.fps), after = static_cast<int>(9.5 * clip.fps);
    for (size_t person = 0; person < 2; person++) {
        SCOPED_TRACE(person == 0 ? "the one walking right" : "the one walking left");
        std::map<int, int> early, late;
        for (int f = before; f < before + clip.fps; f++) {
            early[trackOn(rows, f + 1, truth[static_cast<size_t>(f)][person])]++;
        }
        for (int f = after; f < after + clip.fps; f++) {
            late[trackOn(rows, f + 1, truth[static_cast<size_t>(f)][person])]++;
        }
        early.erase(0);
        late.erase(0);
        ASSERT_EQ(early.size(), 1u) << "one number before the crossing";
        ASSERT_EQ(late.size(), 1u) << "one number after it";
        EXPECT_EQ(early.begin()->first, late.begin()->first);
    }
}
