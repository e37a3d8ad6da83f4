// What the examples share: their command line and the end of their frame loop.
//
//     EXAMPLE [--passes N] [--save-frame FILE]
//
//   --passes N          end after N passes of the frame loop, as Esc does
//   --save-frame FILE   when the example ends, write the last picture shown to FILE (PNG)

#ifndef TIRN_EXAMPLES_EXAMPLE_LOOP_HPP
#define TIRN_EXAMPLES_EXAMPLE_LOOP_HPP

#include <opencv2/core.hpp>
#include <string>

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
    long passes_ = 0;  // 0: until Esc
    long done_ = 0;
    std::string saveFrame_;
    int status_ = 0;
};

}  // namespace example

#endif  // TIRN_EXAMPLES_EXAMPLE_LOOP_HPP
