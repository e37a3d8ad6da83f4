// tirn-tracking-quality: how well each tracker kind of the program follows a walker on the
// default video, and what an update costs.
//
//     build/bench/tirn-tracking-quality [--video=FILE] [--selections=40] [--starts=0]
//         [--frames=0] [--kinds=KCF,CSRT] [--recovery=both] [--chart=FILE.png]
//         [--walkers=FILE.png]
//
// Walkers are found against the clip's median background in start frames spread over the
// whole clip, and each one's path is followed through the walkers of every later frame; those
// whose paths can be told apart from the others for --frames frames (0: 5 seconds of the
// clip's rate) are the candidates, and --selections of them, spread over the clip, are
// followed with every kind through the program's own tracking step (trackRegion, then
// updateTracker on each frame read), with the recovery on and off; the motion the recovery
// sees is that of the program's background model, fed every frame of the clip from its
// first. At the end it prints a Markdown table with the default tracker's target and, with
// --chart, draws it with the kit.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/background_model.hpp"
#include "bar_chart.hpp"
#include "loop.hpp"
#include "sources/frame_source.hpp"
#include "tracking/follow.hpp"
#include "tracking/trackers.hpp"
#include "tracking_choices.hpp"
#include "walkers.hpp"

namespace {

const char* const PROGRAM = "tirn-tracking-quality";

// A final box is on the walker selected when it overlaps the walker's blob by this much
// (intersection over union).
const double SAME_WALKER = 0.3;

struct Selection {
    int start;     ///< frame the walker was found in
    cv::Rect box;  ///< its blob's bounding box
    cv::Rect end;  ///< its blob's box in the follow's last frame
};

// What one kind did, with the recovery on or off, summed over the selections.
struct KindResult {
    std::string kind;
    bool recovery = false;
    int selections = 0;
    int started = 0;        ///< init took the box
    int foundAtEnd = 0;     ///< the last update reported the object found
    int onWalkerAtEnd = 0;  ///< found at the end, and the box on a walker
    int sameWalker = 0;     ///< found at the end with the box on the walker selected
    long framesHeld = 0;    ///< updates before the first failure, summed
    long updates = 0;
    double updateMs = 0;  ///< summed

    double share(int n) const { return selections == 0 ? 0 : 100.0 * n / selections; }
    double meanHeld() const { return selections == 0 ? 0 : double(framesHeld) / selections; }
    double meanMs() const { return updates == 0 ? 0 : updateMs / updates; }
    std::string label() const { return kind + (recovery ? " + recovery" : ""); }
};

// One kind following one selection: the program's tracking record, as a pass sees it.
struct Run {
    size_t result;  ///< its KindResult
    cv::Rect end;   ///< the walker's box in the follow's last frame
    std::unique_ptr<app::TrackingState> tracking;
    int steps = 0;         ///< updates so far
    int held = 0;          ///< updates before the first failure
    bool failed = false;   ///< an update failed
    bool started = false;  ///< its tracker took the selection
};

// Keeps the selections evenly spread over the list (which is ordered by start frame).
std::vector<Selection> capSelections(const std::vector<Selection>& all, int cap) {
    if (cap <= 0 || static_cast<int>(all.size()) <= cap) return all;
    std::vector<Selection> kept;
    for (int i = 0; i < cap; ++i) kept.push_back(all[static_cast<size_t>(i) * all.size() / cap]);
    return kept;
}

// The first twelve start frames of the selections, half size, three to a row: each walker
// selected boxed in green where it starts, in orange where its path ends.
bool writeStartPictures(const std::vector<Selection>& selections, const bench::ClipBackground& clip,
                        const std::string& path) {
    std::vector<cv::Mat> pictures;
    for (size_t i = 0; i < selections.size() && pictures.size() < 12;) {
        const int start = selections[i].start;
        cv::Mat picture;
        cv::cvtColor(clip.samples[static_cast<size_t>(start / bench::BACKGROUND_STRIDE)], picture,
                     cv::COLOR_GRAY2BGR);
        for (; i < selections.size() && selections[i].start == start; ++i) {
            cv::rectangle(picture, selections[i].end, cv::Scalar(0, 160, 255), 2);
            cv::rectangle(picture, selections[i].box, cv::Scalar(0, 255, 0), 2);
        }
        tirn::printf(picture, 10, 10, 0.8, 0xFFFF00, "frame %d", start);
        cv::resize(picture, picture, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        pictures.push_back(picture);
    }
    std::vector<cv::Mat> rows;
    for (size_t i = 0; i < pictures.size(); i += 3) {
        std::vector<cv::Mat> row(
            pictures.begin() + static_cast<long>(i),
            pictures.begin() + static_cast<long>(std::min(i + 3, pictures.size())));
        while (row.size() < 3) row.push_back(cv::Mat::zeros(pictures[0].size(), CV_8UC3));
        cv::Mat joined;
        cv::hconcat(row, joined);
        rows.push_back(joined);
    }
    cv::Mat all;
    if (!rows.empty()) cv::vconcat(rows, all);
    if (all.empty() || !cv::imwrite(path, all)) {
        std::fprintf(stderr, "%s: cannot write picture: %s\n", PROGRAM, path.c_str());
        return false;
    }
    return true;
}

std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", share);
    return text;
}

bool drawChart(const std::vector<KindResult>& results, int selections, int frames,
               const std::string& path) {
    bench::BarChart chart;
    chart.title = "tirn-video: tracker kinds on the default video (960 by 540)";
    chart.subtitle = std::to_string(selections) + " walkers, each followed for " +
                     std::to_string(frames) + " frames by every kind";
    chart.series = {{0x4FA3FF, "found at the end"},
                    {0x7CFC00, "on the same walker"},
                    {0xFFC04F, "frames held (share of all)"}};
    chart.costLabel = "ms per update";
    for (const KindResult& r : results) {
        const double held = 100.0 * r.meanHeld() / frames;
        char cost[32];
        std::snprintf(cost, sizeof cost, "%.1f ms", r.meanMs());
        chart.rows.push_back({r.label(),
                              {{r.share(r.foundAtEnd), percent(r.share(r.foundAtEnd))},
                               {r.share(r.sameWalker), percent(r.share(r.sameWalker))},
                               {held, percent(held)}},
                              r.meanMs(),
                              cost});
    }
    return bench::drawBarChart(chart, path, PROGRAM);
}

}  // namespace

int main(int argc, char** argv) {
    const cv::String keys =
        "{help h     |                   | print this help}"
        "{video      |" TIRN_DEFAULT_VIDEO
        "| the video measured}"
        "{selections | 40                | most walkers followed (0: every one found)}"
        "{starts     | 0                 | start frames, spread over the clip; 0: every sampled "
        "frame}"
        "{frames     | 0                 | frames each walker is followed; 0: 5 s of video}"
        "{kinds      |                   | kinds measured, comma separated; empty: all}"
        "{recovery   | both              | the recovery on, off or both}"
        "{chart      |                   | PNG the chart is drawn into}"
        "{walkers    |                   | PNG the start frames are drawn into, walkers boxed}";
    cv::CommandLineParser parser(argc, argv, keys);
    parser.about(
        "tirn-tracking-quality: how well each tracker kind follows a walker.\n"
        "Walkers are selected whose paths through the walkers of each frame can be told apart "
        "(one clear\ncontinuation, at most 2 frames missed) to the end of the follow. On the "
        "same walker: the box,\nshown at the end, overlaps the walker's box by 0.3 or more.");
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string videoPath = parser.get<std::string>("video");
    const int cap = parser.get<int>("selections");
    const int starts = parser.get<int>("starts");
    int frames = parser.get<int>("frames");
    const std::string chartPath = parser.get<std::string>("chart");
    const std::string walkersPath = parser.get<std::string>("walkers");
    std::vector<std::string> kinds;
    std::vector<bool> recoveries;
    if (!bench::readTrackingChoices(parser, PROGRAM, kinds, recoveries)) return 2;

    const cv::Size size(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    // First reading: the frame count, the rate, and grey samples for the background.
    bench::ClipBackground clip;
    if (!bench::readClipBackground(videoPath, size, PROGRAM, clip)) return 1;
    const double fps = clip.fps;
    const int frameCount = clip.frames;
    if (frames <= 0) frames = cvRound(5 * fps);
    if (frameCount <= frames) {
        std::fprintf(stderr, "%s: %s is too short (%d frames)\n", PROGRAM, videoPath.c_str(),
                     frameCount);
        return 1;
    }
    const std::vector<int>& sampleFrames = clip.sampleFrames;
    const cv::Mat& background = clip.grey;

    // Second reading: the walkers of every frame.
    std::vector<std::vector<cv::Rect>> walkers;
    {
        cv::VideoCapture capture(videoPath);
        for (cv::Mat raw, scaled; capture.read(raw);) {
            app::scaleFrame(raw, size, scaled);
            walkers.push_back(bench::walkerBoxes(
                bench::findWalkers(bench::foreground(bench::toGrey(scaled), background))));
        }
    }

    // Start frames: sampled frames spread evenly over the part of the clip that leaves room
    // for a whole follow. Their walkers whose paths can be told apart to the follow's end are
    // the candidates.
    std::vector<size_t> usable;
    for (size_t i = 0; i < sampleFrames.size(); ++i) {
        if (sampleFrames[i] + frames < static_cast<int>(walkers.size())) usable.push_back(i);
    }
    const size_t startCount =
        starts > 0 ? std::min(usable.size(), static_cast<size_t>(starts)) : usable.size();
    std::vector<Selection> all;
    int found = 0;
    for (size_t s = 0; s < startCount; ++s) {
        const int start = sampleFrames[usable[s * usable.size() / startCount]];
        for (const cv::Rect& box : walkers[static_cast<size_t>(start)]) {
            ++found;
            bench::WalkerPath path{box};
            for (int f = start + 1; f <= start + frames; ++f) {
                path.step(walkers[static_cast<size_t>(f)]);
            }
            if (path.seen()) all.push_back({start, box, path.box});
        }
    }
    const std::vector<Selection> selections = capSelections(all, cap);
    if (!walkersPath.empty() && !writeStartPictures(selections, clip, walkersPath)) return 1;
    std::printf(
        "%s: %d frames at %.2f fps; %d walkers found in %zu start frames, %zu of them told apart "
        "to the end, %zu followed for %d frames each\n",
        videoPath.c_str(), frameCount, fps, found, startCount, all.size(), selections.size(),
        frames);
    std::fflush(stdout);

    std::vector<KindResult> results;
    for (const std::string& kind : kinds) {
        for (bool recovery : recoveries) {
            KindResult result;
            result.kind = kind;
            result.recovery = recovery;
            result.selections = static_cast<int>(selections.size());
            results.push_back(result);
        }
    }

    // Third reading: every kind follows every selection at once, frame by frame, through
    // the program's own start and update, with the motion of the program's background model
    // learnt from every frame since the first.
    std::streambuf* const programOutput = std::cout.rdbuf(nullptr);  // "Tracking init"
    cv::VideoCapture capture(videoPath);
    app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
    std::vector<Run> running;
    size_t nextSelection = 0;
    cv::Mat raw, scaled, motion;
    for (int frame = 0; capture.read(raw); ++frame) {
        if (running.empty() && nextSelection == selections.size()) break;
        app::scaleFrame(raw, size, scaled);
        const cv::Mat current = scaled.clone();
        model.apply(current, motion);
        if (running.empty() && selections[nextSelection].start > frame) continue;

        cv::Mat mask;

        // Each running follow takes its step; one that took its last step is judged on
        // this frame and ends.
        std::vector<Run> still;
        for (Run& run : running) {
            app::TrackingState& tracking = *run.tracking;
            tracking.motion = motion;
            app::updateTracker(tracking, current, frame, 1000.0 * frame / fps);
            KindResult& result = results[run.result];
            if (run.started) {
                result.updates += 1;
                result.updateMs += tracking.updateMs;
            }
            const bool found = tracking.phase == app::TrackPhase::Following;
            if (!found) run.failed = true;
            if (!run.failed) run.held += 1;
            if (++run.steps < frames) {
                still.push_back(std::move(run));
                continue;
            }
            result.framesHeld += run.held;
            if (mask.empty()) mask = bench::foreground(bench::toGrey(current), background);
            if (found) {
                result.foundAtEnd += 1;
                if (bench::onWalker(tracking.bbox, mask)) result.onWalkerAtEnd += 1;
                if (bench::overlap(tracking.bbox, run.end) >= SAME_WALKER) result.sameWalker += 1;
            }
        }
        running = std::move(still);

        while (nextSelection < selections.size() && selections[nextSelection].start == frame) {
            for (size_t r = 0; r < results.size(); ++r) {
                Run run{r, selections[nextSelection].end, std::make_unique<app::TrackingState>()};
                run.tracking->trackerType = results[r].kind;
                run.tracking->recoveryOn = results[r].recovery;
                run.tracking->motion = motion;
                // A refused start goes on too, failed, to be judged with the others.
                run.started =
                    app::trackRegion(*run.tracking, current, selections[nextSelection].box);
                if (run.started) results[r].started += 1;
                running.push_back(std::move(run));
            }
            ++nextSelection;
        }
    }
    std::cout.rdbuf(programOutput);

    std::printf(
        "\n| kind | recovery | found at the end | on a walker at the end | on the same walker "
        "| mean frames held (of %d) | mean ms per update |\n"
        "|---|---|---|---|---|---|---|\n",
        frames);
    for (const KindResult& r : results) {
        std::printf("| %s | %s | %.0f%% | %.0f%% | %.0f%% | %.1f | %.2f |\n", r.kind.c_str(),
                    r.recovery ? "on" : "off", r.share(r.foundAtEnd), r.share(r.onWalkerAtEnd),
                    r.share(r.sameWalker), r.meanHeld(), r.meanMs());
    }
    for (const KindResult& r : results) {
        if (r.started < r.selections) {
            std::printf("%s refused %d of %d selections at its start (counted as lost)\n",
                        r.label().c_str(), r.selections - r.started, r.selections);
        }
    }
    std::printf("\nTarget:\n");
    bool measured = false;
    for (const KindResult& r : results) {
        if (r.kind != "KCF" || !r.recovery) continue;
        measured = true;
        std::printf(
            "- defaults (KCF, recovery on): at least 90%% of walkers on the same walker "
            "after %d frames: %.0f%% (%d of %d): %s\n",
            frames, r.share(r.sameWalker), r.sameWalker, r.selections,
            r.share(r.sameWalker) >= 90.0 ? "met" : "not met");
    }
    if (!measured) std::printf("- not measured (KCF with the recovery on not run)\n");
    if (!chartPath.empty() &&
        !drawChart(results, static_cast<int>(selections.size()), frames, chartPath)) {
        return 1;
    }
    return 0;
}
