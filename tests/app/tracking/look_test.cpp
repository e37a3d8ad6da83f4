// How a box looks: only its middle counts, a histogram that sums to 1, and how alike two
// looks are from identical to nothing in common.

#include "tracking/look.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

// A 100 by 100 box at (50, 50) on a grey ground: a red middle (the 60% by 80% the look
// reads) in a green frame, which it must not read.
cv::Mat framedPicture() {
    cv::Mat picture(200, 200, CV_8UC3, cv::Scalar::all(128));
    picture(cv::Rect(50, 50, 100, 100)).setTo(cv::Scalar(0, 200, 0));
    picture(cv::Rect(70, 60, 60, 80)).setTo(cv::Scalar(0, 0, 200));
    return picture;
}

TEST(LookTest, OnlyTheMiddleOfTheBoxIsRead) {
    const cv::Mat picture = framedPicture();
    const cv::Mat red(50, 50, CV_8UC3, cv::Scalar(0, 0, 200));
    const cv::Mat look = app::lookOf(picture, cv::Rect2d(50, 50, 100, 100));
    ASSERT_FALSE(look.empty());
    EXPECT_NEAR(cv::sum(look)[0], 1.0, 1e-6);
    EXPECT_NEAR(app::likeness(look, app::lookOf(red, cv::Rect2d(0, 0, 50, 50))), 1.0, 1e-6);
}

TEST(LookTest, LikenessGoesFromOneForTheSameToZeroForNothingInCommon) {
    const cv::Mat picture = framedPicture();
    const cv::Mat look = app::lookOf(picture, cv::Rect2d(50, 50, 100, 100));
    const cv::Mat ground = app::lookOf(picture, cv::Rect2d(0, 0, 40, 40));
    // Half red, half grey: the middle of a box straddling the red's right edge.
    const cv::Mat half = app::lookOf(picture, cv::Rect2d(80, 50, 100, 100));
    EXPECT_NEAR(app::likeness(look, look), 1.0, 1e-6);
    EXPECT_NEAR(app::likeness(look, ground), 0.0, 1e-6);
    const double some = app::likeness(look, half);
    EXPECT_GT(some, 0.2);
    EXPECT_LT(some, 0.9);
    EXPECT_NEAR(app::likeness(half, look), some, 1e-9);
}

TEST(LookTest, ABoxOutsideThePictureHasNoLookAndIsLikeNothing) {
    const cv::Mat picture = framedPicture();
    const cv::Mat look = app::lookOf(picture, cv::Rect2d(50, 50, 100, 100));
    const cv::Mat outside = app::lookOf(picture, cv::Rect2d(300, 300, 40, 40));
    EXPECT_TRUE(outside.empty());
    EXPECT_EQ(app::likeness(look, outside), 0.0);
    EXPECT_EQ(app::likeness(outside, outside), 0.0);
    // Partly outside, the part inside is read.
    const cv::Mat clipped = app::lookOf(picture, cv::Rect2d(-100, -100, 150, 150));
    ASSERT_FALSE(clipped.empty());
    EXPECT_NEAR(cv::sum(clipped)[0], 1.0, 1e-6);
    EXPECT_NEAR(app::likeness(clipped, app::lookOf(picture, cv::Rect2d(0, 0, 40, 40))), 1.0, 1e-6);
}

TEST(LookTest, AGreyPictureHasALookToo) {
    cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(40));
    grey(cv::Rect(0, 0, 50, 100)).setTo(200);
    const cv::Mat dark = app::lookOf(grey, cv::Rect2d(50, 0, 50, 100));
    const cv::Mat light = app::lookOf(grey, cv::Rect2d(0, 0, 50, 100));
    ASSERT_FALSE(dark.empty());
    EXPECT_NEAR(cv::sum(dark)[0], 1.0, 1e-6);
    EXPECT_NEAR(app::likeness(dark, light), 0.0, 1e-6);
    // A grey look and a colour one are not compared.
    const cv::Mat colour(100, 100, CV_8UC3, cv::Scalar::all(40));
    EXPECT_EQ(app::likeness(dark, app::lookOf(colour, cv::Rect2d(0, 0, 50, 100))), 0.0);
}

}  // namespace
