// The program's background model against OpenCV's MOG2 with the same settings: the same
// foreground mask and background image, byte for byte, frame after frame, with four pixels
// side by side and with the widest lanes the processor offers.

#include "analysis/background_model.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>
#include <opencv2/videoio.hpp>

namespace {

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Both models learn `frames`; after each, their masks and background images must agree.
// The model's own background image is taken both ways: made with the learning and alone.
// A model learning without marking the foreground learns the same.
void expectSameAsOpenCv(const std::vector<cv::Mat>& frames, int history, double varThreshold,
                        app::ModelLanes lanes) {
    cv::Ptr<cv::BackgroundSubtractorMOG2> reference =
        cv::createBackgroundSubtractorMOG2(history, varThreshold, false);
    app::BackgroundModel model(history, varThreshold, lanes);
    app::BackgroundModel unmarked(history, varThreshold, lanes);
    cv::Mat referenceMask, referenceBackground, mask, background, alone, unmarkedBackground;
    for (size_t i = 0; i < frames.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        reference->apply(frames[i], referenceMask, -1);
        reference->getBackgroundImage(referenceBackground);
        // Every other frame makes its background image with the learning.
        model.apply(frames[i], mask, i % 2 == 0 ? &background : nullptr);
        model.getBackgroundImage(alone);
        ASSERT_TRUE(same(mask, referenceMask));
        ASSERT_TRUE(same(alone, referenceBackground));
        if (i % 2 == 0) {
            ASSERT_TRUE(same(background, referenceBackground));
        }
        unmarked.learn(frames[i], i % 3 == 0 ? &unmarkedBackground : nullptr);
        if (i % 3 != 0) unmarked.getBackgroundImage(unmarkedBackground);
        ASSERT_TRUE(same(unmarkedBackground, referenceBackground));
    }
}

// Both kernels, named for the traces.
const std::pair<app::ModelLanes, const char*> kLaneChoices[] = {
    {app::ModelLanes::Four, "four lanes"},
    {app::ModelLanes::Widest, "the widest lanes"},
};

std::vector<cv::Mat> defaultVideoFrames(int count) {
    cv::VideoCapture capture(TIRN_DEFAULT_VIDEO);
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (static_cast<int>(frames.size()) < count && capture.read(frame)) {
        frames.push_back(frame.clone());
    }
    return frames;
}

TEST(BackgroundModelTest, LearnsTheDefaultVideoAsOpenCvsModelDoes) {
    // Past the frames where the learning rate still falls, with people walking in and out:
    // modes are made, replaced, sorted and pruned.
    const std::vector<cv::Mat> frames = defaultVideoFrames(120);
    ASSERT_EQ(frames.size(), 120u);
    for (const auto& [lanes, name] : kLaneChoices) {
        SCOPED_TRACE(name);
        expectSameAsOpenCv(frames, 30, 16.0, lanes);
    }
}

TEST(BackgroundModelTest, LearnsNoiseGreyAndOtherSettingsAsOpenCvsModelDoes) {
    // Noise over a drifting gradient makes every branch common: all five modes taken, the
    // lightest replaced, weights pruned to nothing.
    cv::RNG rng(7);
    std::vector<cv::Mat> colour, grey;
    for (int i = 0; i < 60; i++) {
        cv::Mat frame(37, 53, CV_8UC3);
        for (int y = 0; y < frame.rows; y++) {
            for (int x = 0; x < frame.cols; x++) {
                const int base = (x * 4 + y * 2 + i * 3) % 200;
                const int jump = (i / 7 + x / 9) % 3 == 0 ? 50 : 0;
                for (int c = 0; c < 3; c++) {
                    frame.at<cv::Vec3b>(y, x)[c] =
                        cv::saturate_cast<uchar>(base + jump + c * 10 + rng.gaussian(6));
                }
            }
        }
        colour.push_back(frame);
        cv::Mat g;
        cv::cvtColor(frame, g, cv::COLOR_BGR2GRAY);
        grey.push_back(g);
    }
    for (const auto& [lanes, name] : kLaneChoices) {
        for (int history : {30, 500}) {
            for (double threshold : {16.0, 4.0}) {
                SCOPED_TRACE(testing::Message()
                             << name << ", history " << history << ", threshold " << threshold);
                expectSameAsOpenCv(colour, history, threshold, lanes);
                expectSameAsOpenCv(grey, history, threshold, lanes);
            }
        }
    }
}

TEST(BackgroundModelTest, LearnsTheWholeDefaultVideoAtThePlayersSizeAsOpenCvsModelDoes) {
    // Every frame, scaled to 960 by 540 as the program shows it, at OpenCV's defaults
    // (history 500, threshold 16) asked for by 0, which our model must read the same way;
    // shorter histories are compared on the first 120 frames and on a region. Masks are compared
    // at every frame, background images at every 40th and the last, to keep the run short.
    struct Setting {
        int history;
        double varThreshold;
    };
    const Setting settings[] = {{0, 0.0}};
    struct Pair {
        cv::Ptr<cv::BackgroundSubtractorMOG2> reference;
        app::BackgroundModel four, widest;
    };
    std::vector<Pair> pairs;
    for (const Setting& s : settings) {
        pairs.push_back({cv::createBackgroundSubtractorMOG2(s.history, s.varThreshold, false),
                         app::BackgroundModel(s.history, s.varThreshold, app::ModelLanes::Four),
                         app::BackgroundModel(s.history, s.varThreshold)});
    }
    cv::VideoCapture capture(TIRN_DEFAULT_VIDEO);
    ASSERT_TRUE(capture.isOpened());
    cv::Mat read, frame, referenceMask, referenceBackground, mask, background;
    int index = 0;
    bool more = capture.read(read);
    ASSERT_TRUE(more);
    while (more) {
        cv::resize(read, frame, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
        more = capture.read(read);
        const bool compareBackground = index % 40 == 0 || !more;
        for (size_t i = 0; i < pairs.size(); i++) {
            SCOPED_TRACE(testing::Message()
                         << "history " << settings[i].history << ", frame " << index);
            pairs[i].reference->apply(frame, referenceMask, -1);
            if (compareBackground) pairs[i].reference->getBackgroundImage(referenceBackground);
            for (app::BackgroundModel* model : {&pairs[i].four, &pairs[i].widest}) {
                model->apply(frame, mask, compareBackground ? &background : nullptr);
                ASSERT_TRUE(same(mask, referenceMask)) << model->lanes() << " lanes";
                if (compareBackground) {
                    ASSERT_TRUE(same(background, referenceBackground))
                        << model->lanes() << " lanes";
                }
            }
        }
        index++;
    }
    EXPECT_EQ(index, 795);
}

TEST(BackgroundModelTest, LearnsARegionOfInterestAsOpenCvsModelDoes) {
    // A region of each frame: rows that do not follow one another in memory, starting at odd
    // columns, with a width that is not a whole number of lanes.
    std::vector<cv::Mat> regions;
    for (const cv::Mat& frame : defaultVideoFrames(60)) {
        regions.push_back(frame(cv::Rect(101, 37, 301, 203)));
    }
    ASSERT_EQ(regions.size(), 60u);
    ASSERT_FALSE(regions[0].isContinuous());
    for (const auto& [lanes, name] : kLaneChoices) {
        for (int history : {20, 200}) {
            SCOPED_TRACE(testing::Message() << name << ", history " << history);
            expectSameAsOpenCv(regions, history, 9.0, lanes);
        }
    }
}

TEST(BackgroundModelTest, TakesTheWidestLanesThisProcessorOffers) {
    EXPECT_EQ(app::BackgroundModel(30, 16.0, app::ModelLanes::Four).lanes(), 4);
    const int widest = app::BackgroundModel(30, 16.0).lanes();
#if defined(TIRN_MODEL_AVX2)
    EXPECT_EQ(widest, cv::checkHardwareSupport(CV_CPU_AVX2) ? 8 : 4);
#else
    EXPECT_EQ(widest, 4);
#endif
}

TEST(BackgroundModelTest, AFrameOfAnotherSizeOrTypeStartsTheModelAnew) {
    app::BackgroundModel model(30, 16.0);
    cv::Mat mask, background;
    model.getBackgroundImage(background);
    EXPECT_TRUE(background.empty());  // nothing learnt yet

    const cv::Mat dark(20, 30, CV_8UC3, cv::Scalar(10, 20, 30));
    for (int i = 0; i < 5; i++) model.apply(dark, mask);
    EXPECT_EQ(model.frames(), 5);

    const cv::Mat light(10, 40, CV_8UC1, cv::Scalar(200));
    model.apply(light, mask, &background);
    EXPECT_EQ(model.frames(), 1);
    EXPECT_TRUE(same(background, light));              // the first frame is the whole background
    EXPECT_EQ(cv::countNonZero(mask), light.total());  // all of it new

    model.apply(dark, mask, &background);
    EXPECT_EQ(model.frames(), 1);
    EXPECT_TRUE(same(background, dark));
}

TEST(BackgroundModelTest, FramesOfAnotherSizeAndTheSameTypeStartTheModelAnewAsOpenCvsDoes) {
    // Smaller, larger, then the first size again, all in colour: each change starts anew in
    // buffers of the new size (the sanitized builds see any write past them).
    const std::vector<cv::Mat> video = defaultVideoFrames(30);
    ASSERT_EQ(video.size(), 30u);
    const cv::Size sizes[] = {{200, 120}, {77, 45}, {640, 360}, {200, 120}};
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 30; i++) {
        cv::Mat scaled;
        cv::resize(video[i], scaled, sizes[i * 4 / 30], 0, 0, cv::INTER_AREA);
        frames.push_back(scaled);
    }
    for (const auto& [lanes, name] : kLaneChoices) {
        SCOPED_TRACE(name);
        expectSameAsOpenCv(frames, 30, 16.0, lanes);
    }
}

}  // namespace
