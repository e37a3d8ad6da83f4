#include "options.hpp"

#include <cerrno>
#include <cstdlib>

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
           "\n"
           "Keys: Esc ends the program.\n";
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
            const bool takesValue = arg == "--passes" || arg == "--save-frame";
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
