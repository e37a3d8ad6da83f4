// tirn-chosen-bench: the follow of one chosen person, scored against an annotation in
// MOTChallenge's format: each annotated person is selected by their true box at the first
// frame where they are fully seen, and followed through the program's own tracking step to
// their last annotated frame.
//
//   tirn-chosen-bench --gt=FILE [--video=FILE] [--frames=N] [--kinds=KCF] [--recovery=both]
//       [--chart=FILE.png]
//
// The frames are read and made 960 by 540 as the program makes them; its background model
// learns from the first frame on, and the motion it marks is handed to every update, as the
// program hands it. With the recovery on, the tracks of everyone who moves run from the
// selection on, at the video's own size, as in the program with "Follow everyone" off.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/background_model.hpp"
#include "bar_chart.hpp"
#include "mot_measures.hpp"
#include "tracking/follow.hpp"
#include "tracking_choices.hpp"

namespace {

const char* const PROGRAM = "tirn-chosen-bench";

const char* const KEYS =
    "{help h    |      | show this text}"
    "{gt        |      | the annotation, MOTChallenge's gt.txt format}"
    "{video     |      | the video (default: the default video)}"
    "{frames    | 0    | use at most this many frames (0: all the annotation covers)}"
    "{kinds     | KCF  | kinds measured, comma separated; empty: all}"
    "{recovery  | both | the recovery on, off or both}"
    "{chart     |      | PNG the chart is drawn into}";

// The box is on a person from this overlap (the success plot's usual middle is 0.5).
const double ON_PERSON = 0.3;
// Kept to the end: on the person in each of their last this many annotated frames.
const int LAST_FRAMES = 10;

// How one follow did, summed over the people.
struct Score {
    long frames = 0;          // annotated frames after each selection
    std::vector<long> above;  // frames with overlap above each threshold
    long atHalf = 0;          // frames with overlap 0.5 or more
    long onOther = 0;         // frames with the box on another person
    int kept = 0;             // people kept to the end
    int people = 0;
    Score() : above(21, 0) {}
    double auc() const {
        double sum = 0;
        for (long n : above) sum += frames ? static_cast<double>(n) / frames : 0.0;
        return sum / static_cast<double>(above.size());
    }
};

cv::Rect2d scaled(const cv::Rect2d& box, double sx, double sy) {
    return {box.x * sx, box.y * sy, box.width * sx, box.height * sy};
}

}  // namespace

int main(int argc, char** argv) {
    cv::CommandLineParser parser(argc, argv, KEYS);
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string gtPath = parser.get<std::string>("gt");
    std::string videoPath = parser.get<std::string>("video");
    const int frameLimit = parser.get<int>("frames");
    const std::string chartPath = parser.get<std::string>("chart");
    std::vector<std::string> kinds;
    std::vector<bool> recoveries;
    if (!bench::readTrackingChoices(parser, PROGRAM, kinds, recoveries)) return 2;
    if (gtPath.empty()) {
        std::fprintf(stderr, "%s: --gt=FILE is needed\n", PROGRAM);
        return 2;
    }
    if (videoPath.empty()) videoPath = TIRN_DEFAULT_VIDEO;
    std::vector<bench::MotBox> truth;
    int lastFrame = 0;
    if (!bench::readTruth(gtPath, frameLimit, PROGRAM, truth, lastFrame)) return 1;
    // frame -> id -> box
    std::map<int, std::map<int, cv::Rect2d>> byFrame;
    for (const bench::MotBox& box : truth) {
        if (box.frame <= lastFrame) byFrame[box.frame][box.id] = box.box;
    }

    // The frames as the program has them, and the motion its model marks in each.
    cv::VideoCapture video(videoPath);
    if (!video.isOpened()) {
        std::fprintf(stderr, "%s: cannot open video: %s\n", PROGRAM, videoPath.c_str());
        return 1;
    }
    const double fps = video.get(cv::CAP_PROP_FPS) > 0 ? video.get(cv::CAP_PROP_FPS) : 25.0;
    const cv::Size working(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
    std::vector<cv::Mat> frames(1), motions(1);  // from 1, as the annotation counts
    cv::Size own;
    for (cv::Mat read; static_cast<int>(frames.size()) <= lastFrame && video.read(read);) {
        own = read.size();
        cv::Mat frame, motion;
        cv::resize(read, frame, working, 0, 0, cv::INTER_LINEAR);
        model.apply(frame, motion);
        frames.push_back(frame);
        motions.push_back(motion);
    }
    lastFrame = std::min(lastFrame, static_cast<int>(frames.size()) - 1);
    const double toWorkX = static_cast<double>(working.width) / own.width;
    const double toWorkY = static_cast<double>(working.height) / own.height;
    const cv::Rect2d picture(0, 0, own.width, own.height);

    // Each person's first frame fully seen: wholly in the picture, touching no one else.
    struct Person {
        int id, first, last;
    };
    std::vector<Person> people;
    std::map<int, int> firstSeen, lastSeen;
    for (const auto& [frame, boxes] : byFrame) {
        if (frame > lastFrame) break;
        for (const auto& [id, box] : boxes) {
            lastSeen[id] = frame;
            if (firstSeen.count(id) || (box & picture) != box) continue;
            bool alone = true;
            for (const auto& [other, otherBox] : boxes) {
                if (other != id && (box & otherBox).area() > 0) alone = false;
            }
            if (alone) firstSeen[id] = frame;
        }
    }
    for (const auto& [id, first] : firstSeen) {
        if (lastSeen[id] - first >= LAST_FRAMES) people.push_back({id, first, lastSeen[id]});
    }
    std::printf("frames 1 to %d of %s; %zu people followed from their first frame fully seen\n",
                lastFrame, videoPath.c_str(), people.size());

    bench::BarChart chart;
    chart.title = "tirn-video: following a chosen person of the annotated default video";
    chart.subtitle = std::to_string(people.size()) +
                     " people, each selected at their first frame fully seen, frames 1 to " +
                     std::to_string(lastFrame);
    chart.series = {{0x4FA3FF, "success AUC"},
                    {0x7CFC00, "overlap 0.5 or more"},
                    {0xFFC04F, "frames on another person"},
                    {0xC080FF, "kept to the end"}};
    chart.costLabel = "ms a frame";
    // The program's own lines ("Tracking init") go nowhere; the table to standard output.
    std::fflush(stdout);
    FILE* const table = fdopen(dup(STDOUT_FILENO), "w");
    const int nowhere = open("/dev/null", O_WRONLY);
    if (table == nullptr || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
        std::perror(PROGRAM);
        return 1;
    }
    close(nowhere);
    std::fprintf(table,
                 "\n| kind | recovery | success AUC | overlap 0.5 or more | frames on another "
                 "person | kept to the end | ms a frame |\n|---|---|---|---|---|---|---|\n");
    for (const std::string& kind : kinds) {
        for (bool recovery : recoveries) {
            Score score;
            const int64 start = cv::getTickCount();
            for (const Person& person : people) {
                app::TrackingState tracking;
                tracking.trackerType = kind;
                tracking.recoveryOn = recovery;
                tracking.everyone.videoSize = own;
                const cv::Rect2d chosen = byFrame[person.first][person.id];
                tracking.frameTimeMs = (person.first - 1) * 1000.0 / fps;
                tracking.motion = motions[static_cast<size_t>(person.first)];
                app::trackRegion(tracking, frames[static_cast<size_t>(person.first)],
                                 cv::Rect(scaled(chosen, toWorkX, toWorkY)));
                int onLately = 0;
                for (int f = person.first + 1; f <= person.last; f++) {
                    tracking.motion = motions[static_cast<size_t>(f)];
                    app::updateTracker(tracking, frames[static_cast<size_t>(f)], f - 1,
                                       (f - 1) * 1000.0 / fps);
                    const auto& boxes = byFrame[f];
                    const auto mine = boxes.find(person.id);
                    if (mine == boxes.end()) continue;  // not annotated here
                    const bool shown = tracking.phase == app::TrackPhase::Following;
                    const cv::Rect2d box =
                        shown ? scaled(tracking.bbox, 1 / toWorkX, 1 / toWorkY) : cv::Rect2d();
                    const double on = shown ? bench::overlap(box, mine->second) : 0.0;
                    score.frames++;
                    for (size_t t = 0; t < score.above.size(); t++) {
                        if (on > 0.05 * static_cast<double>(t)) score.above[t]++;
                    }
                    if (on >= 0.5) score.atHalf++;
                    bool other = false;
                    for (const auto& [id, otherBox] : boxes) {
                        const double there = shown ? bench::overlap(box, otherBox) : 0.0;
                        if (id != person.id && there >= ON_PERSON && there > on) other = true;
                    }
                    if (other) score.onOther++;
                    onLately = on >= ON_PERSON ? onLately + 1 : 0;
                }
                score.people++;
                if (onLately >= LAST_FRAMES) score.kept++;
            }
            const double ms = 1000.0 * (cv::getTickCount() - start) / cv::getTickFrequency();
            const long frames = std::max(1L, score.frames);
            const double halfShare = 100.0 * score.atHalf / frames;
            const double otherShare = 100.0 * score.onOther / frames;
            const double msAFrame = ms / frames;
            std::fprintf(table, "| %s | %s | %.3f | %.1f%% | %.1f%% (%ld) | %d of %d | %.1f |\n",
                         kind.c_str(), recovery ? "on" : "off", score.auc(), halfShare, otherShare,
                         score.onOther, score.kept, score.people, msAFrame);
            std::fflush(table);
            char auc[32], half[32], other[32], kept[32], cost[32];
            std::snprintf(auc, sizeof auc, "%.3f", score.auc());
            std::snprintf(half, sizeof half, "%.0f%%", halfShare);
            std::snprintf(other, sizeof other, "%.0f%%", otherShare);
            std::snprintf(kept, sizeof kept, "%d of %d", score.kept, score.people);
            std::snprintf(cost, sizeof cost, "%.1f ms", msAFrame);
            chart.rows.push_back({kind + (recovery ? " + recovery" : ""),
                                  {{100.0 * score.auc(), auc},
                                   {halfShare, half},
                                   {otherShare, other},
                                   {100.0 * score.kept / std::max(1, score.people), kept}},
                                  msAFrame,
                                  cost});
        }
    }
    std::fclose(table);
    return chartPath.empty() || bench::drawBarChart(chart, chartPath, PROGRAM) ? 0 : 1;
}
