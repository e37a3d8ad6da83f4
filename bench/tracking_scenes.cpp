// tirn-tracking-scenes: how well the program follows the person a user selects, on scenes
// whose true boxes are known.
//
//     build/bench/tirn-tracking-scenes [--video=FILE] [--kinds=KCF,CSRT] [--scenes=1,5]
//         [--recovery=both] [--seconds=15] [--chart=FILE.png] [--pictures=FILE.png] [--check]
//
// People are cut out of the video against its median background, with their own walking
// frames, and drawn over that background along set paths: eight scenes, in memory. In each,
// the first person is selected by their true box in frame 0 and followed with every kind,
// with the recovery on and off, through the program's own tracking step (trackRegion, then
// updateTracker on each later frame, with the motion of the program's background model fed
// every frame of the scene from its first). See --help and BENCHMARKS.md for the scores.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/background_model.hpp"
#include "bar_chart.hpp"
#include "scenes.hpp"
#include "sources/frame_source.hpp"
#include "tracking/follow.hpp"
#include "tracking/trackers.hpp"
#include "tracking_choices.hpp"
#include "walkers.hpp"

namespace {

const char* const PROGRAM = "tirn-tracking-scenes";

// The shown box is on a person when it overlaps their true box by this much (intersection
// over union).
const double ON_PERSON = 0.3;
// A frame counts for the chosen person when at least this share of them is seen.
const double VISIBLE = 0.5;
// Shortest walk of the clip that gives a sprite, in frames.
const int SPRITE_FRAMES = 24;
// The self-check: the box of the pixels a lone person changed overlaps their true box by this
// much (pixels of the person that happen to equal the background's leave it a little smaller).
const double CHECK_OVERLAP = 0.9;
// Frames between two frames the self-check looks at.
const int CHECK_STRIDE = 5;

// How one follow did on one scene.
struct Score {
    int visible = 0;    ///< frames with the chosen person at least half seen
    int on = 0;         ///< of those, frames with the box on them
    int switches = 0;   ///< times the box went onto another person
    int onOther = 0;    ///< frames with the box on another person
    bool kept = false;  ///< see keptToEnd
    long updates = 0;
    double updateMs = 0;      ///< summed
    std::deque<bool> lastOn;  ///< the box on the person in the last visible frames, newest last
    bool wasOnOther = false;
};

// One kind, the recovery on or off, following the chosen person of one scene.
struct Run {
    size_t kind;
    bool recovery;
    std::unique_ptr<app::TrackingState> tracking;
    Score score;
};

// Scores one frame of a follow, after its update: see the help for the rules.
void scoreFrame(Score& score, const app::TrackingState& tracking, const bench::SceneFrame& truth,
                size_t keptFrames) {
    const bool shown = tracking.phase == app::TrackPhase::Following;
    const bool onChosen = shown && bench::overlap(tracking.bbox, truth.boxes[0]) >= ON_PERSON;
    bool onOther = false;
    for (size_t p = 1; p < truth.boxes.size() && shown && !onChosen; ++p) {
        if (truth.visible[p] >= VISIBLE &&
            bench::overlap(tracking.bbox, truth.boxes[p]) >= ON_PERSON) {
            onOther = true;
        }
    }
    if (onOther) {
        score.onOther += 1;
        if (!score.wasOnOther) score.switches += 1;
    }
    score.wasOnOther = onOther;
    if (truth.visible[0] >= VISIBLE) {
        score.visible += 1;
        if (onChosen) score.on += 1;
        score.lastOn.push_back(onChosen);
        if (score.lastOn.size() > keptFrames) score.lastOn.pop_front();
    }
}

// Kept to the end: the box was on the chosen person in each of the scene's last `keptFrames`
// frames where they are at least half seen.
bool keptToEnd(const Score& score, size_t keptFrames) {
    return score.lastOn.size() == keptFrames &&
           std::all_of(score.lastOn.begin(), score.lastOn.end(), [](bool on) { return on; });
}

// A kind with the recovery on or off, summed over the scenes.
struct Total {
    std::string kind;
    bool recovery = false;
    int scenes = 0;
    int kept = 0;
    long visible = 0, on = 0;
    int switches = 0;
    int lookAlikeSwitches = 0;
    long updates = 0;
    double updateMs = 0;
    std::vector<Score> perScene;

    double onShare() const { return visible == 0 ? 0 : 100.0 * on / visible; }
    double meanMs() const { return updates == 0 ? 0 : updateMs / updates; }
    std::string label() const { return kind + (recovery ? " + recovery" : ""); }
};

// The self-check of the truth: each person drawn alone, wholly in the picture, changes the
// pixels of the background the scenes are drawn on within a bounding box that overlaps their
// true box by at least CHECK_OVERLAP. A box misplaced, misscaled or late by a frame fails.
bool checkTruth(const bench::SceneMaker& maker, const std::vector<bench::Scene>& scenes) {
    int checked = 0, failed = 0;
    double worst = 1, sum = 0;
    bench::SceneFrame frame;
    for (const bench::Scene& scene : scenes) {
        for (size_t p = 0; p < scene.people.size(); ++p) {
            bench::Scene alone = scene;
            alone.people = {scene.people[p]};
            alone.pillars.clear();
            for (int f = 0; f < scene.frames; f += CHECK_STRIDE) {
                maker.render(alone, f, frame);
                if (frame.visible[0] < 1.0) continue;
                cv::Mat changed;
                cv::absdiff(frame.picture, maker.background(), changed);
                cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
                std::vector<cv::Point> points;
                cv::findNonZero(changed, points);
                const double seen =
                    points.empty() ? 0.0 : bench::overlap(cv::boundingRect(points), frame.boxes[0]);
                ++checked;
                sum += seen;
                worst = std::min(worst, seen);
                if (seen < CHECK_OVERLAP) {
                    ++failed;
                    std::printf(
                        "check: %s, person %zu, frame %d: true box %dx%d at (%d, %d), "
                        "overlap with the changed pixels' box %.2f\n",
                        scene.name.c_str(), p + 1, f, frame.boxes[0].width, frame.boxes[0].height,
                        frame.boxes[0].x, frame.boxes[0].y, seen);
                }
            }
        }
    }
    std::printf(
        "check: %d frames of people alone, true box against the changed pixels': mean "
        "overlap %.2f, worst %.2f, %d under %.1f: %s\n",
        checked, checked ? sum / checked : 0.0, worst, failed, CHECK_OVERLAP,
        failed == 0 && checked > 0 ? "passed" : "FAILED");
    return failed == 0 && checked > 0;
}

// A frame from the middle of each scene with the true boxes (the chosen person's in green),
// half size, two to a row.
bool writePictures(const bench::SceneMaker& maker, const std::vector<bench::Scene>& scenes,
                   const std::vector<int>& numbers, const std::string& path) {
    std::vector<cv::Mat> rows, row;
    bench::SceneFrame frame;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const int middle = scenes[i].frames / 2;
        maker.render(scenes[i], middle, frame);
        for (size_t p = frame.boxes.size(); p-- > 0;) {
            cv::rectangle(frame.picture, frame.boxes[p],
                          p == 0 ? cv::Scalar(0, 255, 0) : cv::Scalar(0, 160, 255), 2);
        }
        tirn::printf(frame.picture, 10, 10, 0.8, 0xFFFF00, "%d %s, frame %d", numbers[i],
                     scenes[i].name.c_str(), middle);
        cv::Mat half;
        cv::resize(frame.picture, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        row.push_back(half);
        if (row.size() == 2 || i + 1 == scenes.size()) {
            while (row.size() < 2) row.push_back(cv::Mat::zeros(half.size(), CV_8UC3));
            cv::Mat joined;
            cv::hconcat(row, joined);
            rows.push_back(joined);
            row.clear();
        }
    }
    cv::Mat all;
    cv::vconcat(rows, all);
    if (!cv::imwrite(path, all)) {
        std::fprintf(stderr, "%s: cannot write picture: %s\n", PROGRAM, path.c_str());
        return false;
    }
    return true;
}

const char* verdict(bool met) {
    return met ? "met" : "not met";
}

}  // namespace

int main(int argc, char** argv) {
    const cv::String keys =
        "{help h   |                   | print this help}"
        "{video    |" TIRN_DEFAULT_VIDEO
        "| the video the people are cut from}"
        "{kinds    |                   | kinds measured, comma separated; empty: all}"
        "{scenes   |                   | scenes measured by number (1 to 8), comma separated; "
        "empty: all}"
        "{recovery | both              | the recovery on, off or both}"
        "{seconds  | 15                | length of each scene}"
        "{chart    |                   | PNG the chart is drawn into}"
        "{pictures |                   | PNG a middle frame of each scene is drawn into, with "
        "its true boxes}"
        "{check    |                   | check the true boxes against the walkers found in the "
        "scenes, and stop}";
    cv::CommandLineParser parser(argc, argv, keys);
    parser.about(
        "tirn-tracking-scenes: following a selected person through scenes with known true "
        "boxes.\n"
        "Scenes: 1 crossed in front, 2 crossed behind, 3 look-alike crosses, 4 look-alike "
        "alongside,\n"
        "5 behind a pillar, 6 toward the camera, 7 stands still 3 s, 8 three crossings.\n"
        "A frame counts when at least half of the chosen person is seen; the box is on a person "
        "when\n"
        "it is shown (following) and overlaps their true box by 0.3 or more (intersection over "
        "union).\n"
        "Kept to the end: the box on the person in each of the last visible frames of the "
        "scene\n"
        "(one second's worth). A switch: the box goes onto another person (at least half seen), "
        "overlapping\n"
        "them by 0.3 or more and the chosen one by less.");
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string videoPath = parser.get<std::string>("video");
    const std::vector<std::string> sceneList = bench::splitList(parser.get<std::string>("scenes"));
    const double seconds = parser.get<double>("seconds");
    const std::string chartPath = parser.get<std::string>("chart");
    const std::string picturesPath = parser.get<std::string>("pictures");
    const bool check = parser.has("check");
    std::vector<std::string> kinds;
    std::vector<bool> recoveries;
    if (!bench::readTrackingChoices(parser, PROGRAM, kinds, recoveries)) return 2;
    if (!(seconds >= 2)) {
        std::fprintf(stderr, "%s: --seconds takes 2 or more\n", PROGRAM);
        return 2;
    }
    std::vector<int> numbers;
    for (const std::string& item : sceneList) {
        const int n = std::atoi(item.c_str());
        if (n < 1 || n > 8) {
            std::fprintf(stderr, "%s: no scene %s (1 to 8)\n", PROGRAM, item.c_str());
            return 2;
        }
        numbers.push_back(n);
    }
    if (numbers.empty()) numbers = {1, 2, 3, 4, 5, 6, 7, 8};

    const cv::Size size(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    bench::ClipBackground clip;
    if (!bench::readClipBackground(videoPath, size, PROGRAM, clip)) return 1;
    std::vector<bench::Sprite> sprites = bench::cutWalkers(videoPath, clip, SPRITE_FRAMES);
    if (sprites.size() < 4) {
        std::fprintf(stderr, "%s: %s gives %zu walkers to cut out; the scenes need 4\n", PROGRAM,
                     videoPath.c_str(), sprites.size());
        return 1;
    }
    const size_t spriteCount = sprites.size();
    const bench::SceneMaker maker(std::move(sprites), clip.colour, clip.fps);
    const std::vector<bench::Scene> standard = maker.standardScenes(seconds);
    std::vector<bench::Scene> scenes;
    for (int n : numbers) scenes.push_back(standard[static_cast<size_t>(n - 1)]);
    std::printf("%s: %d frames at %.2f fps; %zu walkers cut out; %zu scenes of %d frames\n",
                videoPath.c_str(), clip.frames, clip.fps, spriteCount, scenes.size(),
                scenes[0].frames);
    std::fflush(stdout);

    if (!picturesPath.empty() && !writePictures(maker, scenes, numbers, picturesPath)) return 1;
    if (check) return checkTruth(maker, scenes) ? 0 : 1;

    const size_t keptFrames = static_cast<size_t>(std::max(1, cvRound(clip.fps)));
    std::vector<Total> totals;
    for (const std::string& kind : kinds) {
        for (bool recovery : recoveries) {
            Total total;
            total.kind = kind;
            total.recovery = recovery;
            totals.push_back(total);
        }
    }

    std::streambuf* const programOutput = std::cout.rdbuf(nullptr);  // "Tracking init"
    bench::SceneFrame truth;
    cv::Mat motion;
    for (size_t s = 0; s < scenes.size(); ++s) {
        const bench::Scene& scene = scenes[s];
        app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
        std::vector<Run> runs;
        for (size_t t = 0; t < totals.size(); ++t) {
            runs.push_back({t, totals[t].recovery, std::make_unique<app::TrackingState>(), {}});
        }
        for (int frame = 0; frame < scene.frames; ++frame) {
            maker.render(scene, frame, truth);
            model.apply(truth.picture, motion);
            for (Run& run : runs) {
                app::TrackingState& tracking = *run.tracking;
                tracking.motion = motion;
                if (frame == 0) {
                    tracking.trackerType = totals[run.kind].kind;
                    tracking.recoveryOn = run.recovery;
                    // A refused start leaves the phase failed: every frame then scores off.
                    app::trackRegion(tracking, truth.picture, truth.boxes[0]);
                    continue;
                }
                app::updateTracker(tracking, truth.picture, frame, 1000.0 * frame / clip.fps);
                run.score.updates += 1;
                run.score.updateMs += tracking.updateMs;
                scoreFrame(run.score, tracking, truth, keptFrames);
            }
        }
        for (Run& run : runs) {
            Total& total = totals[run.kind];
            run.score.kept = keptToEnd(run.score, keptFrames);
            total.scenes += 1;
            total.kept += run.score.kept ? 1 : 0;
            total.visible += run.score.visible;
            total.on += run.score.on;
            total.switches += run.score.switches;
            if (scene.lookAlike) total.lookAlikeSwitches += run.score.switches;
            total.updates += run.score.updates;
            total.updateMs += run.score.updateMs;
            total.perScene.push_back(run.score);
        }
        std::cout.rdbuf(programOutput);
        std::printf("scene %d (%s) done\n", numbers[s], scene.name.c_str());
        std::fflush(stdout);
        std::cout.rdbuf(nullptr);
    }
    std::cout.rdbuf(programOutput);

    std::printf(
        "\n| kind | recovery | scenes kept to the end | box on the person (visible frames) "
        "| switches (in look-alike scenes) | mean ms per update |\n"
        "|---|---|---|---|---|---|\n");
    for (const Total& t : totals) {
        std::printf("| %s | %s | %d of %d | %.1f%% | %d (%d) | %.2f |\n", t.kind.c_str(),
                    t.recovery ? "on" : "off", t.kept, t.scenes, t.onShare(), t.switches,
                    t.lookAlikeSwitches, t.meanMs());
    }
    std::printf(
        "\nPer scene: box on the person in its visible frames, kept to the end (yes or "
        "no), switches\n\n| kind | recovery |");
    for (size_t s = 0; s < scenes.size(); ++s) {
        std::printf(" %d %s |", numbers[s], scenes[s].name.c_str());
    }
    std::printf("\n|---|---|");
    for (size_t s = 0; s < scenes.size(); ++s) std::printf("---|");
    std::printf("\n");
    for (const Total& t : totals) {
        std::printf("| %s | %s |", t.kind.c_str(), t.recovery ? "on" : "off");
        for (const Score& score : t.perScene) {
            std::printf(
                " %.0f%% %s%s |", score.visible ? 100.0 * score.on / score.visible : 0.0,
                score.kept ? "yes" : "no",
                score.switches ? (", " + std::to_string(score.switches) + " sw").c_str() : "");
        }
        std::printf("\n");
    }

    // The targets, on what was run.
    std::printf("\nTargets:\n");
    const Total* defaults = nullptr;
    const Total* best = nullptr;
    bool lookAlikeRun = false;
    for (const bench::Scene& scene : scenes) lookAlikeRun = lookAlikeRun || scene.lookAlike;
    for (const Total& t : totals) {
        if (t.kind == "KCF" && t.recovery) defaults = &t;
        if (t.recovery && (best == nullptr || t.kept > best->kept ||
                           (t.kept == best->kept && t.onShare() > best->onShare()))) {
            best = &t;
        }
    }
    if (defaults != nullptr) {
        const int wanted = (7 * defaults->scenes + 7) / 8;
        std::printf(
            "- defaults (KCF, recovery on) keep the person to the end in at least %d of "
            "%d scenes: %d: %s\n",
            wanted, defaults->scenes, defaults->kept, verdict(defaults->kept >= wanted));
        std::printf(
            "- defaults: the box on the person in at least 85%% of visible frames: "
            "%.1f%%: %s\n",
            defaults->onShare(), verdict(defaults->onShare() >= 85.0));
        if (lookAlikeRun) {
            std::printf("- defaults: no switch in the look-alike scenes: %d: %s\n",
                        defaults->lookAlikeSwitches, verdict(defaults->lookAlikeSwitches == 0));
        }
    } else {
        std::printf("- the defaults' targets: not measured (KCF with the recovery on not run)\n");
    }
    if (best != nullptr) {
        std::printf("- the best kind with recovery (%s) keeps every scene: %d of %d: %s\n",
                    best->kind.c_str(), best->kept, best->scenes,
                    verdict(best->kept == best->scenes));
    } else {
        std::printf("- the best kind with recovery: not measured (the recovery on not run)\n");
    }

    if (!chartPath.empty()) {
        bench::BarChart chart;
        chart.title = "tirn-video: following a chosen person through scenes with known boxes";
        chart.subtitle = std::to_string(scenes.size()) + " scenes of " +
                         std::to_string(scenes[0].frames) +
                         " frames at 960 by 540, made from the default video's people";
        chart.series = {{0x7CFC00, "scenes kept to the end"},
                        {0x4FA3FF, "box on the person"},
                        {0xFFC04F, "frames on another person"}};
        chart.costLabel = "ms per update";
        for (const Total& t : totals) {
            char cost[32];
            std::snprintf(cost, sizeof cost, "%.1f ms", t.meanMs());
            long onOther = 0;
            for (const Score& score : t.perScene) onOther += score.onOther;
            const double otherShare = t.updates == 0 ? 0 : 100.0 * onOther / t.updates;
            char on[32], other[32];
            std::snprintf(on, sizeof on, "%.0f%%", t.onShare());
            std::snprintf(other, sizeof other, "%.0f%%, %d switches", otherShare, t.switches);
            chart.rows.push_back({t.label(),
                                  {{100.0 * t.kept / t.scenes,
                                    std::to_string(t.kept) + " of " + std::to_string(t.scenes)},
                                   {t.onShare(), on},
                                   {otherShare, other}},
                                  t.meanMs(),
                                  cost});
        }
        if (!bench::drawBarChart(chart, chartPath, PROGRAM)) return 1;
    }
    return 0;
}
