// The mouse: the kit's handler that fills a window's mouse state, the queries that read it,
// the hit test every component makes, and the cover that hands part of the window to what
// is drawn above it.

#include <opencv2/highgui.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

bool isMouseButton(const tirn_mouse_btn_t& button, int query) {
    switch (query) {
        case MOUSE_PRESSED:
            return button.downThisFrame;
        case MOUSE_CLICKED:
        case MOUSE_RELEASED:
            return button.upThisFrame;
        case MOUSE_HELD:
            return button.held;
        default:
            return false;
    }
}

void resetMouseButton(tirn_mouse_btn_t& button) {
    button.upThisFrame = false;
    button.downThisFrame = false;
    button.held = false;
}

tirn_mouse_btn_t seenButton(const tirn_context_t& context, const tirn_mouse_btn_t& record) {
    // A press and a release each belong to where they happened: on the cover, to what covers
    // it. A press begun elsewhere stays held wherever the cursor goes.
    tirn_mouse_btn_t seen = record;
    if (inArea(context.cover, record.pressedAt)) seen.downThisFrame = seen.held = false;
    if (inArea(context.cover, record.releasedAt)) seen.upThisFrame = false;
    return seen;
}

bool cursorCovered(const tirn_context_t& context) {
    return inArea(context.cover, context.mouseState.cursor);
}

bool ownsPress(const tirn_context_t& context, const cv::Rect& area) {
    return !context.pressOwnership || inArea(area, context.mouseState.combined.pressedAt);
}

int iarea(int x, int y, int w, int h) {
    const tirn_context_t& context = *getContext();
    // The cursor on the cover is the upper panel's: nothing below it is hovered or pressed.
    if (cursorCovered(context)) return MOUSE_OUTSIDE;
    const tirn_mouse_btn_t any = seenButton(context, context.mouseState.combined);
    const cv::Rect area(x, y, w, h);
    const bool owned = ownsPress(context, area);
    // A release wins over a held button, whichever button it was. It is judged where it
    // happened: the cursor may have moved on before the frame.
    if (any.upThisFrame && owned && inArea(area, any.releasedAt)) return MOUSE_CLICKED;
    if (!inArea(area, context.mouseState.cursor)) return MOUSE_OUTSIDE;
    if (any.held && owned) return MOUSE_PRESSED;
    return MOUSE_HOVERING;
}

}  // namespace internal

using namespace internal;

void setPressOwnership(bool enabled, const cv::String& windowName) {
    getContext(windowName)->pressOwnership = enabled;
}

cv::Point mouse(const cv::String& windowName) {
    return getContext(windowName)->mouseState.cursor;
}

bool mouse(const cv::String& windowName, int queryType) {
    const tirn_context_t& context = *getContext(windowName);
    return isMouseButton(seenButton(context, context.mouseState.combined), queryType);
}

bool mouse(int queryType) {
    return mouse("", queryType);
}

bool mouse(const cv::String& windowName, int button, int queryType) {
    if (static_cast<unsigned int>(button) > RIGHT_BUTTON) {
        error(6,
              "Invalid mouse button. Are you using one of the available: "
              "tirn::{RIGHT,MIDDLE,LEFT}_BUTTON ?");
    }
    const tirn_context_t& context = *getContext(windowName);
    return isMouseButton(seenButton(context, context.mouseState.byButton[button]), queryType);
}

bool mouse(int button, int queryType) {
    return mouse("", button, queryType);
}

cv::Point mousePressedAt(const cv::String& windowName) {
    return getContext(windowName)->mouseState.combined.pressedAt;
}

cv::Point mouseReleasedAt(const cv::String& windowName) {
    return getContext(windowName)->mouseState.combined.releasedAt;
}

int iarea(int x, int y, int width, int height) {
    return internal::iarea(x, y, width, height);
}

void cover(const cv::Rect& area, const cv::String& windowName) {
    getContext(windowName)->cover = area;
}

void uncover(const cv::String& windowName) {
    getContext(windowName)->cover = cv::Rect();
}

static void press(tirn_mouse_t& mouse, int button, cv::Point at) {
    for (tirn_mouse_btn_t* record : {&mouse.byButton[button], &mouse.combined}) {
        record->downThisFrame = true;
        record->held = true;
        record->pressedAt = at;
    }
}

static void release(tirn_mouse_t& mouse, int button, cv::Point at) {
    for (tirn_mouse_btn_t* record : {&mouse.byButton[button], &mouse.combined}) {
        record->upThisFrame = true;
        record->held = false;
        record->releasedAt = at;
    }
}

void handleMouse(int event, int x, int y, int /*flags*/, void* param) {
    tirn_mouse_t& mouse = static_cast<tirn_context_t*>(param)->mouseState;
    const cv::Point at(x, y);
    switch (event) {
        case cv::EVENT_LBUTTONDOWN:
            press(mouse, LEFT_BUTTON, at);
            break;
        case cv::EVENT_RBUTTONDOWN:
            press(mouse, RIGHT_BUTTON, at);
            break;
        case cv::EVENT_MBUTTONDOWN:
            press(mouse, MIDDLE_BUTTON, at);
            break;
        case cv::EVENT_LBUTTONUP:
            release(mouse, LEFT_BUTTON, at);
            break;
        case cv::EVENT_RBUTTONUP:
            release(mouse, RIGHT_BUTTON, at);
            break;
        case cv::EVENT_MBUTTONUP:
            release(mouse, MIDDLE_BUTTON, at);
            break;
        default:
            break;  // moves, double clicks and the wheel change no flag
    }
    mouse.cursor = at;
}

void feedMouse(int event, int x, int y, int flags, const cv::String& windowName) {
    handleMouse(event, x, y, flags, getContext(windowName));
}

tirn_mouse_t mouseState(const cv::String& windowName) {
    return getContext(windowName)->mouseState;
}

void setMouseState(const tirn_mouse_t& state, const cv::String& windowName) {
    getContext(windowName)->mouseState = state;
}

}  // namespace tirn
