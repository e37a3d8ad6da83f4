// tirn-soak: runs tirn-video on the default video under a virtual display of its own for a
// number of passes while sending it a seeded random stream of real input with xdotool, and
// samples its resident memory. It holds when the program lives to the end, ends with status
// 0 after all its passes, and its memory grows by at most a limit after a baseline pass.
// With --selections N, the input is N selection drags of every size one after the other
// right after the baseline, each left to follow its box for a while, and nothing else but the
// small selections of the measurements: the memory after them, settled as at the baseline,
// must be within the limit of it too.
//
//   tirn-soak [--passes N] [--seed S] [--baseline PASSES] [--selections N] [--limit-mb MB]
//       [--trace]
//
// With TIRN_E2E_SHOTS set to a folder, a few pictures of the run are kept there.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "harness.hpp"
#include "input.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    long passes = 20000;
    uint32_t seed = 0;
    long baselinePasses = 1000;
    long selections = 0;  ///< sent one after the other after the baseline
    double limitMb = 5.0;
    bool trace = false;  ///< print every event sent
};

// A progress line comes after every pass: the input is paced by passes, so that every
// event is read by a pass of its own however long passes take. None for this long means
// the program hangs.
const double HANG_SECONDS = 60.0;
// Passes to wait after an event: it is read in the key wait of the pass running when it
// was sent or of the next one, and acted on in the pass after.
const int PASSES_AFTER_EVENT = 3;
// Memory is noted for the summary every this many passes.
const long CURVE_EVERY = 100;
const double SAMPLE_SECONDS = 0.25;
// The final measurement starts this many passes before the end, leaving time for it.
const long END_MARGIN = 700;
// How long each selection of a burst is left to follow its box: the tracker and the
// detector work on it for several frames.
const int SELECTION_MS = 400;
// The panel is looked for in a screenshot after each action that moved or folded it, and
// after this many others.
const int CHECK_EVERY = 15;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool parsePositive(const char* text, long& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || parsed <= 0) return false;
    value = parsed;
    return true;
}

bool parseArguments(int argc, char** argv, Settings& settings) {
    settings.seed = std::random_device()();
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--trace") {
            settings.trace = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        long number = 0;
        if (arg == "--passes" && parsePositive(value, number)) {
            settings.passes = number;
        } else if (arg == "--seed" &&
                   (parsePositive(value, number) || std::strcmp(value, "0") == 0)) {
            settings.seed = static_cast<uint32_t>(number);
        } else if (arg == "--baseline" && parsePositive(value, number)) {
            settings.baselinePasses = number;
        } else if (arg == "--selections" && parsePositive(value, number)) {
            settings.selections = number;
        } else if (arg == "--limit-mb" && std::atof(value) > 0) {
            settings.limitMb = std::atof(value);
        } else {
            return false;
        }
    }
    return true;
}

// Resident memory of a process in kB (VmRSS), or -1 once it is gone.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Whether `line` is one of --progress's lines ("tirn-video: frame 300 of 795 ..."): with
// --progress 1, one a pass.
bool isProgressLine(const std::string& line) {
    return line.rfind("tirn-video: frame ", 0) == 0;
}

// Follows the program's progress lines and samples its memory.
class Watch {
  public:
    explicit Watch(e2e::Program& program) : program_(program) {}

    void poll() {
        // The program writes a line per pass: read what came since the last look.
        std::ifstream err(program_.errFile(), std::ios::binary);
        err.seekg(static_cast<std::streamoff>(read_));
        std::string line;
        while (std::getline(err, line) && !err.eof()) {
            read_ += line.size() + 1;
            if (!isProgressLine(line)) continue;
            passes_++;
            progressAt_ = Clock::now();
            if (passes_ % CURVE_EVERY == 0) {
                const long kb = residentKb(program_.pid());
                if (kb >= 0) curve.emplace_back(passes_, kb);
            }
        }
        if (baselineKb < 0 || secondsSince(sampledAt_) < SAMPLE_SECONDS) return;
        sampledAt_ = Clock::now();
        const long kb = residentKb(program_.pid());
        if (kb >= 0) {
            maxKb = std::max(maxKb, kb);
            samples++;
        }
    }

    long passes() const { return passes_; }
    bool hung() const { return secondsSince(progressAt_) > HANG_SECONDS; }

    long baselineKb = -1;  ///< in the settled state, once the baseline pass is reached
    long baselineAt = 0;   ///< the pass count then
    long finalKb = -1;     ///< in the settled state again, shortly before the end
    long finalAt = 0;
    long selectionsKb = -1;  ///< in the settled state after the burst of selections
    long selectionsAt = 0;
    long maxKb = 0;   ///< of the samples from the baseline on, in whatever state
    int samples = 0;  ///< from the baseline on
    std::vector<std::pair<long, long>> curve;  ///< pass count and memory at progress lines

  private:
    e2e::Program& program_;
    long passes_ = 0;
    size_t read_ = 0;  // bytes of standard error read
    Clock::time_point progressAt_ = Clock::now();
    Clock::time_point sampledAt_ = Clock::now();
};

// One xdotool process that reads its commands as they come, much cheaper than one process
// per event.
class XdoStream {
  public:
    explicit XdoStream(const e2e::VirtualDisplay& display) {
        signal(SIGPIPE, SIG_IGN);
        const std::string command = "DISPLAY=" + display.name() + " xdotool - >/dev/null 2>&1";
        pipe_ = popen(command.c_str(), "w");
        if (pipe_ == nullptr) throw std::runtime_error("cannot start xdotool");
    }
    ~XdoStream() { pclose(pipe_); }
    XdoStream(const XdoStream&) = delete;
    XdoStream& operator=(const XdoStream&) = delete;

    void send(const std::string& line) {
        if (std::fprintf(pipe_, "%s\n", line.c_str()) < 0 || std::fflush(pipe_) != 0) {
            throw std::runtime_error("xdotool ended");
        }
    }

  private:
    FILE* pipe_ = nullptr;
};

// Whether a pixel shows the panel's fill `grey`, plain or under the selection's
// see-through blue.
bool near(const cv::Vec3b& pixel, int grey) {
    // The selection's fill: 0xD0 of the picture, the rest pure blue.
    const double a = 0xD0 / 255.0;
    const cv::Vec3b blended(cvRound(255 * (1 - a) + grey * a), cvRound(grey * a),
                            cvRound(grey * a));
    auto close = [&](const cv::Vec3b& color) {
        return std::abs(pixel[0] - color[0]) <= 2 && std::abs(pixel[1] - color[1]) <= 2 &&
               std::abs(pixel[2] - color[2]) <= 2;
    };
    return close(cv::Vec3b(grey, grey, grey)) || close(blended);
}

// Share of the sample points inside the picture that have the fill, or -1 with too few.
double fillShare(const cv::Mat& picture, const std::vector<cv::Point>& points, int grey) {
    int inside = 0, filled = 0;
    for (const cv::Point& p : points) {
        if (p.x < 0 || p.y < 0 || p.x >= picture.cols || p.y >= picture.rows) continue;
        inside++;
        filled += near(picture.at<cv::Vec3b>(p), grey);
    }
    return inside < 8 ? -1.0 : static_cast<double>(filled) / inside;
}

// How much of the panel's title bar, and of its body down both edges, a picture shows with
// the panel's corner at `corner`.
double titleShare(const cv::Mat& picture, cv::Point corner) {
    std::vector<cv::Point> points;
    for (int x = 100; x <= 240; x += 4) {
        points.push_back(corner + cv::Point(x, 4));
        points.push_back(corner + cv::Point(x, 16));
    }
    return fillShare(picture, points, 0x21);
}

double bodyShare(const cv::Mat& picture, cv::Point corner) {
    std::vector<cv::Point> points;
    for (int y = 25; y <= 335; y += 6) {
        points.push_back(corner + cv::Point(4, y));
        points.push_back(corner + cv::Point(265, y));
    }
    return fillShare(picture, points, 0x31);
}

struct Found {
    bool found = false;
    cv::Point corner;
    bool minimized = false;
};

// Looks for the panel's title bar anywhere it can be once let go.
Found findPanel(const cv::Mat& picture) {
    Found best;
    double bestShare = 0.8;
    for (int y = 0; y <= picture.rows - 20; y++) {
        for (int x = 0; x <= picture.cols - 270; x++) {
            // A quick look at two points first: the title bar's fill is rare in the video.
            if (!near(picture.at<cv::Vec3b>(y + 4, x + 200), 0x21) ||
                !near(picture.at<cv::Vec3b>(y + 16, x + 120), 0x21)) {
                continue;
            }
            const double share = titleShare(picture, {x, y});
            if (share > bestShare) {
                bestShare = share;
                best.found = true;
                best.corner = {x, y};
            }
        }
    }
    if (best.found) {
        const double body = bodyShare(picture, best.corner);
        best.minimized = body >= 0 && body < 0.3;
    }
    return best;
}

struct Run {
    int actions = 0;
    int byKind[soak::KINDS] = {};
    int checks = 0, resyncs = 0, lost = 0, shots = 0;
};

class Soak {
  public:
    Soak(const Settings& settings, e2e::VirtualDisplay& display, e2e::Program& program,
         cv::Rect picture)
        : settings_(settings),
          display_(display),
          program_(program),
          picture_(picture),
          watch_(program),
          input_(settings.seed, shadow_, cv::Rect(-picture.x, -picture.y, 1600, 900)),
          xdo_(display) {
        if (const char* folder = std::getenv("TIRN_E2E_SHOTS")) shots_ = folder;
    }

    // Sends actions until the program ends, and measures its memory in the settled state
    // once the baseline pass is reached and again shortly before the end; false when it
    // hangs.
    bool run() {
        if (!sendAll(input_.warmUp(), soak::ControlClick)) return false;
        while (program_.running()) {
            if (watch_.baselineKb < 0 && watch_.passes() >= settings_.baselinePasses) {
                if (!settleAndMeasure(watch_.baselineKb, watch_.baselineAt)) return false;
                if (watch_.baselineKb >= 0 && settings_.selections > 0) {
                    for (long i = 0; i < settings_.selections; i++) {
                        if (!sendAll(input_.selection(), soak::SelectionDrag) ||
                            !leave(SELECTION_MS)) {
                            return false;
                        }
                        run_.actions++;
                        run_.byKind[soak::SelectionDrag]++;
                    }
                    if (!settleAndMeasure(watch_.selectionsKb, watch_.selectionsAt)) return false;
                }
                continue;
            }
            if (watch_.finalKb < 0 && watch_.baselineKb >= 0 &&
                watch_.passes() >= settings_.passes - END_MARGIN) {
                if (!settleAndMeasure(watch_.finalKb, watch_.finalAt)) return false;
                continue;
            }
            // Nothing more to send, the program ends by itself; or a burst of selections is
            // all the input: the video plays on before and after it.
            if (watch_.finalKb >= 0 || settings_.selections > 0) {
                if (!leave(100)) return false;
                continue;
            }
            soak::ActionKind kind;
            const app::MovableWindow before = shadow_.panel();
            const std::vector<soak::Event> events = input_.next(&kind);
            if (!sendAll(events, kind)) return false;
            run_.actions++;
            run_.byKind[kind]++;
            const app::MovableWindow& after = shadow_.panel();
            const bool changed =
                after.x != before.x || after.y != before.y || after.minimized != before.minimized;
            if (changed || run_.actions % CHECK_EVERY == 0) checkPanel(kind);
        }
        return true;
    }

    const Watch& watch() const { return watch_; }
    const Run& counts() const { return run_; }

  private:
    bool sendAll(const std::vector<soak::Event>& events, soak::ActionKind kind) {
        for (const soak::Event& event : events) {
            if (!send(event, kind)) return false;
        }
        return true;
    }

    // A small tracker in place of whatever ran, a while to let it follow its object, then
    // the least of the samples of a few seconds without input: what the program holds, not
    // what passing work (a seek, a picture on its way to the window) holds for a moment.
    bool settleAndMeasure(long& kb, long& at) {
        if (!sendAll(input_.settle(), soak::SelectionDrag) || !leave(1500)) return false;
        long least = -1;
        for (int i = 0; i < 12; i++) {
            const long sample = residentKb(program_.pid());
            if (sample >= 0 && (least < 0 || sample < least)) least = sample;
            if (!leave(250)) return false;
        }
        if (least < 0) return true;  // the program has ended
        kb = least;
        at = watch_.passes();
        return true;
    }

    bool send(const soak::Event& event, soak::ActionKind kind) {
        const cv::Point at = picture_.tl() + event.at;
        const std::string button = std::to_string(event.button);
        if (settings_.trace) {
            static const char* const KINDS[] = {"move", "press", "release", "key", "wait"};
            std::printf("soak: pass %ld, %s: %s (%d, %d) button %d %s, then %d ms\n",
                        watch_.passes(), soak::actionName(kind), KINDS[event.kind], event.at.x,
                        event.at.y, event.button, event.key.c_str(), event.pauseMs);
        }
        switch (event.kind) {
            case soak::Event::Move:
                xdo_.send("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
                break;
            case soak::Event::Press:
                xdo_.send("mousedown " + button);
                break;
            case soak::Event::Release:
                // What a drag looks like just before it is let go, for a few drags.
                if (!shots_.empty() && run_.shots < 6 && kind != soak::KeyPress) {
                    keep(shoot(), std::string("held-") + soak::actionName(kind));
                }
                xdo_.send("mouseup " + button);
                break;
            case soak::Event::Key:
                xdo_.send("key " + event.key);
                break;
            case soak::Event::Wait:
                break;
        }
        return leave(event.pauseMs, event.kind == soak::Event::Wait ? 0 : PASSES_AFTER_EVENT);
    }

    // Lets the program run for `ms` and at least `passes` passes, watching it; false when
    // it hangs.
    bool leave(int ms, int passes = 0) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        const long until = watch_.passes() + passes;
        for (;;) {
            watch_.poll();
            if (watch_.hung()) return false;
            if (!program_.running()) return true;
            if (Clock::now() >= end && watch_.passes() >= until) return true;
            e2e::pause(0.004);
        }
    }

    cv::Mat shoot() {
        const cv::Mat screen = display_.screenshot();
        if (screen.empty()) return cv::Mat();
        return screen(picture_ & cv::Rect(0, 0, screen.cols, screen.rows)).clone();
    }

    void keep(const cv::Mat& shot, const std::string& what) {
        if (shot.empty()) return;
        std::string name = what;
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string path = shots_ + "/soak-" + std::to_string(settings_.seed) + "-" +
                                 std::to_string(++run_.shots) + "-" + name + ".png";
        cv::imwrite(path, shot);
    }

    // Compares the panel on the screen with the shadow panel, and follows the screen when
    // they differ: the program may have seen two events in one pass.
    void checkPanel(soak::ActionKind kind) {
        if (!leave(60)) return;  // a pass or two to show the last event
        const cv::Mat shot = shoot();
        if (shot.size() != cv::Size(960, 540) || !program_.running()) return;
        run_.checks++;
        if (!shots_.empty() && (run_.checks <= 8 || run_.checks % 40 == 0)) {
            keep(shot, soak::actionName(kind));
        }
        const app::MovableWindow& panel = shadow_.panel();
        const cv::Point corner(panel.x, panel.y);
        const double body = bodyShare(shot, corner);
        const bool bodyAgrees = body < 0 || (panel.minimized ? body < 0.3 : body >= 0.7);
        if (titleShare(shot, corner) >= 0.7 && bodyAgrees) return;

        const Found found = findPanel(shot);
        if (!found.found) {
            run_.lost++;
            std::printf("soak: the panel is not where expected (%d, %d) nor found elsewhere\n",
                        corner.x, corner.y);
            return;
        }
        run_.resyncs++;
        std::printf("soak: panel at (%d, %d)%s, expected (%d, %d)%s: following the screen\n",
                    found.corner.x, found.corner.y, found.minimized ? " folded" : "", corner.x,
                    corner.y, panel.minimized ? " folded" : "");
        shadow_.placeAt(found.corner, found.minimized);
    }

    const Settings& settings_;
    e2e::VirtualDisplay& display_;
    e2e::Program& program_;
    cv::Rect picture_;
    Watch watch_;
    soak::ShadowPanel shadow_;
    soak::InputGenerator input_;
    XdoStream xdo_;
    std::string shots_;
    Run run_;
};

double mb(long kb) {
    return kb / 1024.0;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The pass count of the program's closing stats line, -1 without one.
long finalPasses(const std::string& err) {
    const std::string mark = "tirn-video stats: ";
    const size_t at = err.rfind(mark);
    return at == std::string::npos ? -1 : std::strtol(err.c_str() + at + mark.size(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: tirn-soak [--passes N] [--seed S] [--baseline PASSES] "
                     "[--selections N] [--limit-mb MB] [--trace]\n");
        return 2;
    }
    std::printf("soak: %ld passes, seed %u (replay with --seed %u)\n", settings.passes,
                settings.seed, settings.seed);
    std::fflush(stdout);

    const auto start = Clock::now();
    std::string failure;
    int status = -1;
    e2e::VirtualDisplay display;
    e2e::Program program(
        display, {"--passes", std::to_string(settings.passes), "--progress", "1", "--stats"});
    if (!program.waitForWindow()) {
        std::printf("soak: FAIL: the window did not appear\n%s", program.err().c_str());
        return 1;
    }
    const cv::Rect picture = program.locatePicture();
    display.run("xdotool windowfocus --sync " + program.window() + " 2>/dev/null");

    Soak soak(settings, display, program, picture);
    if (!soak.run()) {
        failure = "no pass for " + std::to_string(static_cast<int>(HANG_SECONDS)) +
                  " s after pass " + std::to_string(soak.watch().passes()) + ": the program hangs";
        kill(program.pid(), SIGABRT);  // for a core dump, where the system keeps them
    }
    status = program.waitExit(e2e::Seconds(30));
    const double seconds = secondsSince(start);
    const std::string err = program.err();
    const long passes = finalPasses(err);

    const Watch& watch = soak.watch();
    const Run& run = soak.counts();
    const double growth = mb(watch.finalKb - watch.baselineKb);
    const double afterSelections = mb(watch.selectionsKb - watch.baselineKb);
    if (failure.empty() && status != 0) {
        failure = "the program ended with status " + std::to_string(status) +
                  (status > 128 ? " (signal " + std::to_string(status - 128) + ")" : "") +
                  " after about " + std::to_string(watch.passes()) + " passes";
    } else if (failure.empty() && passes != settings.passes) {
        failure = "the program ended after " + std::to_string(passes) + " of " +
                  std::to_string(settings.passes) + " passes: Quit or Esc reached it";
    } else if (failure.empty() && (watch.baselineKb < 0 || watch.finalKb < 0)) {
        failure = "no memory measured at the baseline pass " +
                  std::to_string(settings.baselinePasses) + " and before the end: more than " +
                  std::to_string(settings.baselinePasses + END_MARGIN) + " passes are needed";
    } else if (failure.empty() && settings.selections > 0 && watch.selectionsKb < 0) {
        failure = "no memory measured after the selections: more passes are needed";
    } else if (failure.empty() && settings.selections > 0 &&
               std::abs(afterSelections) > settings.limitMb) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "resident memory after %ld selections was %.2f MB from its baseline, more "
                      "than %.1f MB",
                      settings.selections, afterSelections, settings.limitMb);
        failure = text;
    } else if (failure.empty() && growth > settings.limitMb) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "resident memory grew by %.2f MB from pass %ld to pass %ld, more than "
                      "%.1f MB",
                      growth, watch.baselineAt, watch.finalAt, settings.limitMb);
        failure = text;
    }

    std::printf("soak: seed %u\n", settings.seed);
    std::printf("  passes            %ld of %ld, exit status %d\n", passes, settings.passes,
                status);
    std::printf("  duration          %.1f s\n", seconds);
    std::printf("  actions           %d:", run.actions);
    for (int kind = 0; kind < soak::KINDS; kind++) {
        std::printf(" %s %d%s", soak::actionName(kind), run.byKind[kind],
                    kind + 1 < soak::KINDS ? "," : "\n");
    }
    std::printf("  trackers started  %d\n", count(program.out(), "Tracking init"));
    std::printf("  panel checks      %d, followed the screen %d times, not found %d times\n",
                run.checks, run.resyncs, run.lost);
    if (watch.baselineKb >= 0 && watch.finalKb >= 0) {
        std::printf(
            "  resident memory   baseline %.1f MB at pass %ld, final %.1f MB at pass %ld "
            "(both with a small tracker)\n",
            mb(watch.baselineKb), watch.baselineAt, mb(watch.finalKb), watch.finalAt);
        std::printf(
            "  max in between    %.1f MB (%d samples; the tracker's model grows with "
            "its box)\n",
            mb(watch.maxKb), watch.samples);
        if (watch.selectionsKb >= 0) {
            std::printf("  after selections  %.1f MB at pass %ld, after %ld selections: %+.2f MB\n",
                        mb(watch.selectionsKb), watch.selectionsAt, settings.selections,
                        afterSelections);
        }
        std::printf("  growth            %.2f MB (limit %.1f MB)\n", growth, settings.limitMb);
    }
    std::printf("  memory by pass   ");
    const size_t every = std::max<size_t>(1, watch.curve.size() / 10);
    for (size_t i = every - 1; i < watch.curve.size(); i += every) {
        std::printf(" %ld: %.1f", watch.curve[i].first, mb(watch.curve[i].second));
    }
    std::printf(" (MB)\n");
    if (!failure.empty()) {
        std::printf("soak: FAIL: %s (seed %u)\n", failure.c_str(), settings.seed);
        std::printf("--- the program's standard error, last lines:\n%s\n",
                    err.substr(err.size() > 2000 ? err.size() - 2000 : 0).c_str());
        return 1;
    }
    std::printf("soak: PASS\n");
    return 0;
}
