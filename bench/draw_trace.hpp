// The OpenCV drawing calls a piece of code makes, recorded once and replayed alone: the floor
// that a kit component or a panel frame is measured against.
//
// The benchmark is linked with the linker's --wrap for cv::rectangle, cv::line, cv::putText
// and cv::addWeighted (see bench/CMakeLists.txt), so every call to them from the kit, the
// program or the benchmark passes through a recorder first. Replaying calls OpenCV directly
// with the recorded arguments.
//
//     DrawTrace trace = DrawTrace::record([&] { tirn::checkbox(frame, 10, 10, label, &on); });
//     trace.replay(frame);   // the same pixels, drawn by OpenCV alone

#ifndef TIRN_BENCH_DRAW_TRACE_HPP
#define TIRN_BENCH_DRAW_TRACE_HPP

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace bench {

/// One drawing call and its arguments; the image it drew into is not kept.
struct DrawCall {
    enum Kind { RECTANGLE, RECTANGLE_POINTS, LINE, TEXT, BLEND };
    Kind kind = RECTANGLE;
    cv::Rect rect;  ///< RECTANGLE; for BLEND, the blended region of the image
    cv::Point from, to;
    cv::Scalar color;  ///< for BLEND, the colour of the scratch image
    int thickness = 0, lineType = 0, shift = 0;
    cv::String text;
    int fontFace = 0;
    double fontScale = 0;
    bool bottomLeftOrigin = false;
    double alpha = 0, beta = 0, gamma = 0;  ///< BLEND: scratch x alpha + region x beta + gamma
    int type = 0;                           ///< BLEND: the scratch image's type
};

class DrawTrace {
  public:
    /// Runs `code` and returns the drawing calls it made, in order.
    static DrawTrace record(const std::function<void()>& code);

    /// Makes the same calls again into `image`, through OpenCV alone.
    void replay(cv::Mat& image) const;

    const std::vector<DrawCall>& calls() const { return calls_; }

  private:
    std::vector<DrawCall> calls_;
    friend void recordCall(const DrawCall& call);
};

/// Adds a call to the trace being recorded, if any (used by the wrappers).
void recordCall(const DrawCall& call);

}  // namespace bench

#endif  // TIRN_BENCH_DRAW_TRACE_HPP
