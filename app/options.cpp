#include "options.hpp"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "state.hpp"
#include "tracking.hpp"

namespace app {

std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [options] [VIDEO]\n"
           "Plays VIDEO (without it, the default video) with its background difference,\n"
           "Canny edges or region boxes, and tracks the object dragged over with the mouse.\n"
           "\n"
           "Options:\n"
           "  -h, --help          show this text and exit\n"
           "  --passes N          end after N passes of the frame loop, as Esc does\n"
           "  --save-frame FILE   when the program ends, write the last picture shown to\n"
           "                      FILE (PNG)\n"
           "  --stats             when the program ends, print passes, frames read, seconds\n"
           "                      and frames read per second on standard error\n"
           "  --progress N        every N passes, print the count of passes so far on\n"
           "                      standard error (\"tirn-video: 1000 passes\")\n"
           "\n"
           "Start-up settings, for demonstrations and measurements (the panel changes them):\n"
           "  --difference        start with \"Use Background Subtration\" ticked\n"
           "  --canny             start with \"Use Canny Edge\" ticked\n"
           "  --rois              start with \"Detect ROIs\" ticked\n"
           "  --rate FPS          start at this playback rate, from 2 to twice the video's own\n"
           "  --track X,Y,W,H     track this box of the 960 by 540 picture from the first\n"
           "                      frame on, as if it had been dragged over with the mouse\n"
           "\n"
           "Keys:\n"
           "  Esc, q, Q           end the program, as Quit does\n"
           "  space               pause or resume the video, as \"Pause Video\" does\n"
           "  Arrows and other special keys do nothing.\n";
}

static bool parsePositive(const std::string& text, long& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed <= 0) return false;
    value = parsed;
    return true;
}

// "X,Y,W,H": a box inside the picture, large enough to start a tracker.
static bool parseBox(const std::string& text, cv::Rect& box) {
    std::istringstream in(text);
    char comma1 = 0, comma2 = 0, comma3 = 0;
    cv::Rect parsed;
    in >> parsed.x >> comma1 >> parsed.y >> comma2 >> parsed.width >> comma3 >> parsed.height;
    if (in.fail() || !in.eof() || comma1 != ',' || comma2 != ',' || comma3 != ',') return false;
    const cv::Rect picture(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
    if (parsed.width <= 0 || parsed.height <= 0 || (parsed & picture) != parsed) return false;
    if (static_cast<long long>(parsed.width) * parsed.height <= MIN_SELECTION_AREA) return false;
    box = parsed;
    return true;
}

ParseResult parseOptions(int argc, const char* const argv[]) {
    ParseResult result;
    auto fail = [&result](const std::string& message) {
        result.status = ParseStatus::Error;
        result.error = message;
        return result;
    };

    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string value;
            bool hasValue = false;
            const size_t equals = arg.find('=');
            if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                hasValue = true;
            }
            const bool takesValue = arg == "--passes" || arg == "--save-frame" || arg == "--rate" ||
                                    arg == "--track" || arg == "--progress";
            if (takesValue && !hasValue) {
                if (i + 1 >= argc) return fail("option " + arg + " needs a value");
                value = argv[++i];
            } else if (!takesValue && hasValue) {
                return fail("option " + arg + " takes no value");
            }

            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-h" || arg == "--help") {
                result.status = ParseStatus::Help;
                return result;
            } else if (arg == "--passes") {
                if (!parsePositive(value, result.options.passes)) {
                    return fail("--passes needs a positive whole number, not '" + value + "'");
                }
            } else if (arg == "--save-frame") {
                if (value.empty()) return fail("--save-frame needs a file name");
                result.options.saveFrame = value;
            } else if (arg == "--stats") {
                result.options.stats = true;
            } else if (arg == "--progress") {
                if (!parsePositive(value, result.options.progress)) {
                    return fail("--progress needs a positive whole number, not '" + value + "'");
                }
            } else if (arg == "--difference") {
                result.options.difference = true;
            } else if (arg == "--canny") {
                result.options.canny = true;
            } else if (arg == "--rois") {
                result.options.rois = true;
            } else if (arg == "--rate") {
                if (!parsePositive(value, result.options.rate)) {
                    return fail("--rate needs a positive whole number, not '" + value + "'");
                }
            } else if (arg == "--track") {
                if (!parseBox(value, result.options.track)) {
                    return fail(
                        "--track needs X,Y,W,H: a box inside the 960 by 540 picture of "
                        "more than 100 pixels, not '" +
                        value + "'");
                }
            } else {
                return fail("unknown option " + arg);
            }
        } else if (result.options.video.empty()) {
            if (arg.empty()) return fail("the video path is empty");
            result.options.video = arg;
        } else {
            return fail("only one video can be played, got '" + result.options.video + "' and '" +
                        arg + "'");
        }
    }
    return result;
}

}  // namespace app
