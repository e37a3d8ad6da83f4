// A window-less kit: a context fed through the kit's own mouse handler, a black image, and
// the user's actions as calls.

#ifndef TIRN_TESTS_KIT_FIXTURE_HPP
#define TIRN_TESTS_KIT_FIXTURE_HPP

#include <tirn/internal.hpp>

#include <gtest/gtest.h>
#include <opencv2/highgui.hpp>

class KitTest : public ::testing::Test {
public:
    static constexpr const char* WINDOW = "kit-test";

    void SetUp() override {
        using namespace tirn::internal;
        gContexts.clear();
        gStackCount = -1;
        resetRenderingBuffer(gScreen);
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

#endif  // TIRN_TESTS_KIT_FIXTURE_HPP
