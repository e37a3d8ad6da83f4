/*
 * Turns an example's command line into a pass limit and a file name, then decides after each pass
 * whether its frame loop goes on. The constructor either returns with checked options and a
 * display setting present, or ends the process with a status of its own. next() counts passes
 * against the limit and looks at the kit's last key; on the pass that ends the loop it also writes
 * the picture. A failed write only changes the stored status, which an example hands back from
 * main().
 */
#include "example_loop.hpp"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <tirn/tirn.hpp>

namespace example {

namespace {

const int KEY_ESCAPE = 27;

std::string usage(const std::string& program, const std::string& about) {
    return "Usage: " + program + " [--passes N] [--save-frame FILE]\n" + about +
           "\n\n"
           "  --passes N          end after N passes of the frame loop, as Esc does\n"
           "  --save-frame FILE   when the example ends, write the last picture shown to\n"
           "                      FILE (PNG)\n"
           "Esc ends the example.\n";
}

[[noreturn]] void fail(const std::string& program, const std::string& about,
                       const std::string& message) {
    std::cerr << program << ": " << message << "\n" << usage(program, about);
    std::exit(2);
}

}  // namespace

Loop::Loop(int argc, char** argv, const std::string& about) {
    std::string program = argc > 0 ? argv[0] : "example";
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    program = program.substr(program.rfind('/') + 1);

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i], value;
        const size_t equals = arg.find('=');
        // "--passes=5" splits at index 8 into "--passes" and "5". Without "=" the value is the
        // next argument, which ++i then skips.
        const bool joined = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (joined) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (arg == "-h" || arg == "--help") {
            std::cout << usage(program, about);
            std::exit(0);
        }
        if (arg != "--passes" && arg != "--save-frame")
            fail(program, about, "unknown argument " + arg);
        if (!joined) {
            if (i + 1 >= argc) fail(program, about, "option " + arg + " needs a value");
            value = argv[++i];
        }
        if (arg == "--passes") {
            char* end = nullptr;
            errno = 0;
            passes_ = std::strtol(value.c_str(), &end, 10);
            // *end catches trailing text such as "12x", and errno a number too large for long.
            if (value.empty() || value[0] == '-' || value[0] == '+' || *end != '\0' || errno != 0 ||
                passes_ <= 0) {
                fail(program, about, "--passes needs a positive whole number, not '" + value + "'");
            }
        } else {
            if (value.empty()) fail(program, about, "--save-frame needs a file name");
            saveFrame_ = value;
        }
    }

    // Qt's window library ends the process at the first window when it finds no display.
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((display == nullptr || *display == '\0') && (platform == nullptr || *platform == '\0')) {
        std::cerr << program << ": no display: DISPLAY is not set. Run it on a virtual display, "
                  << "for instance: xvfb-run -a " << program << "\n";
        std::exit(1);
    }
}

bool Loop::next(const cv::Mat& shown) {
    done_++;
    // done_ is at least 1 here, so a limit of 0 never matches. With a limit of 3 the third call is
    // the first to go on to the ending.
    if (tirn::lastKeyPressed() != KEY_ESCAPE && done_ != passes_) return true;
    if (saveFrame_.empty()) return false;
    bool written = false;
    try {
        written = cv::imwrite(saveFrame_, shown);
    } catch (const cv::Exception&) {
        // An extension without an image writer: reported below as any other failure.
    }
    if (!written) {
        std::cerr << "cannot write picture: " << saveFrame_ << "\n";
        status_ = 1;
    }
    return false;
}

}  // namespace example
