// Walkers of a clip found against its median background, and followed from frame to frame
// while their paths can be told apart: what the tracking benchmarks take for the truth.

#ifndef TIRN_BENCH_WALKERS_HPP
#define TIRN_BENCH_WALKERS_HPP

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "tracking/boxes.hpp"

namespace bench {

/// A pixel is foreground when its grey level differs from the median background by more
/// than this.
const int FOREGROUND_THRESHOLD = 30;

/// Frames sampled for the median background: one in this many, over the whole clip.
const int BACKGROUND_STRIDE = 8;

cv::Mat toGrey(const cv::Mat& frame);

/// The per-element median of the samples (8-bit, any number of channels, all alike).
cv::Mat medianBackground(const std::vector<cv::Mat>& samples);

/// Foreground of a grey frame against the background: the difference thresholded, specks
/// removed, and the parts of one body (head, legs, a coat the colour of the street) joined.
cv::Mat foreground(const cv::Mat& grey, const cv::Mat& background);

/// A blob of foreground taken for a walker.
struct Blob {
    cv::Rect box;
    int label = 0;  ///< its component in the labels it was found in
};

/// The walkers of a foreground mask: its connected components of a person's size and shape
/// (upright, 15 to 110 pixels wide, 50 to 220 high, at least 900 pixels) that lie wholly
/// inside the picture. `labels`, when given, receives the component of each pixel.
std::vector<Blob> findWalkers(const cv::Mat& mask, cv::Mat* labels = nullptr);

/// The boxes of findWalkers.
std::vector<cv::Rect> walkerBoxes(const std::vector<Blob>& blobs);

/// Whether `box` lies on foreground: at least a quarter of its centre region (the middle half
/// of its width and of its height) is foreground.
bool onWalker(const cv::Rect2d& box, const cv::Mat& mask);

using app::overlap;  // intersection over union

/// What continuation finds when no walker continues a path, and when two might.
const int NO_WALKER = -1, TWO_WALKERS = -2;

/// Which walker of the next frame continues a path that was at `box`: the index in `next` of
/// the only walker that overlaps `box` with an intersection over union of at least 0.3 and
/// keeps its height within a factor 1.4, while no other walker of `next` overlaps `box` by
/// 0.1 or more. NO_WALKER when none does (the walker left, or its blob failed a walker's
/// shape in this frame: joined with another, split); TWO_WALKERS when the choice is not clear.
int continuation(const cv::Rect& box, const std::vector<cv::Rect>& next);

/// Frames in a row a path may go without a continuation and still be told apart.
const int MAX_MISSING = 2;

/// A walker's path through the walkers of frame after frame, for as long as it can be told
/// apart from the others.
struct WalkerPath {
    cv::Rect box;     ///< where its blob was last seen
    int missing = 0;  ///< frames in a row without a continuation, up to MAX_MISSING
    bool apart = true;

    /// Goes on through the walkers of the next frame.
    void step(const std::vector<cv::Rect>& walkers);

    /// Told apart, and seen in the last frame stepped through.
    bool seen() const { return apart && missing == 0; }
};

/// The clip's rate, frame count and median backgrounds, from one reading.
struct ClipBackground {
    double fps = 0;
    int frames = 0;
    cv::Mat colour;                 ///< per-channel median of the sampled scaled frames
    cv::Mat grey;                   ///< median of their grey levels
    std::vector<cv::Mat> samples;   ///< the sampled grey frames
    std::vector<int> sampleFrames;  ///< their indices
};

/// Reads `path` once, scaling each frame to `size` as the program does. False (with a line
/// on standard error, prefixed by `program`) when it cannot be read or holds fewer than three
/// samples.
bool readClipBackground(const std::string& path, cv::Size size, const char* program,
                        ClipBackground& clip);

}  // namespace bench

#endif  // TIRN_BENCH_WALKERS_HPP
