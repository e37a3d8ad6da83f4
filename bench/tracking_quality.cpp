// tirn-tracking-quality: how well each tracker kind of the program follows a walker on the
// default video, and what an update costs.
//
//     build/bench/tirn-tracking-quality [--video=FILE] [--selections=40] [--starts=12]
//         [--frames=0] [--kinds=KCF,CSRT] [--chart=FILE.png] [--walkers=FILE.png]
//
// Walkers are found against the clip's median background in start frames spread over the
// whole clip. From each start, every walker found is followed with every kind through the
// program's own tracking step (trackRegion, then updateTracker on each frame read), for
// --frames frames (0: 5 seconds of the clip's rate). At the end it prints a Markdown table
// and, with --chart, draws it with the kit.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

#include "loop.hpp"
#include "sources/frame_source.hpp"
#include "tracking/follow.hpp"
#include "tracking/selection.hpp"
#include "tracking/track_log.hpp"
#include "tracking/trackers.hpp"

namespace {

// A pixel is foreground when its grey level differs from the median background by more
// than this.
const int FOREGROUND_THRESHOLD = 30;

// What a walker looks like at 960 by 540 in the default video: a blob of foreground that is
// upright, of a person's size, and wholly inside the picture (not cut by its edge).
const int WALKER_MIN_AREA = 900;  // foreground pixels of the blob
const int WALKER_MIN_HEIGHT = 50, WALKER_MAX_HEIGHT = 220;
const int WALKER_MIN_WIDTH = 15, WALKER_MAX_WIDTH = 110;
const double WALKER_MIN_UPRIGHT = 1.2;  // height over width
const int EDGE_MARGIN = 6;

// A final box lies on a walker when at least this share of its centre region (the middle
// half of its width and of its height) is foreground.
const double ON_WALKER_SHARE = 0.25;

// Frames sampled for the median background: one in this many, over the whole clip.
const int BACKGROUND_STRIDE = 8;

cv::Mat toGrey(const cv::Mat& frame) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The per-pixel median of the sampled grey frames.
cv::Mat medianBackground(const std::vector<cv::Mat>& samples) {
    const cv::Size size = samples[0].size();
    cv::Mat background(size, CV_8UC1);
    std::vector<unsigned char> values(samples.size());
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].at<uchar>(y, x);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            background.at<uchar>(y, x) = values[values.size() / 2];
        }
    }
    return background;
}

// Foreground of a grey frame against the background: the difference thresholded, specks
// removed, and the parts of one body (head, legs, a coat the colour of the street) joined.
cv::Mat foreground(const cv::Mat& grey, const cv::Mat& background) {
    cv::Mat mask;
    cv::absdiff(grey, background, mask);
    cv::threshold(mask, mask, FOREGROUND_THRESHOLD, 255, cv::THRESH_BINARY);
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 15)));
    return mask;
}

// The walkers of a foreground mask: its connected components of a person's size and shape.
std::vector<cv::Rect> findWalkers(const cv::Mat& mask) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    std::vector<cv::Rect> walkers;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH),
                           stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const bool inside = box.x >= EDGE_MARGIN && box.y >= EDGE_MARGIN &&
                            box.br().x <= mask.cols - EDGE_MARGIN &&
                            box.br().y <= mask.rows - EDGE_MARGIN;
        if (inside && stats.at<int>(i, cv::CC_STAT_AREA) >= WALKER_MIN_AREA &&
            box.height >= WALKER_MIN_HEIGHT && box.height <= WALKER_MAX_HEIGHT &&
            box.width >= WALKER_MIN_WIDTH && box.width <= WALKER_MAX_WIDTH &&
            box.height >= WALKER_MIN_UPRIGHT * box.width) {
            walkers.push_back(box);
        }
    }
    return walkers;
}

// Whether `box` lies on foreground: see ON_WALKER_SHARE.
bool onWalker(const cv::Rect2d& box, const cv::Mat& mask) {
    const cv::Rect centre(cvRound(box.x + box.width / 4), cvRound(box.y + box.height / 4),
                          cvRound(box.width / 2), cvRound(box.height / 2));
    const cv::Rect inside = centre & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.area() == 0) return false;
    return cv::countNonZero(mask(inside)) >= ON_WALKER_SHARE * centre.area();
}

struct Selection {
    int start;     ///< frame the walker was found in
    cv::Rect box;  ///< its blob's bounding box
};

// What one kind did, summed over the selections.
struct KindResult {
    std::string kind;
    int selections = 0;
    int started = 0;        ///< init took the box
    int foundAtEnd = 0;     ///< the last update reported the object found
    int onWalkerAtEnd = 0;  ///< found at the end, and the box on a walker
    long framesHeld = 0;    ///< updates before the first failure, summed
    long updates = 0;
    double updateMs = 0;  ///< summed

    double share(int n) const { return selections == 0 ? 0 : 100.0 * n / selections; }
    double meanHeld() const { return selections == 0 ? 0 : double(framesHeld) / selections; }
    double meanMs() const { return updates == 0 ? 0 : updateMs / updates; }
};

// One kind following one selection: the program's state record, as a pass sees it.
struct Run {
    size_t kind;
    std::unique_ptr<app::AppState> state;
    int steps = 0;        ///< updates so far
    int held = 0;         ///< updates before the first failure
    bool failed = false;  ///< an update failed
};

// Keeps the selections evenly spread over the list (which is ordered by start frame).
std::vector<Selection> capSelections(const std::vector<Selection>& all, int cap) {
    if (cap <= 0 || static_cast<int>(all.size()) <= cap) return all;
    std::vector<Selection> kept;
    for (int i = 0; i < cap; ++i) kept.push_back(all[static_cast<size_t>(i) * all.size() / cap]);
    return kept;
}

// The start frames, half size, three to a row.
bool writeStartPictures(const std::vector<cv::Mat>& pictures, const std::string& path) {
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
    cv::vconcat(rows, all);
    if (!cv::imwrite(path, all)) {
        std::fprintf(stderr, "tirn-tracking-quality: cannot write picture: %s\n", path.c_str());
        return false;
    }
    return true;
}

const unsigned int FOUND_COLOR = 0x4FA3FF;
const unsigned int ON_WALKER_COLOR = 0x7CFC00;
const unsigned int HELD_COLOR = 0xFFC04F;
const unsigned int COST_COLOR = 0xFF6F6F;

bool drawChart(const std::vector<KindResult>& results, int selections, int frames,
               const std::string& path) {
    const int rowHeight = 46;
    cv::Mat chart(110 + rowHeight * static_cast<int>(results.size()), 960, CV_8UC3,
                  cv::Scalar(49, 52, 49));
    tirn::text(chart, 20, 16, "tirn-video: tracker kinds on the default video (960 by 540)", 0.55,
               0xFFFFFF);
    tirn::printf(chart, 20, 40, 0.4, 0xCECECE,
                 "%d walkers, each followed for %d frames by every kind", selections, frames);
    const struct {
        unsigned int color;
        const char* label;
    } legend[] = {{FOUND_COLOR, "found at the end"},
                  {ON_WALKER_COLOR, "on a walker at the end"},
                  {HELD_COLOR, "frames held (share of all)"}};
    int x = 20;
    for (const auto& l : legend) {
        tirn::rect(chart, x, 62, 14, 8, l.color, l.color);
        tirn::text(chart, x + 20, 60, l.label);
        x += 210;
    }
    tirn::rect(chart, x, 62, 14, 8, COST_COLOR, COST_COLOR);
    tirn::text(chart, x + 20, 60, "ms per update");

    double slowest = 1;
    for (const KindResult& r : results) slowest = std::max(slowest, r.meanMs());
    const int barLeft = 130, barWidth = 420, costLeft = 640, costWidth = 200;
    int y = 90;
    for (const KindResult& r : results) {
        tirn::text(chart, 20, y + 14, r.kind, 0.45, 0xFFFFFF);
        const double shares[] = {r.share(r.foundAtEnd), r.share(r.onWalkerAtEnd),
                                 100.0 * r.meanHeld() / frames};
        const unsigned int colors[] = {FOUND_COLOR, ON_WALKER_COLOR, HELD_COLOR};
        for (int i = 0; i < 3; ++i) {
            const int width = std::max(1, static_cast<int>(barWidth * shares[i] / 100.0));
            tirn::rect(chart, barLeft, y + 12 * i, width, 10, colors[i], colors[i]);
            tirn::printf(chart, barLeft + width + 6, y + 12 * i, 0.35, 0xCECECE, "%.0f%%",
                         shares[i]);
        }
        const int costBar = std::max(1, static_cast<int>(costWidth * r.meanMs() / slowest));
        tirn::rect(chart, costLeft, y + 12, costBar, 10, COST_COLOR, COST_COLOR);
        tirn::printf(chart, costLeft + costBar + 6, y + 12, 0.35, 0xCECECE, "%.1f ms", r.meanMs());
        y += rowHeight;
    }
    if (!cv::imwrite(path, chart)) {
        std::fprintf(stderr, "tirn-tracking-quality: cannot write picture: %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const cv::String keys =
        "{help h     |                   | print this help}"
        "{video      |" TIRN_DEFAULT_VIDEO
        "| the video measured}"
        "{selections | 40                | most walkers followed (0: every one found)}"
        "{starts     | 12                | start frames, spread over the clip}"
        "{frames     | 0                 | frames each walker is followed; 0: 5 s of video}"
        "{kinds      |                   | kinds measured, comma separated; empty: all}"
        "{chart      |                   | PNG the chart is drawn into}"
        "{walkers    |                   | PNG the start frames are drawn into, walkers boxed}";
    cv::CommandLineParser parser(argc, argv, keys);
    parser.about("tirn-tracking-quality: how well each tracker kind follows a walker");
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string videoPath = parser.get<std::string>("video");
    const int cap = parser.get<int>("selections");
    const int starts = std::max(1, parser.get<int>("starts"));
    int frames = parser.get<int>("frames");
    const std::string chartPath = parser.get<std::string>("chart");
    const std::string walkersPath = parser.get<std::string>("walkers");
    std::vector<std::string> kinds;
    {
        std::stringstream list(parser.get<std::string>("kinds"));
        for (std::string kind; std::getline(list, kind, ',');) {
            if (!kind.empty()) kinds.push_back(kind);
        }
    }
    if (!parser.check()) {
        parser.printErrors();
        return 2;
    }
    if (kinds.empty()) {
        for (const std::string& kind : app::trackerKinds()) {
            if (app::trackerAvailable(kind)) kinds.push_back(kind);
        }
    }
    for (const std::string& kind : kinds) {
        if (!app::trackerAvailable(kind)) {
            std::fprintf(stderr, "tirn-tracking-quality: no tracker kind here: %s\n", kind.c_str());
            return 2;
        }
    }

    const cv::Size size(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    // First reading: the frame count, the rate, and grey samples for the background.
    cv::VideoCapture capture(videoPath);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "tirn-tracking-quality: cannot open video: %s\n", videoPath.c_str());
        return 1;
    }
    const double fps = capture.get(cv::CAP_PROP_FPS);
    if (frames <= 0) frames = cvRound(5 * (fps > 0 ? fps : 10));
    std::vector<cv::Mat> samples;
    std::vector<int> sampleFrames;
    int frameCount = 0;
    for (cv::Mat raw, scaled; capture.read(raw); ++frameCount) {
        if (frameCount % BACKGROUND_STRIDE != 0) continue;
        app::scaleFrame(raw, size, scaled);
        samples.push_back(toGrey(scaled));
        sampleFrames.push_back(frameCount);
    }
    if (samples.size() < 3 || frameCount <= frames) {
        std::fprintf(stderr, "tirn-tracking-quality: %s is too short (%d frames)\n",
                     videoPath.c_str(), frameCount);
        return 1;
    }
    const cv::Mat background = medianBackground(samples);

    // Start frames: sampled frames spread evenly over the part of the clip that leaves room
    // for a whole follow.
    std::vector<size_t> usable;
    for (size_t i = 0; i < sampleFrames.size(); ++i) {
        if (sampleFrames[i] + frames < frameCount) usable.push_back(i);
    }
    std::vector<Selection> all;
    std::vector<cv::Mat> startPictures;
    int lastStart = -1;
    for (int s = 0; s < starts; ++s) {
        const size_t i = usable[static_cast<size_t>(s) * usable.size() / starts];
        if (sampleFrames[i] == lastStart) continue;
        lastStart = sampleFrames[i];
        cv::Mat picture;
        cv::cvtColor(samples[i], picture, cv::COLOR_GRAY2BGR);
        for (const cv::Rect& box : findWalkers(foreground(samples[i], background))) {
            all.push_back({sampleFrames[i], box});
            cv::rectangle(picture, box, cv::Scalar(0, 255, 0), 2);
        }
        tirn::printf(picture, 10, 10, 0.8, 0xFFFF00, "frame %d", sampleFrames[i]);
        cv::resize(picture, picture, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        startPictures.push_back(picture);
    }
    if (!walkersPath.empty() && !writeStartPictures(startPictures, walkersPath)) return 1;
    const std::vector<Selection> selections = capSelections(all, cap);
    std::printf(
        "%s: %d frames at %.2f fps; %zu walkers found in %d start frames, %zu "
        "followed for %d frames each\n",
        videoPath.c_str(), frameCount, fps, all.size(), starts, selections.size(), frames);
    std::fflush(stdout);

    std::vector<KindResult> results(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
        results[k].kind = kinds[k];
        results[k].selections = static_cast<int>(selections.size());
    }

    // Second reading: every kind follows every selection at once, frame by frame, through
    // the program's own start and update.
    std::streambuf* const programOutput = std::cout.rdbuf(nullptr);  // "Tracking init"
    capture.open(videoPath);
    std::vector<Run> running;
    size_t nextSelection = 0;
    cv::Mat raw, scaled;
    for (int frame = 0; capture.read(raw); ++frame) {
        if (running.empty() && nextSelection == selections.size()) break;
        if (running.empty() && selections[nextSelection].start > frame) continue;
        app::scaleFrame(raw, size, scaled);
        const cv::Mat current = scaled.clone();

        // Each running follow takes its step; one that took its last step is judged on
        // this frame and ends.
        cv::Mat mask;
        std::vector<Run> still;
        for (Run& run : running) {
            run.state->workFrame = current;
            app::updateTracker(run.state->tracking, current, frame, 0.0);
            KindResult& result = results[run.kind];
            result.updates += 1;
            result.updateMs += run.state->tracking.updateMs;
            const bool found = run.state->tracking.phase == app::TrackPhase::Following;
            if (!found) run.failed = true;
            if (!run.failed) run.held += 1;
            if (++run.steps < frames) {
                still.push_back(std::move(run));
                continue;
            }
            if (mask.empty()) mask = foreground(toGrey(current), background);
            result.framesHeld += run.held;
            if (found) {
                result.foundAtEnd += 1;
                if (onWalker(run.state->tracking.bbox, mask)) result.onWalkerAtEnd += 1;
            }
        }
        running = std::move(still);

        while (nextSelection < selections.size() && selections[nextSelection].start == frame) {
            for (size_t k = 0; k < kinds.size(); ++k) {
                Run run{k, std::make_unique<app::AppState>()};
                run.state->tracking.trackerType = kinds[k];
                run.state->workFrame = current;
                if (app::trackRegion(run.state->tracking, current, selections[nextSelection].box)) {
                    results[k].started += 1;
                    running.push_back(std::move(run));
                }
            }
            ++nextSelection;
        }
    }
    std::cout.rdbuf(programOutput);

    std::printf(
        "\n| kind | found at the end | on a walker at the end | mean frames held (of %d) "
        "| mean ms per update |\n|---|---|---|---|---|\n",
        frames);
    for (const KindResult& r : results) {
        std::printf("| %s | %.0f%% | %.0f%% | %.1f | %.2f |\n", r.kind.c_str(),
                    r.share(r.foundAtEnd), r.share(r.onWalkerAtEnd), r.meanHeld(), r.meanMs());
    }
    for (const KindResult& r : results) {
        if (r.started < r.selections) {
            std::printf("%s refused %d of %d selections at its start (counted as lost)\n",
                        r.kind.c_str(), r.selections - r.started, r.selections);
        }
    }
    if (!chartPath.empty() &&
        !drawChart(results, static_cast<int>(selections.size()), frames, chartPath)) {
        return 1;
    }
    return 0;
}
