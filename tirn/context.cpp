// Contexts, windows and input: the mouse state of each watched window, the end of a frame,
// and the kit's fatal-error routine.

#include <cstdlib>
#include <iostream>
#include <opencv2/highgui.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

std::map<cv::String, tirn_context_t> gContexts;
cv::String gDefaultContext;
cv::String gCurrentContext;
int gDelayWaitKey = 0;
int gLastKeyPressed = 0;

void init(const cv::String& windowName, int delayWaitKey) {
    gDefaultContext = windowName;
    gCurrentContext = windowName;
    gDelayWaitKey = delayWaitKey;
    gLastKeyPressed = -1;
}

static tirn_context_t* findOrCreate(const cv::String& name) {
    // operator[] value-initialises a missing context: empty name, flags false, cursor (0, 0).
    return &gContexts[name];
}

tirn_context_t* getContext(const cv::String& windowName) {
    if (!windowName.empty()) return findOrCreate(windowName);
    if (!gCurrentContext.empty()) return findOrCreate(gCurrentContext);
    if (!gDefaultContext.empty()) return findOrCreate(gDefaultContext);
    error(5, "Unable to read context. Did you forget to call tirn::init()?");
}

bool isMouseButton(tirn_mouse_btn_t& button, int query) {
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

bool ownsPress(const tirn_context_t& context, const cv::Rect& area) {
    return !context.pressOwnership || inArea(area, context.mouseState.combined.pressedAt);
}

int iarea(int x, int y, int w, int h) {
    const tirn_context_t& context = *getContext();
    const tirn_mouse_t& mouse = context.mouseState;
    const cv::Rect area(x, y, w, h);
    const bool owned = ownsPress(context, area);
    // A release wins over a held button, whichever button it was. It is judged where it
    // happened: the cursor may have moved on before the frame.
    if (mouse.combined.upThisFrame && owned && inArea(area, mouse.combined.releasedAt)) {
        return MOUSE_CLICKED;
    }
    if (!inArea(area, mouse.cursor)) return MOUSE_OUTSIDE;
    if (mouse.combined.held && owned) return MOUSE_PRESSED;
    return MOUSE_HOVERING;
}

FatalHandler gFatalHandler = nullptr;

int keyCharacter(int key) {
    return key >= 0 && key <= 0xFF ? key : -1;
}

void error(int code, std::string message) {
    if (gFatalHandler != nullptr) {
        resetBlocks();  // before the handler, which may throw past every open block
        gFatalHandler(code, message);
    }
    std::cout << "[TIRN] Fatal error (code " << code << "): " << message << "\n" << std::flush;
    cv::waitKey(100000);  // keeps an open window on screen for a while
    std::exit(-1);
}

}  // namespace internal

using namespace internal;

FatalHandler setFatalHandler(FatalHandler handler) {
    const FatalHandler previous = gFatalHandler;
    gFatalHandler = handler;
    return previous;
}

// Fatal (code 10) when no window can be opened: the window library would end the process at
// its first call. A display found once stays (the check keeps its connection open).
static void requireDisplay() {
    static bool found = false;
    if (found) return;
    std::string why;
    if (!displayAvailable(why)) {
        error(10, "No window can be opened: " + why +
                      ". Run the program on a display, or on a virtual one (xvfb-run -a "
                      "PROGRAM), or ask tirn::displayAvailable() before init() or watch().");
    }
    found = true;
}

void init(const cv::String& windowName, int delayWaitKey, bool createNamedWindow) {
    requireDisplay();  // before anything changes
    internal::init(windowName, delayWaitKey);
    watch(windowName, createNamedWindow);
}

void init(const cv::String windowNames[], size_t numWindows, int delayWaitKey,
          bool createNamedWindow) {
    if (windowNames == nullptr || numWindows == 0) {
        error(8, "Calling init() with an empty list of windows. Pass at least one window name.");
    }
    requireDisplay();
    internal::init(windowNames[0], delayWaitKey);
    for (size_t i = 0; i < numWindows; i++) watch(windowNames[i], createNamedWindow);
}

void watch(const cv::String& windowName, bool createNamedWindow) {
    requireDisplay();
    if (createNamedWindow) cv::namedWindow(windowName, cv::WINDOW_AUTOSIZE);
    // Overwritten in place: the window system keeps the context's address as user data.
    // The window's options stay.
    tirn_context_t& stored = gContexts[windowName];
    const bool pressOwnership = stored.pressOwnership;
    stored = tirn_context_t();
    stored.window = windowName;
    stored.pressOwnership = pressOwnership;
    cv::setMouseCallback(windowName, handleMouse, &stored);
}

void setPressOwnership(bool enabled, const cv::String& windowName) {
    getContext(windowName)->pressOwnership = enabled;
}

void context(const cv::String& windowName) {
    gCurrentContext = windowName;
}

void update(const cv::String& windowName) {
    tirn_mouse_t& mouse = getContext(windowName)->mouseState;
    for (tirn_mouse_btn_t& button : mouse.byButton) {
        button.upThisFrame = false;
        button.downThisFrame = false;
    }
    mouse.combined.upThisFrame = false;
    mouse.combined.downThisFrame = false;

    resetRenderingBuffer(gScreen);
    gScreen.target.release();  // a frame's images are the caller's to free

    // waitKeyEx keeps the whole code: waitKey's low byte makes the Left arrow (0xFF51) 'Q'.
    if (gDelayWaitKey > 0) gLastKeyPressed = cv::waitKeyEx(gDelayWaitKey);

    if (!blockStackEmpty()) {
        error(2,
              "Calling update() before finishing all begin*()/end*() calls. Did you forget to "
              "call a begin*() or an end*()? Check if every begin*() has an appropriate end*() "
              "call before you call update().");
    }
}

void imshow(const cv::String& windowName, cv::InputArray image) {
    update(windowName);
    cv::imshow(windowName, image);
}

int lastKeyPressed() {
    return gLastKeyPressed;
}

void setKeyPressed(int key) {
    gLastKeyPressed = key;
}

cv::Point mouse(const cv::String& windowName) {
    return getContext(windowName)->mouseState.cursor;
}

bool mouse(const cv::String& windowName, int queryType) {
    return isMouseButton(getContext(windowName)->mouseState.combined, queryType);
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
    return isMouseButton(getContext(windowName)->mouseState.byButton[button], queryType);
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

}  // namespace tirn
