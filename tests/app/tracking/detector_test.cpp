// The people detector on a frame of the default video, in the whole picture and in a focus.

#include "tracking/detector.hpp"

#include <gtest/gtest.h>

#include <opencv2/videoio.hpp>
#include <vector>

namespace {

const int FRAME = 100;  // people walk apart from one another there

std::vector<cv::Rect2d> people(const std::vector<app::Detection>& found, double regionScore) {
    std::vector<cv::Rect2d> boxes;
    for (const app::Detection& detection : found) {
        if (detection.score != regionScore) boxes.push_back(detection.box);
    }
    return boxes;
}

}  // namespace

// Given a focus, the detector looks for people inside it alone: it finds the person there as
// in the whole picture, and no one outside.
TEST(DetectorTest, AFocusKeepsThePeopleInsideItAndNoOneElse) {
    cv::VideoCapture video(TIRN_DEFAULT_VIDEO);
    ASSERT_TRUE(video.isOpened()) << TIRN_DEFAULT_VIDEO;
    video.set(cv::CAP_PROP_POS_FRAMES, FRAME);
    cv::Mat frame;
    ASSERT_TRUE(video.read(frame));
    const cv::Mat motion(frame.size(), CV_8UC1, cv::Scalar(255));  // everything moves

    app::Detector detector;
    const double regionScore = detector.settings().regionScore;
    const std::vector<cv::Rect2d> everyone = people(detector.detect(frame, motion), regionScore);
    // The person whose surroundings leave someone else out.
    const cv::Rect frameArea(0, 0, frame.cols, frame.rows);
    cv::Rect focus;
    cv::Rect2d chosen;
    for (const cv::Rect2d& person : everyone) {
        const cv::Rect around = cv::Rect(person) + cv::Size(120, 120) - cv::Point(60, 60);
        for (const cv::Rect2d& other : everyone) {
            if ((cv::Rect2d(around) & other).empty()) {
                focus = around & frameArea;
                chosen = person;
            }
        }
    }
    if (focus.empty()) GTEST_SKIP() << "no two people apart (a synthetic default video)";

    const std::vector<app::Detection> found = detector.detect(frame, motion, focus);
    const std::vector<cv::Rect2d> inFocus = people(found, regionScore);
    bool chosenFound = false;
    for (const cv::Rect2d& person : inFocus) {
        EXPECT_EQ(person & cv::Rect2d(focus), person) << "outside the focus";
        chosenFound = chosenFound || (person & chosen).area() > 0.5 * chosen.area();
    }
    EXPECT_TRUE(chosenFound);
    EXPECT_LT(inFocus.size(), everyone.size());
    // The moving region, the whole picture here, is given all the same.
    EXPECT_EQ(found.size() - inFocus.size(), 1u);
}
