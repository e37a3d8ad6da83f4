/*
 * Starts an X server and the program under test as child processes, then works on them from
 * outside: shell tools send the input, and screenshots and captured output tell what happened.
 * Program borrows a VirtualDisplay and runs its commands through it, so the display has to outlive
 * the program. The order is to wait for the window, locate the picture on the screen, and only
 * then send mouse events, whose coordinates are relative to the located picture. The image
 * functions compare pictures with a background taken from the clip at the same size, to find
 * people and drawn boxes.
 */
#include "harness.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// waitForWindow finds the window by this text alone, so it has to match the title the program
// gives its window.
const char* const TITLE = "TIRN Ehnanced UI Canny Edge";
// Clip frames, backgrounds and the picture cut from the screen all have this size, which lets them
// be compared pixel by pixel.
const cv::Size PICTURE(960, 540);

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test processes running side by side apart, and the counter keeps apart the
// files of one process.
std::string scratchFile(const std::string& stem) {
    static int count = 0;
    return "/tmp/tirn-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" + stem;
}

// Exit status from waitpid's report: the code, or 128 + the signal.
int decode(int raw) {
    // An exit with code 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

// Takes the middle of up to nine samples for each channel value. With all nine read, a pixel keeps
// its background value even if something passes over it in four of them.
cv::Mat videoBackground(const std::string& path) {
    cv::VideoCapture capture(path);
    const int count = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    const int samples = 9;
    std::vector<cv::Mat> frames;
    cv::Mat frame, scaled;
    for (int i = 0; i < samples; i++) {
        // The samples lie a ninth of the clip apart: with 901 frames they fall on 0, 100, 200 and
        // so on up to 800. A read that fails ends the sampling, and the median is then taken over
        // the frames gathered so far.
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(i) * (count - 1) / samples);
        if (!capture.read(frame)) break;
        cv::resize(frame, scaled, PICTURE, 0, 0, cv::INTER_LINEAR);
        // The clone is needed because resize writes into the same buffer on each pass; without it
        // every entry would show the last frame.
        frames.push_back(scaled.clone());
    }
    if (frames.empty()) throw std::runtime_error("cannot read " + path);
    cv::Mat median(PICTURE, CV_8UC3);
    std::vector<uchar> values(frames.size());
    for (int y = 0; y < PICTURE.height; y++) {
        for (int x = 0; x < PICTURE.width * 3; x++) {
            for (size_t k = 0; k < frames.size(); k++) values[k] = frames[k].ptr<uchar>(y)[x];
            // Only the middle element has to be in its sorted place, so a full sort is not needed:
            // for nine values that is index 4.
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            median.ptr<uchar>(y)[x] = values[values.size() / 2];
        }
    }
    return median;
}

// Both pictures must have the same size and type, or absdiff throws. The difference is made into a
// black and white mask, whose outer contours become the boxes.
std::vector<cv::Rect> movingObjects(const cv::Mat& picture, const cv::Mat& background,
                                    cv::Rect area, int minArea) {
    cv::Mat difference, grey, mask;
    cv::absdiff(picture, background, difference);
    cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, mask, 40, 255, cv::THRESH_BINARY);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
    // Closing bridges small gaps, so that one person whose clothes partly match the background is
    // less likely to fall apart into several blobs.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, kernel);
    // Everything outside the area is erased from the mask, so a blob that crosses the border is
    // cut there and its box touches the border. lonePerson relies on this. The area is first
    // clipped to the mask, since a region reaching beyond it would throw.
    cv::Mat outside = cv::Mat::ones(mask.size(), CV_8U);
    outside(area & cv::Rect(0, 0, mask.cols, mask.rows)).setTo(0);
    mask.setTo(0, outside);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Rect> boxes;
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        // The limit applies to the bounding box, not to the pixels of the blob: a thin diagonal
        // shape with a box of 20 by 15 reaches 300 and stays.
        if (box.area() >= minArea) boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    return boxes;
}

static cv::Point centre(const cv::Rect& box) {
    return (box.tl() + box.br()) / 2;
}

cv::Rect lonePerson(const cv::Mat& picture, const cv::Mat& background, cv::Rect area,
                    cv::Rect covered) {
    std::vector<cv::Rect> people;
    for (const cv::Rect& found : movingObjects(picture, background, area)) {
        if ((found & covered).empty()) people.push_back(found);
    }
    // One pixel in from each side: for an area covering columns 300 to 947 this covers 301 to 946.
    // A box touching the border, where movingObjects cuts, is not wholly inside and cannot be
    // chosen. It still counts as a neighbour of the others.
    const cv::Rect inner(area.x + 1, area.y + 1, area.width - 2, area.height - 2);
    cv::Rect chosen;
    // Starts below any distance, so the first candidate is always taken. Someone alone keeps the
    // distance of 1e9 and is chosen too. On a tie the larger box wins, as the boxes come largest
    // first.
    double room = -1;
    for (const cv::Rect& person : people) {
        if ((person & inner) != person) continue;
        double nearest = 1e9;
        for (const cv::Rect& other : people) {
            if (other != person)
                nearest = std::min(nearest, cv::norm(centre(person) - centre(other)));
        }
        if (nearest > room) {
            room = nearest;
            chosen = person;
        }
    }
    return chosen;
}

// The box is taken as the bounding rectangle of every pixel of exactly this colour, so the colour
// must not appear elsewhere in the picture. Without such a pixel the answer is false.
bool boxHoldsMovingObject(const cv::Mat& picture, const cv::Mat& background, cv::Vec3b color) {
    const cv::Mat lines = pixelsOf(picture, color);
    if (cv::countNonZero(lines) == 0) return false;
    const cv::Rect box = cv::boundingRect(lines);
    // The box's own lines differ from the background too: they are painted over first.
    cv::Mat wide, clean = picture.clone();
    // Two passes with the default 3 by 3 kernel widen the lines by two pixels on each side, which
    // also takes in blended pixels along them.
    cv::dilate(lines, wide, cv::Mat(), cv::Point(-1, -1), 2);
    background.copyTo(clean, wide);
    for (const cv::Rect& someone :
         movingObjects(clean, background, cv::Rect(0, 0, clean.cols, clean.rows))) {
        // The share is measured against the moving object, not the box: one of area 1000 needs an
        // overlap of at least 334.
        if ((someone & box).area() > someone.area() / 3) return true;
    }
    return false;
}

cv::Mat pixelsOf(const cv::Mat& picture, cv::Vec3b color) {
    cv::Mat mask;
    cv::inRange(picture, cv::Scalar(color[0], color[1], color[2]),
                cv::Scalar(color[0], color[1], color[2]), mask);
    return mask;
}

void pause(double seconds) {
    std::this_thread::sleep_for(Seconds(seconds));
}

std::string defaultVideo() {
    return TIRN_DEFAULT_VIDEO;
}

bool defaultVideoIsSample() {
    return TIRN_DEFAULT_VIDEO_IS_SAMPLE;
}

VirtualDisplay::VirtualDisplay(Reset reset) {
    // Xvfb picks a free display number itself and writes it to the given descriptor.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: by default the server resets when its last client leaves, and a client
        // that connects during the reset is refused. Before the program's window exists its
        // only clients come and go (xdotool looking for the window, the program's display
        // check), so a reset could meet the window library's connection and abort it.
        const char* noReset = reset == Reset::Never ? "-noreset" : static_cast<char*>(nullptr);
        // With Reset::WhenIdle, noReset is null and ends the argument list there, so the server
        // keeps its default behaviour.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten",
               "tcp", noReset, static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be run. _exit leaves without running the exit handlers
        // the child inherited from the test process.
        _exit(127);
    }
    // The parent must give up its copy of the write end: otherwise the read below would never see
    // the end of the pipe if the server died without writing.
    close(fds[1]);
    char buffer[32] = {};
    ssize_t got = 0, n = 0;
    // The number may arrive in pieces, so reading goes on until the newline. The newline is then
    // dropped: "99\n" becomes ":99".
    while ((n = read(fds[0], buffer + got, sizeof(buffer) - 1 - got)) > 0) {
        got += n;
        if (buffer[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got <= 0) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + std::string(buffer, buffer + got - 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// The command's exit status is not reported, so callers judge by the output, which is also empty
// when the shell could not be started. Bytes are appended by length, because screenshot passes
// binary PNG data through here.
std::string VirtualDisplay::run(const std::string& command) const {
    const std::string full = "DISPLAY=" + name_ + " " + command;
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char chunk[4096];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    return out;
}

cv::Mat VirtualDisplay::screenshot() const {
    const std::string png = run("import -window root png:- 2>/dev/null");
    const std::vector<uchar> bytes(png.begin(), png.end());
    return bytes.empty() ? cv::Mat() : cv::imdecode(bytes, cv::IMREAD_COLOR);
}

Program::Program(const VirtualDisplay& display, const std::vector<std::string>& arguments)
    : display_(display), outFile_(scratchFile("out")), errFile_(scratchFile("err")) {
    // Must name the clip the program plays, since locatePicture matches its first frame. The last
    // argument that contains ".mov" and does not begin with a dash wins.
    video_ = defaultVideo();
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] != '-' && argument.find(".mov") != std::string::npos) {
            video_ = argument;
        }
    }
    pid_ = fork();
    if (pid_ == 0) {
        setenv("DISPLAY", display.name().c_str(), 1);
        // An inherited value could make Qt use another platform than X, and no window would then
        // appear on the virtual display.
        unsetenv("QT_QPA_PLATFORM");
        const int out = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TIRN_VIDEO_BINARY));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(TIRN_VIDEO_BINARY, argv.data());
        // If the binary cannot be run, the program seems to have ended with status 127, which
        // waitExit reports.
        _exit(127);
    }
}

// running() collects a program that has already ended, so the signal goes only to a child that is
// still ours.
Program::~Program() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(outFile_.c_str());
    std::remove(errFile_.c_str());
}

// An ended child can be collected only once, so its status is kept here for later calls. Real
// statuses are never negative, which leaves -1 to mean that none is known yet.
bool Program::running() {
    if (status_ >= 0 || pid_ <= 0) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = decode(raw);
        return false;
    }
    return true;
}

// The deadline is looked at only while the program runs, so one that has already ended gives its
// status even with a timeout of zero.
int Program::waitExit(Seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > end) return -1;
        pause(0.02);
    }
    return status_;
}

// Also gives up early, with false, when the program ends before showing a window.
bool Program::waitForWindow(Seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end && running()) {
        std::string found = display_.run(std::string("xdotool search --onlyvisible --name '") +
                                         TITLE + "' 2>/dev/null");
        if (!found.empty()) {
            // xdotool prints one id per line; the first is kept, and key() sends to it.
            window_ = found.substr(0, found.find('\n'));
            pause(0.3);  // let the first pictures arrive
            return true;
        }
        pause(0.1);
    }
    return false;
}

cv::Rect Program::locatePicture() {
    cv::VideoCapture capture(video_);
    cv::Mat first, scaled;
    if (!capture.read(first)) throw std::runtime_error("cannot read " + video_);
    cv::resize(first, scaled, PICTURE, 0, 0, cv::INTER_LINEAR);
    // Only the part right of the settings panel (columns 10 to 280 at the start) is matched:
    // over a plain video, such as the synthetic default clip, the panel weighs enough to
    // spoil the match.
    const int matchedFrom = 288;  // a multiple of 4, for the quarter-size search
    const cv::Mat expected = scaled.colRange(matchedFrom, PICTURE.width);

    // Under load the window can be mapped before its first picture arrives: try a while.
    double best = 0;
    const auto end = std::chrono::steady_clock::now() + Seconds(15);
    do {
        const cv::Mat screen = display_.screenshot();
        if (screen.empty()) throw std::runtime_error("no screenshot");
        // Correlation is robust to what moved since the first frame; quarter size is
        // enough to find the place, which is then checked at full size around it.
        cv::Mat smallScreen, smallExpected, score;
        cv::resize(screen, smallScreen, screen.size() / 4, 0, 0, cv::INTER_AREA);
        cv::resize(expected, smallExpected, expected.size() / 4, 0, 0, cv::INTER_AREA);
        cv::matchTemplate(smallScreen, smallExpected, score, cv::TM_CCOEFF_NORMED);
        cv::Point coarse;
        cv::minMaxLoc(score, nullptr, nullptr, nullptr, &coarse);

        // One step in the small picture is four pixels on the screen, so the fine search allows
        // six pixels either way. A coarse hit at x = 150 means 600, and places from 594 to 606 are
        // tried, less whatever falls off the screen.
        const cv::Rect around =
            cv::Rect(coarse.x * 4 - 6, coarse.y * 4 - 6, expected.cols + 12, expected.rows + 12) &
            cv::Rect(0, 0, screen.cols, screen.rows);
        cv::matchTemplate(screen(around), expected, score, cv::TM_CCOEFF_NORMED);
        cv::Point fine;
        cv::minMaxLoc(score, nullptr, &best, nullptr, &fine);
        if (best >= 0.6) {
            // The match gives the place of column 288, not of the picture's left edge: found at x
            // = 608, the picture begins at 320.
            picture_ = cv::Rect(around.tl() + fine - cv::Point(matchedFrom, 0), PICTURE);
            return picture_;
        }
        pause(0.2);
    } while (std::chrono::steady_clock::now() < end);
    throw std::runtime_error("picture not found, best match " + std::to_string(best));
}

// The place is looked up once and then reused, so the window must not move on the screen
// afterwards.
cv::Mat Program::picture() {
    if (picture_.empty()) locatePicture();
    const cv::Mat shown = display_.screenshot()(picture_).clone();
    // For a look at what a scenario saw: TIRN_E2E_SHOTS=folder keeps every picture taken.
    if (const char* folder = std::getenv("TIRN_E2E_SHOTS")) {
        // Shared by all programs in this test process, so the numbers run on from one scenario to
        // the next and no shot overwrites another of the same run.
        static int count = 0;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test != nullptr ? test->name() : "picture";
        cv::imwrite(std::string(folder) + "/" + name + "-" + std::to_string(++count) + ".png",
                    shown);
    }
    return shown;
}

// Until the picture has been located its corner is (0, 0), and mouse events would land at the
// wrong place without an error. Call locatePicture() or picture() first.
cv::Point Program::onScreen(cv::Point at) const {
    return picture_.tl() + at;
}

void Program::move(cv::Point at) {
    const cv::Point p = onScreen(at);
    display_.run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    pause(0.08);
}

void Program::press(cv::Point at) {
    move(at);
    display_.run("xdotool mousedown 1");
    pause(0.12);
}

void Program::release(cv::Point at) {
    move(at);
    display_.run("xdotool mouseup 1");
    pause(0.12);
}

void Program::click(cv::Point at) {
    press(at);
    release(at);
}

void Program::drag(cv::Point from, cv::Point to, int steps) {
    press(from);
    // Multiplying before dividing keeps the rounding small and makes the last step land exactly on
    // the target: from 100 to 200 in 8 steps the pointer goes to 112, 125, 137 and finally 200.
    for (int i = 1; i <= steps; i++) move(from + (to - from) * i / steps);
    release(to);
}

// Needs the window id found by waitForWindow. The focus is set first, and --sync waits until it
// has arrived, because the key goes to whichever window holds the focus.
void Program::key(const std::string& name) {
    display_.run("xdotool windowfocus --sync " + window_ + " key " + name + " 2>/dev/null");
    pause(0.1);
}

std::string Program::out() const {
    return slurp(outFile_);
}

std::string Program::err() const {
    return slurp(errFile_);
}

// Reads the whole file again on each round. To wait only for new text, pass the length of out()
// taken before the action; a start beyond the end just finds nothing yet.
bool Program::waitForOutput(const std::string& text, size_t from, Seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (out().find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        pause(0.05);
    }
    return true;
}

}  // namespace e2e
