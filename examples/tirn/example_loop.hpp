// The examples' command line and the end of their frame loop. Installed with the kit, so
// that an example copied out of the source tree builds as it stands against the installed
// kit; it is the examples' helper, not part of the kit's API.
//
//     EXAMPLE [--passes N] [--save-frame FILE]
//
//   --passes N          end after N passes of the frame loop, as Esc does
//   --save-frame FILE   when the example ends, write the last picture shown to FILE (its
//                       format follows the extension: .png, .jpg, ...)

#ifndef TIRN_EXAMPLE_LOOP_HPP
#define TIRN_EXAMPLE_LOOP_HPP

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <tirn/tirn.hpp>

namespace example {

/// Milliseconds that each pass waits for a key: the kit's update() waits, so that the
/// window's mouse events arrive and the buttons' '&' shortcuts can fire.
const int KEY_DELAY = 20;

/// The frame loop's end, set from the command line.
class Loop {
  public:
    /// Reads the command line. On -h or --help prints the usage and exits with status 0; on a
    /// mistake prints it on standard error and exits with 2; without a display exits with 1
    /// (the window library would abort the process).
    Loop(int argc, char** argv, const std::string& about);

    /// Call once a pass, after tirn::imshow(). False when the example should end: Esc was
    /// read, or the passes asked for are done; `shown` is then written to the --save-frame
    /// file.
    bool next(const cv::Mat& shown);

    /// Exit status: 0, or 1 when the picture could not be written.
    int status() const { return status_; }

  private:
    [[noreturn]] void fail(const std::string& message) const;
    std::string usage() const;

    static const int KEY_ESCAPE = 27;
    std::string program_;
    std::string about_;
    long passes_ = 0;  // 0: until Esc
    long done_ = 0;
    std::string saveFrame_;
    int status_ = 0;
};

inline std::string Loop::usage() const {
    return "Usage: " + program_ + " [--passes N] [--save-frame FILE]\n" + about_ +
           "\n\n"
           "  --passes N          end after N passes of the frame loop, as Esc does\n"
           "  --save-frame FILE   when the example ends, write the last picture shown to\n"
           "                      FILE, in the format its extension names (.png, .jpg)\n"
           "Esc ends the example.\n";
}

inline void Loop::fail(const std::string& message) const {
    std::cerr << program_ << ": " << message << "\n" << usage();
    std::exit(2);
}

inline Loop::Loop(int argc, char** argv, const std::string& about) : about_(about) {
    program_ = argc > 0 ? argv[0] : "example";
    program_ = program_.substr(program_.rfind('/') + 1);

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i], value;
        const size_t equals = arg.find('=');
        const bool joined = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (joined) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (arg == "-h" || arg == "--help") {
            std::cout << usage();
            std::exit(0);
        }
        if (arg != "--passes" && arg != "--save-frame") fail("unknown argument " + arg);
        if (!joined) {
            if (i + 1 >= argc) fail("option " + arg + " needs a value");
            value = argv[++i];
        }
        if (arg == "--passes") {
            char* end = nullptr;
            errno = 0;
            passes_ = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || value[0] == '+' || *end != '\0' || errno != 0 ||
                passes_ <= 0) {
                fail("--passes needs a positive whole number, not '" + value + "'");
            }
        } else {
            if (value.empty()) fail("--save-frame needs a file name");
            saveFrame_ = value;
        }
    }

    // The kit would end the process at init() (its fatal error 10): say what to do instead.
    std::string why;
    if (!tirn::displayAvailable(why)) {
        std::cerr << program_ << ": " << why << ". Run it on a virtual display, for instance: "
                  << "xvfb-run -a " << program_ << "\n";
        std::exit(1);
    }
}

inline bool Loop::next(const cv::Mat& shown) {
    done_++;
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

#endif  // TIRN_EXAMPLE_LOOP_HPP
