// The kit's fatal errors: the routine every misuse calls, the handler a program may set
// instead of the default, and the display check that init() and watch() make first.

#include <cstdlib>
#include <iostream>
#include <opencv2/highgui.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

FatalHandler gFatalHandler = nullptr;

void error(int code, std::string message) {
    if (gFatalHandler != nullptr) {
        resetBlocks();  // before the handler, which may throw past every open block
        gFatalHandler(code, message);
    }
    std::cout << "[TIRN] Fatal error (code " << code << "): " << message << "\n" << std::flush;
    cv::waitKey(100000);  // keeps an open window on screen for a while
    std::exit(-1);
}

void requireDisplay() {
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

}  // namespace internal

FatalHandler setFatalHandler(FatalHandler handler) {
    const FatalHandler previous = internal::gFatalHandler;
    internal::gFatalHandler = handler;
    return previous;
}

}  // namespace tirn
