// Where the settings panel and its controls sit in the picture at start, and ways to look at
// the picture around them.

#ifndef TIRN_TESTS_E2E_PANEL_PLACES_HPP
#define TIRN_TESTS_E2E_PANEL_PLACES_HPP

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/core.hpp>

#include "harness.hpp"

namespace e2e {

const cv::Rect PANEL(10, 50, 270, 340);
const cv::Point FOLD_BUTTON(268, 60);
const cv::Point USE_CANNY(27, 102);
const cv::Point DETECT_ROIS(27, 117);
const cv::Point PAUSE(27, 312);
const cv::Point QUIT(145, 355);
// Middle rows of the four trackbars (45 rows each), and their range's ends.
const int LOW_THRESHOLD_Y = 147, HIGH_THRESHOLD_Y = 192, RATE_Y = 237;
const int POSITION_TRACKBAR_Y = 280;
const int TRACKBAR_LEFT = 34, TRACKBAR_RIGHT = 256;

/// The picture with the panel's place (at start) blacked out.
inline cv::Mat outsidePanel(const cv::Mat& picture) {
    cv::Mat rest = picture.clone();
    rest(PANEL).setTo(cv::Scalar::all(0));
    return rest;
}

/// Mean difference per channel value of two pictures of one size.
inline double meanDifference(const cv::Mat& a, const cv::Mat& b) {
    return cv::norm(a, b, cv::NORM_L1) / static_cast<double>(a.total() * a.channels());
}

/// The program on a display of its own, its picture located; ended by Esc unless it ended
/// itself, with status 0.
class PanelScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program = std::make_unique<Program>(display);
        ASSERT_TRUE(program->waitForWindow()) << program->err();
        program->locatePicture();
    }
    void TearDown() override {
        if (program->running()) program->key("Escape");
        EXPECT_EQ(program->waitExit(), 0) << program->err();
    }

    VirtualDisplay display;
    std::unique_ptr<Program> program;
};

}  // namespace e2e

#endif  // TIRN_TESTS_E2E_PANEL_PLACES_HPP
