// Contexts and frames: the context of each window, setting the kit up and watching windows,
// the end of a frame, and the keys.

#include <opencv2/highgui.hpp>
#include <set>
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

// The windows watch() attached the kit's mouse handler to, and those of them found gone: a
// window destroyed and made again (by cv::imshow) comes back without the handler.
static std::set<cv::String> gWatched;
static std::set<cv::String> gLost;

bool windowExists(const cv::String& windowName) {
    try {
        return cv::getWindowProperty(windowName, cv::WND_PROP_AUTOSIZE) >= 0;
    } catch (const cv::Exception&) {
        return false;  // Qt's highgui raises when no window at all is left
    }
}

// Attaches the handler again to a watched window that was lost and exists again, with its
// context as it stands; marks one that is gone. Asks the window system only about watched
// windows: a headless context may have no display behind it.
static void rewatch(const cv::String& windowName) {
    if (windowName.empty() || gWatched.count(windowName) == 0) return;
    if (!windowExists(windowName)) {
        gLost.insert(windowName);
    } else if (gLost.erase(windowName) > 0) {
        cv::setMouseCallback(windowName, handleMouse, &gContexts[windowName]);
    }
}

int keyCharacter(int key) {
    return key >= 0 && key <= 0xFF ? key : -1;
}

}  // namespace internal

using namespace internal;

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

// The window's context made fresh. Overwritten in place: the window system keeps the
// context's address as user data. The window's options stay.
static tirn_context_t& freshContext(const cv::String& windowName) {
    tirn_context_t& stored = gContexts[windowName];
    const bool pressOwnership = stored.pressOwnership;
    stored = tirn_context_t();
    stored.window = windowName;
    stored.pressOwnership = pressOwnership;
    return stored;
}

void initHeadless(const cv::String& windowName, int delayWaitKey) {
    internal::init(windowName, delayWaitKey);
    freshContext(windowName);
    gWatched.erase(windowName);  // no window system behind it now
    gLost.erase(windowName);
}

void watch(const cv::String& windowName, bool createNamedWindow) {
    requireDisplay();
    if (createNamedWindow) {
        cv::namedWindow(windowName, cv::WINDOW_AUTOSIZE);
    } else if (!windowExists(windowName)) {
        error(11, "No window named \"" + windowName +
                      "\" to watch. Create it first (cv::namedWindow), or let the kit create it "
                      "(createNamedWindow true, the default of tirn::init() and tirn::watch()).");
    }
    cv::setMouseCallback(windowName, handleMouse, &freshContext(windowName));
    gWatched.insert(windowName);
    gLost.erase(windowName);
}

void context(const cv::String& windowName) {
    gCurrentContext = windowName;
}

cv::String currentContext() {
    return gCurrentContext;
}

void update(const cv::String& windowName) {
    tirn_context_t& ended = *getContext(windowName);
    rewatch(ended.window);
    ended.cover = cv::Rect();
    tirn_mouse_t& mouse = ended.mouseState;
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
    cv::imshow(windowName, image);  // makes the window again when it was destroyed
    rewatch(windowName);
}

int lastKeyPressed() {
    return gLastKeyPressed;
}

void setKeyPressed(int key) {
    gLastKeyPressed = key;
}

}  // namespace tirn
