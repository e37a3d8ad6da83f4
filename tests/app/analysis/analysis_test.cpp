// What each frame becomes and what each pass shows, switch by switch, on fixed frames.

#include "analysis/analysis.hpp"

#include <opencv2/imgproc.hpp>

#include "video_fixture.hpp"

namespace {

// A dark frame with one large and one small bright square.
cv::Mat testFrame() {
    // Scalars are in BGR order, so the ground is blue 30, green 40, red 50.
    cv::Mat frame(app::FRAME_HEIGHT, app::FRAME_WIDTH, CV_8UC3, cv::Scalar(30, 40, 50));
    // 120 x 80 covers 9600 pixels and the second square only 36, one on each side of the area
    // limit for boxes.
    cv::rectangle(frame, cv::Rect(200, 150, 120, 80), cv::Scalar(220, 200, 180), cv::FILLED);
    cv::rectangle(frame, cv::Rect(600, 300, 6, 6), cv::Scalar(220, 200, 180), cv::FILLED);
    return frame;
}

// Size and type are compared first, since cv::norm raises an error on images that differ in
// either. An infinity norm of 0 means that no channel of any pixel differs.
bool equal(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Builds the expected edge picture independently, with a 3 x 3 Sobel aperture and the L1 gradient.
// Canny gives one channel; the last conversion brings it back to three so that equal() can match
// it by type.
cv::Mat cannyOf(const cv::Mat& frame, int low, int high) {
    cv::Mat grey, edges, shown;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, low, high, 3, false);
    cv::cvtColor(edges, shown, cv::COLOR_GRAY2BGR);
    return shown;
}

// Mat::at takes the row first, hence y before x. Pure blue occurs nowhere in testFrame(), so a
// match can only come from a drawn box.
bool isBoxBlue(const cv::Mat& image, int x, int y) {
    return image.at<cv::Vec3b>(y, x) == cv::Vec3b(255, 0, 0);
}

}  // namespace

class AnalysisTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        openOn(writeNumberedVideo("analysis", 3, 25));
        frame = testFrame();
        // A deep copy: the fixture's frame stays an untouched reference even if a pass writes into
        // the working frame.
        frame.copyTo(state.analysis.workFrame);
    }
    cv::Mat frame;
};

TEST_F(AnalysisTest, TheSwitchesChooseWhatIsShown) {
    struct Case {
        bool canny, rois;
        const char* shows;
    };
    // The last row sets the precedence: with both switches on, the boxes are shown and not the
    // edges.
    const Case cases[] = {{false, false, "copy"},
                          {true, false, "edges"},
                          {false, true, "boxes"},
                          {true, true, "boxes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The state lives on between cases, so each case sets both switches rather than relying on
        // what the last one left.
        state.analysis.useCannyEdge = c.canny;
        state.analysis.detectRois = c.rois;
        state.analysis.cannyLowThreshold = 60;
        state.analysis.cannyHighThreshold = 120;
        app::buildDisplay(state.analysis);
        EXPECT_TRUE(equal(state.analysis.workFrame, frame));  // the working frame stays clean
        // As a std::string, == compares the text; on the bare pointers it would compare addresses.
        const std::string shows = c.shows;
        if (shows == "copy") {
            EXPECT_TRUE(equal(state.analysis.displayFrame, frame));
        } else if (shows == "edges") {
            EXPECT_TRUE(equal(state.analysis.displayFrame, cannyOf(frame, 60, 120)));
        } else {
            // The large square is boxed on the colour frame, corner to corner + size; the
            // small one (area under 250) is not.
            EXPECT_TRUE(isBoxBlue(state.analysis.displayFrame, 200, 150));
            // 200 + 120 = 320 and 150 + 80 = 230, one past the square's last pixel at (319, 229).
            EXPECT_TRUE(isBoxBlue(state.analysis.displayFrame, 320, 230));
            EXPECT_FALSE(isBoxBlue(state.analysis.displayFrame, 600, 300));
            // An edge picture would be black here; the ground's own colour shows that the boxes
            // lie on the colour frame.
            EXPECT_EQ(state.analysis.displayFrame.at<cv::Vec3b>(5, 5), cv::Vec3b(30, 40, 50));
            cv::Mat blue;
            cv::inRange(state.analysis.displayFrame, cv::Scalar(255, 0, 0), cv::Scalar(255, 0, 0),
                        blue);
            // Only the large square's box, hugging its edges (thickness 2).
            const cv::Rect boxes = cv::boundingRect(blue);
            // The first intersection shows that the blue covers the whole square, the second that
            // it reaches at most 3 pixels beyond: 200 - 3 = 197 and 120 + 2 x 3 = 126. A box round
            // the small square at x = 600 would stretch the bounds and fail the second.
            const cv::Rect square(200, 150, 120, 80);
            EXPECT_EQ(boxes & square, square);
            EXPECT_EQ(boxes & cv::Rect(197, 147, 126, 86), boxes);
        }
    }
}

TEST_F(AnalysisTest, BoxesDoNotPileUpWhileTheFrameStays) {
    state.analysis.detectRois = true;
    app::buildDisplay(state.analysis);
    // Cloned because a plain Mat copy shares its pixels, and would then follow whatever later
    // builds draw into the same buffer.
    const cv::Mat first = state.analysis.displayFrame.clone();
    for (int i = 0; i < 3; i++) app::buildDisplay(state.analysis);
    EXPECT_TRUE(equal(state.analysis.displayFrame, first));
    state.analysis.detectRois = false;
    app::buildDisplay(state.analysis);
    EXPECT_TRUE(equal(state.analysis.displayFrame, frame));  // switched off: gone at once
}

TEST_F(AnalysisTest, ANewFrameIsScaledAndLearntAndWithTheSwitchReplacedByItsDifference) {
    cv::Mat small;
    // Half of 960 x 540 each way, so the analysis has to enlarge it.
    cv::resize(frame, small, cv::Size(480, 270));
    for (bool difference : {false, true}) {
        SCOPED_TRACE(difference);
        state.analysis.useBackgroundSubtraction = difference;
        small.copyTo(state.analysis.capturedFrame);
        app::analyseNewFrame(state.analysis);
        cv::Mat scaled;
        cv::resize(small, scaled, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
        ASSERT_EQ(state.analysis.backgroundFrame.size(), cv::Size(960, 540));
        ASSERT_EQ(state.analysis.backgroundFrame.type(), CV_8UC3);
        if (difference) {
            cv::Mat expected;
            // The background is the one left by the call, so the frame must be learnt before it is
            // subtracted for the two to agree.
            cv::absdiff(scaled, state.analysis.backgroundFrame, expected);
            EXPECT_TRUE(equal(state.analysis.workFrame, expected));
            EXPECT_TRUE(equal(state.analysis.diffFrame, expected));
            EXPECT_TRUE(
                equal(state.analysis.resizedFrame, scaled));  // the frame under it is intact
        } else {
            EXPECT_TRUE(equal(state.analysis.workFrame, scaled));
        }
    }
}

TEST_F(AnalysisTest, FramesOfOtherKindsAreAnalysedAsEightBitBgr) {
    // OpenCV's image-sequence reader passes pictures on as stored. Each of these is mid
    // grey (128) in its own range; every analysis and the tracker must still get 8-bit BGR.
    struct Case {
        const char* kind;
        int type;
        double grey;
    };
    // 32768 / 256 = 128, and 0.502 of a full range of 1.0 is 0.502 x 255 = 128.01.
    const Case cases[] = {
        {"8-bit grey", CV_8UC1, 128},      {"8-bit with transparency", CV_8UC4, 128},
        {"16-bit grey", CV_16UC1, 32768},  {"16-bit colour", CV_16UC3, 32768},
        {"float colour", CV_32FC3, 0.502}, {"double grey", CV_64FC1, 0.502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        state.analysis.capturedFrame = cv::Mat(270, 480, c.type, cv::Scalar::all(c.grey));
        // Switched off again because the previous case left it on, and the working frame would
        // then hold the difference instead of the grey.
        state.analysis.useBackgroundSubtraction = false;
        app::analyseNewFrame(state.analysis);
        ASSERT_EQ(state.analysis.workFrame.type(), CV_8UC3);
        ASSERT_EQ(state.analysis.workFrame.size(), cv::Size(960, 540));
        // The first and last channels are checked, with a tolerance of 1 for rounding in the
        // conversion.
        EXPECT_NEAR(cv::mean(state.analysis.workFrame)[0], 128, 1);
        EXPECT_NEAR(cv::mean(state.analysis.workFrame)[2], 128, 1);

        // The same picture again with every switch on, so that the background model, the edges and
        // the boxes all have to accept it.
        state.analysis.useBackgroundSubtraction = true;
        state.analysis.useCannyEdge = true;
        state.analysis.detectRois = true;
        app::analyseNewFrame(state.analysis);
        app::buildDisplay(state.analysis);
        EXPECT_EQ(state.analysis.displayFrame.type(), CV_8UC3);
    }
}

TEST_F(AnalysisTest, SixteenBitFramesAreScaledByExactlyOneIn256) {
    // 1/256 keeps the high byte. The values are chosen where 1/255 rounds one level higher
    // (51200 / 255 = 200.8, 38400 / 255 = 150.6), and a flat frame scales without blending.
    struct Case {
        double value;
        int expected;
    };
    // The two ends show the rounding: 255 / 256 = 0.996 becomes 1, so the result goes to the
    // nearest level, and 65535 / 256 = 255.996 is held at 255, the most that 8 bits can carry.
    for (const Case& c : {Case{51200, 200}, Case{38400, 150}, Case{65535, 255}, Case{255, 1}}) {
        SCOPED_TRACE(c.value);
        state.analysis.capturedFrame = cv::Mat(270, 480, CV_16UC3, cv::Scalar::all(c.value));
        app::analyseNewFrame(state.analysis);
        // Row 270, column 480 is the middle of the scaled frame and lies just outside the 270 x
        // 480 captured one.
        EXPECT_EQ(state.analysis.workFrame.at<cv::Vec3b>(270, 480), cv::Vec3b::all(c.expected));
    }
}
