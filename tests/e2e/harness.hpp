// End-to-end harness: the real program in a real window on a virtual X display of its own,
// driven with xdotool and read back from screenshots and its standard output.
//
//     VirtualDisplay display;
//     Program program(display, {"--stats"});
//     program.waitForWindow();
//     const cv::Rect picture = program.locatePicture();
//     program.drag({100, 100}, {200, 180});
//     cv::Mat shown = program.picture();
//     program.key("Escape");
//     EXPECT_EQ(program.waitExit(), 0);

#ifndef TIRN_TESTS_E2E_HARNESS_HPP
#define TIRN_TESTS_E2E_HARNESS_HPP

#include <sys/types.h>

#include <chrono>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace e2e {

using Seconds = std::chrono::duration<double>;

/// An Xvfb server on a free display number, 1600 by 900, ended with the object.
class VirtualDisplay {
  public:
    /// Whether the server resets when its last client leaves, as Xvfb does by default.
    enum class Reset { Never, WhenIdle };

    explicit VirtualDisplay(Reset reset = Reset::Never);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    /// Runs a shell command with DISPLAY set to this display; returns its standard output.
    std::string run(const std::string& command) const;

    /// The whole screen, as BGR.
    cv::Mat screenshot() const;

  private:
    pid_t pid_ = -1;
    std::string name_;
};

/// The tirn-video program on a display, with its standard output and error kept in files.
class Program {
  public:
    /// Starts the program with `arguments` (the default video when none names one).
    Program(const VirtualDisplay& display, const std::vector<std::string>& arguments = {});
    ~Program();  // kills the program if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Waits until the program's window is mapped; false after `timeout`.
    bool waitForWindow(Seconds timeout = Seconds(20));

    /// Where the 960 by 540 picture sits on the screen: found by matching the video's first
    /// frame against the window, since the window library adds bars and may centre it.
    cv::Rect locatePicture();

    /// The picture as now shown. With TIRN_E2E_SHOTS set to a folder, each one is also
    /// saved there.
    cv::Mat picture();

    /// Mouse actions at picture coordinates, each followed by a short pause so that the
    /// program's loop reads the event.
    void move(cv::Point at);
    void press(cv::Point at);
    void release(cv::Point at);
    void click(cv::Point at);
    void drag(cv::Point from, cv::Point to, int steps = 8);

    /// Sends a key (an xdotool key name, such as "Escape") to the window.
    void key(const std::string& name);

    /// Waits for the program to end; its exit status, 128 + signal when killed, or -1
    /// after `timeout`.
    int waitExit(Seconds timeout = Seconds(20));

    bool running();

    /// The program's process id.
    pid_t pid() const { return pid_; }

    /// The id of the program's window, as xdotool names it; empty before waitForWindow.
    const std::string& window() const { return window_; }

    std::string out() const;
    std::string err() const;

    /// The file that takes the program's standard error, for reading it as it grows.
    const std::string& errFile() const { return errFile_; }

    /// Waits until the program's standard output, from byte `from` on, holds `text`; false
    /// after `timeout`.
    bool waitForOutput(const std::string& text, size_t from = 0, Seconds timeout = Seconds(20));

  private:
    cv::Point onScreen(cv::Point at) const;

    const VirtualDisplay& display_;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string window_;
    std::string video_;
    std::string outFile_, errFile_;
    cv::Rect picture_;
};

/// The still background of a video at picture size: the per-pixel median of frames spread
/// over the whole clip, so that people walking through it vanish.
cv::Mat videoBackground(const std::string& path);

/// Bounding boxes of what differs from `background` in `picture` (moving objects), inside
/// `area`, largest first; blobs smaller than `minArea` pixels are left out.
std::vector<cv::Rect> movingObjects(const cv::Mat& picture, const cv::Mat& background,
                                    cv::Rect area, int minArea = 300);

/// Right of the settings panel as it starts, 12 pixels clear of the picture's edges: where
/// the scenarios look for someone to select.
const cv::Rect OPEN_PICTURE(300, 60, 648, 468);

/// Of the people inside `area` of `picture`, the one furthest from all the others (a tracker
/// loses whoever walks into a group), leaving out anyone cut by the area's edge (walking in
/// or out) and whatever overlaps `covered` (a panel drawn over the video differs from the
/// background too). An empty box when nobody is there.
cv::Rect lonePerson(const cv::Mat& picture, const cv::Mat& background, cv::Rect area = OPEN_PICTURE,
                    cv::Rect covered = cv::Rect());

/// Pixels of exactly `color` (B, G, R) in `picture`.
cv::Mat pixelsOf(const cv::Mat& picture, cv::Vec3b color);

/// Whether the box drawn in `color` in `picture` holds a moving object: one that overlaps it
/// by more than a third of its own area once the box's lines are painted out.
bool boxHoldsMovingObject(const cv::Mat& picture, const cv::Mat& background, cv::Vec3b color);

/// Sleeps for `seconds`.
void pause(double seconds);

/// The path of the default video.
std::string defaultVideo();

/// Whether the default video was made from the pedestrian sample clip rather than being the
/// synthetic clip of a build without it. Scenarios that need walking people, or frames
/// distinct enough to tell where a seek landed, are skipped without it.
bool defaultVideoIsSample();

}  // namespace e2e

#endif  // TIRN_TESTS_E2E_HARNESS_HPP
