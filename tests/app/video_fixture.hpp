// Small videos the tests write themselves, and a program state opened on one.

#ifndef TIRN_TESTS_VIDEO_FIXTURE_HPP
#define TIRN_TESTS_VIDEO_FIXTURE_HPP

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state.hpp"

/// Grey level of frame `index` in the videos of writeNumberedVideo.
inline int frameGrey(int index) {
    return 20 + 20 * (index % 11);
}

/// Writes a video of `frames` flat grey frames (frame i has grey frameGrey(i)) at `fps`,
/// 96 by 54, into a temporary folder; returns its path.
std::string writeNumberedVideo(const std::string& name, int frames, double fps);

/// Which frame of a numbered video an image shows, by its mean grey level; -1 if none.
int frameIndexOf(const cv::Mat& image);

/// A program state set up on a video, with a kit context and no window.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void openOn(const std::string& path);

    /// One pass; the end of frame calls the kit's update and returns no key.
    app::PassOutcome pass();

    /// Feeds a mouse event at `at` to the program's window, as the window system would
    /// between two passes.
    void mouseEvent(int code, cv::Point at);

    /// Runs `count` passes and returns the 1-based numbers of those that read a frame.
    std::vector<int> passesThatRead(int count);

    app::AppState state;
};

#endif  // TIRN_TESTS_VIDEO_FIXTURE_HPP
