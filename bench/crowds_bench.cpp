// tirn-crowds-bench: everyone who moves in synthetic crowds, followed at once by detection,
// scored with CLEAR MOT, IDF1 and HOTA against the crowds' true boxes.
//
//   tirn-crowds-bench [--video=FILE] [--scenes=40] [--seconds=10] [--people=0]
//       [--picture=FILE.png] [the tracks' settings, as tirn-mot-bench takes them]
//
// People are cut out of the video against its median background and walked over it along
// paths drawn from each scene's seed (SceneMaker::crowdScene): seeds 1 to --scenes, the odd
// ones the half to tune on, the even ones the half only reported. Each scene runs the
// program's background model, detector and tracks from its first frame, at 960 by 540. The
// truth of a frame is every person at least half seen; a box that lies on someone less seen
// (IoU 0.5 or more with them and with no one counted) is left out of the scoring, as the
// field's evaluations leave out what their annotation marks as hardly visible.

#include <chrono>
#include <cstdio>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/background_model.hpp"
#include "mot_measures.hpp"
#include "scenes.hpp"
#include "tracking/detector.hpp"
#include "tracking/tracks.hpp"
#include "tracks_options.hpp"

namespace {

const char* const PROGRAM = "tirn-crowds-bench";

// A person counts in a frame's truth from this share seen.
const double COUNTED = 0.5;
// Shortest walk of the clip that gives a sprite, in frames.
const int SPRITE_FRAMES = 24;

// What the scenes of one half add up to.
struct Half {
    std::vector<bench::MotBox> truth, found;
    long frames = 0, people = 0;
    int scenes = 0;
    bool lookAlikes = false;
    double detectMs = 0, trackMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const cv::String keys =
        "{help h    |     | show this text}"
        "{video     |" TIRN_DEFAULT_VIDEO
        "| the video the people are cut from}"
        "{scenes    | 40  | crowds made, from seeds 1 to this}"
        "{seconds   | 10  | length of each crowd}"
        "{people    | 0   | people in each crowd (0: 3 to 15, as its seed draws)}"
        "{picture   |     | PNG of the middle frame of the first crowd, true boxes green, "
        "tracks red}" TIRN_TRACKS_KEYS;
    cv::CommandLineParser parser(argc, argv, keys);
    if (parser.has("help")) {
        parser.printMessage();
        return 0;
    }
    const std::string videoPath = parser.get<std::string>("video");
    const int sceneCount = parser.get<int>("scenes");
    const double seconds = parser.get<double>("seconds");
    const int peopleAsked = parser.get<int>("people");
    const std::string picturePath = parser.get<std::string>("picture");
    app::TracksSettings settings;
    app::DetectorSettings detection;
    bench::readTracksOptions(parser, settings, detection);
    if (!parser.check() || sceneCount < 1 || !(seconds >= 2) || peopleAsked < 0) {
        parser.printErrors();
        std::fprintf(stderr, "%s: --scenes takes 1 or more, --seconds 2 or more\n", PROGRAM);
        return 2;
    }

    const cv::Size size(app::FRAME_WIDTH, app::FRAME_HEIGHT);
    bench::ClipBackground clip;
    if (!bench::readClipBackground(videoPath, size, PROGRAM, clip)) return 1;
    std::vector<bench::Sprite> sprites = bench::cutWalkers(videoPath, clip, SPRITE_FRAMES);
    if (sprites.size() < 4) {
        std::fprintf(stderr, "%s: %s gives %zu walkers to cut out; the crowds need 4\n", PROGRAM,
                     videoPath.c_str(), sprites.size());
        return 1;
    }
    const bench::SceneMaker maker(std::move(sprites), clip.colour, clip.fps);

    Half halves[2];  // tuned (odd seeds), reported (even seeds)
    using Clock = std::chrono::steady_clock;
    bench::SceneFrame truth;
    cv::Mat motion;
    for (int seed = 1; seed <= sceneCount; seed++) {
        const bench::Scene scene =
            maker.crowdScene(static_cast<unsigned>(seed), seconds, peopleAsked);
        Half& half = halves[seed % 2 == 1 ? 0 : 1];
        half.scenes++;
        half.people += static_cast<long>(scene.people.size());
        half.lookAlikes = half.lookAlikes || scene.lookAlike;
        app::BackgroundModel model(app::BACKGROUND_HISTORY, app::BACKGROUND_THRESHOLD);
        app::Detector detector(detection);
        app::Tracks tracks(settings);
        // Frames and identities of each scene apart from every other's.
        const int frameBase = seed * 10000, idBase = seed * 1000;
        for (int f = 0; f < scene.frames; f++) {
            maker.render(scene, f, truth);
            model.apply(truth.picture, motion);
            const Clock::time_point start = Clock::now();
            const std::vector<app::Detection> detections = detector.detect(truth.picture, motion);
            const Clock::time_point detected = Clock::now();
            tracks.update(truth.picture, detections, 1000.0 * f / clip.fps);
            half.detectMs += std::chrono::duration<double, std::milli>(detected - start).count();
            half.trackMs +=
                std::chrono::duration<double, std::milli>(Clock::now() - detected).count();
            half.frames++;
            std::vector<cv::Rect2d> ignored;
            for (size_t p = 0; p < truth.boxes.size(); p++) {
                if (truth.boxes[p].empty()) continue;
                if (truth.visible[p] >= COUNTED) {
                    half.truth.push_back({frameBase + f + 1, idBase + static_cast<int>(p) + 1,
                                          cv::Rect2d(truth.boxes[p])});
                } else {
                    ignored.push_back(cv::Rect2d(truth.boxes[p]));
                }
            }
            for (const app::Track& track : tracks.all()) {
                if (!track.confirmed || track.missed > 0) continue;
                bool onCounted = false, onIgnored = false;
                for (size_t p = 0; p < truth.boxes.size(); p++) {
                    if (truth.visible[p] >= COUNTED &&
                        bench::overlap(track.box, truth.boxes[p]) >= 0.5) {
                        onCounted = true;
                    }
                }
                for (const cv::Rect2d& box : ignored) {
                    onIgnored = onIgnored || bench::overlap(track.box, box) >= 0.5;
                }
                if (onIgnored && !onCounted) continue;
                half.found.push_back({frameBase + f + 1, idBase + track.id, track.box});
            }
            if (seed == 1 && f == scene.frames / 2 && !picturePath.empty()) {
                cv::Mat shown = truth.picture.clone();
                for (size_t p = 0; p < truth.boxes.size(); p++) {
                    if (truth.visible[p] >= COUNTED) {
                        cv::rectangle(shown, truth.boxes[p], cv::Scalar(0, 200, 0), 2);
                    }
                }
                for (const app::Track& track : tracks.all()) {
                    if (!track.confirmed || track.missed > 0) continue;
                    cv::rectangle(shown, cv::Rect(track.box), cv::Scalar(0, 0, 230), 1);
                    cv::putText(shown, std::to_string(track.id), cv::Point(track.box.tl()),
                                cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(0, 0, 230), 1);
                }
                if (!cv::imwrite(picturePath, shown)) {
                    std::fprintf(stderr, "%s: cannot write %s\n", PROGRAM, picturePath.c_str());
                    return 1;
                }
            }
        }
        std::fprintf(stderr, "crowd %d: %zu people%s\n", seed, scene.people.size(),
                     scene.lookAlike ? ", look-alikes" : "");
    }

    std::printf("%d crowds of %.0f s at %.0f fps, 960 by 540, from the people of %s\n", sceneCount,
                seconds, clip.fps, videoPath.c_str());
    std::printf("%s", bench::motTableHead("seeds").c_str());
    const char* names[] = {"odd (tuned on)", "even (reported)"};
    for (int h = 0; h < 2; h++) {
        const Half& half = halves[h];
        if (half.scenes == 0) continue;
        char label[96];
        std::snprintf(label, sizeof label, "%s: %d crowds, %.1f people each", names[h], half.scenes,
                      static_cast<double>(half.people) / half.scenes);
        std::printf("%s",
                    bench::motTableRow(label, bench::scoreTracks(half.truth, half.found)).c_str());
    }
    for (int h = 0; h < 2; h++) {
        const Half& half = halves[h];
        if (half.frames == 0) continue;
        std::printf("%s: ms a frame: detection %.1f, tracks %.2f\n", names[h],
                    half.detectMs / half.frames, half.trackMs / half.frames);
    }
    return 0;
}
