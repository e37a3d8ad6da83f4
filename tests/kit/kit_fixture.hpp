// A window-less kit: a context fed through the kit's own mouse handler, a black image, and
// the user's actions as calls.

#ifndef TIRN_TESTS_KIT_FIXTURE_HPP
#define TIRN_TESTS_KIT_FIXTURE_HPP

#include <gtest/gtest.h>

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tirn/internal.hpp>
#include <vector>

class KitTest : public ::testing::Test {
  public:
    static constexpr const char* WINDOW = "kit-test";

    void SetUp() override {
        using namespace tirn::internal;
        gContexts.clear();
        gStackCount = -1;
        resetRenderingBuffer(gScreen);
        tirn::setFatalHandler(nullptr);
        tirn::setFont("");  // the Hershey font, whatever a test before set
        tirn::internal::init(WINDOW, -1);
        context = getContext(WINDOW);
        image = cv::Mat::zeros(100, 200, CV_8UC3);
    }

    void event(int code, int x, int y) { tirn::handleMouse(code, x, y, 0, context); }
    void press(int x, int y, int code = cv::EVENT_LBUTTONDOWN) { event(code, x, y); }
    void release(int x, int y, int code = cv::EVENT_LBUTTONUP) { event(code, x, y); }
    void move(int x, int y) { event(cv::EVENT_MOUSEMOVE, x, y); }
    void endFrame() { tirn::update(WINDOW); }

    tirn::tirn_mouse_t& mouseState() { return context->mouseState; }

    tirn::tirn_context_t* context = nullptr;
    cv::Mat image;
};

// A fatal error of the kit as an exception, for a fatal handler that lets a test go on.
struct KitError {
    int code;
    std::string message;
};

inline void throwKitError(int code, const std::string& message) {
    throw KitError{code, message};
}

// Pixel (x, y) of a three-channel picture.
inline cv::Vec3b pixel(const cv::Mat& picture, int x, int y) {
    return picture.at<cv::Vec3b>(y, x);
}

inline cv::Vec3b grey(int value) {
    return cv::Vec3b(value, value, value);
}

// Writes `text` the kit's way (simplex font, thickness 1, anti-aliased), for expected pictures.
inline void putReferenceText(cv::Mat& picture, const std::string& text, cv::Point origin,
                             double scale, cv::Scalar color) {
    cv::putText(picture, text, origin, cv::FONT_HERSHEY_SIMPLEX, scale, color, 1, cv::LINE_AA);
}

inline cv::Size referenceTextSize(const std::string& text, double scale) {
    return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, nullptr);
}

// A black 200 by 100 view into a larger canvas of a colour the kit never draws: a write
// outside the view shows on the canvas around it.
struct GuardedView {
    static cv::Scalar sentinel() { return cv::Scalar(7, 77, 177); }

    GuardedView() : canvas(240, 340, CV_8UC3, sentinel()), target(canvas(VIEW)) { target.setTo(0); }

    // True when nothing around the view changed.
    bool untouchedOutside() const {
        cv::Mat outside = canvas.clone();
        outside(VIEW).setTo(sentinel());
        const cv::Mat untouched(canvas.size(), canvas.type(), sentinel());
        return cv::norm(outside, untouched, cv::NORM_INF) == 0;
    }

    static inline const cv::Rect VIEW{70, 50, 200, 100};
    cv::Mat canvas;
    cv::Mat target;
};

// Equal size, type and pixels; on failure names how many pixels differ and the first one.
inline testing::AssertionResult samePicture(const cv::Mat& actual, const cv::Mat& expected) {
    if (actual.size() != expected.size() || actual.type() != expected.type()) {
        return testing::AssertionFailure() << "size or type differs";
    }
    cv::Mat difference;
    cv::absdiff(actual, expected, difference);
    cv::Mat differs = difference.reshape(1, static_cast<int>(difference.total()));
    cv::reduce(differs, differs, 1, cv::REDUCE_MAX);
    differs = differs.reshape(1, actual.rows);
    const int count = cv::countNonZero(differs);
    if (count == 0) return testing::AssertionSuccess();
    std::vector<cv::Point> where;
    cv::findNonZero(differs, where);
    const cv::Point first = where.front();
    return testing::AssertionFailure()
           << count << " pixels differ, the first at (" << first.x << ", " << first.y
           << "): " << pixel(actual, first.x, first.y) << " instead of "
           << pixel(expected, first.x, first.y);
}

#endif  // TIRN_TESTS_KIT_FIXTURE_HPP
