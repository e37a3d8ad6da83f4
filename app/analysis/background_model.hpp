// The per-pixel background model the program learns from every frame.

#ifndef TIRN_VIDEO_BACKGROUND_MODEL_HPP
#define TIRN_VIDEO_BACKGROUND_MODEL_HPP

#include <cstddef>
#include <opencv2/core.hpp>
#include <vector>

#include "analysis/background_kernel.hpp"

namespace app {

/// How many pixels the background model learns side by side.
enum class ModelLanes {
    Widest,  ///< eight where the processor has AVX2 (and the build made that kernel), else four
    Four,    ///< four, on every processor
};

namespace detail {

void* allocateWhole(std::size_t bytes);
void freeWhole(void* memory) noexcept;

/// Memory read and written whole every frame: blocks of 2 MiB and more start on a 2 MiB
/// boundary, and the kernel is asked to back them with huge pages (fewer TLB misses).
template <typename T>
struct WholeAllocator {
    using value_type = T;
    WholeAllocator() = default;
    template <typename U>
    explicit WholeAllocator(const WholeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateWhole(n * sizeof(T))); }
    void deallocate(T* memory, std::size_t) noexcept { freeWhole(memory); }
    friend bool operator==(const WholeAllocator&, const WholeAllocator&) { return true; }
    friend bool operator!=(const WholeAllocator&, const WholeAllocator&) { return false; }
};

}  // namespace detail

/// What the background model of the video learns from every frame: for each pixel, a mixture
/// of up to five Gaussians over its colour (Zivkovic's adaptive mixture, 2004 and 2006).
/// Its arithmetic is that of OpenCV's BackgroundSubtractorMOG2 without shadow detection, step
/// for step in single precision, so its pictures equal that class's byte for byte. It differs
/// in how the work is done: four or eight pixels at a time in SIMD lanes, the background image
/// in the same sweep as the learning, and both on every core OpenCV's parallel loops use.
class BackgroundModel {
  public:
    /// The settings that a history or variance threshold that is not positive stands for.
    static constexpr int DEFAULT_HISTORY = 500;
    static constexpr double DEFAULT_VAR_THRESHOLD = 16.0;

    /// `history`: the frames the learning rate settles on (1 / min(2 n, history) at frame n);
    /// `varThreshold`: the squared distance, in variances, under which a pixel is background;
    /// either, when not positive, takes its default (DEFAULT_HISTORY, DEFAULT_VAR_THRESHOLD)
    /// as OpenCV's model does;
    /// `lanes`: the kernel (both give the same results; OPENCV_CPU_DISABLE=AVX2 also keeps
    /// the widest at four).
    BackgroundModel(int history, double varThreshold, ModelLanes lanes = ModelLanes::Widest);

    /// Learns 8-bit frame (1 to 4 channels) and marks its foreground in `foreground` (8-bit,
    /// 255 foreground, 0 background). A frame of another size or type starts the model anew.
    /// With `background`, also makes the background image after this frame (see below).
    void apply(const cv::Mat& frame, cv::Mat& foreground, cv::Mat* background = nullptr);

    /// Learns `frame` as apply does, without marking its foreground.
    void learn(const cv::Mat& frame, cv::Mat* background = nullptr);

    /// The background image: per pixel, the weighted mean of the heaviest modes whose weights
    /// add up to more than the background ratio, of the frames' size and type. Empty before
    /// any frame.
    void getBackgroundImage(cv::Mat& background) const;

    /// Frames learnt since the model started (or started anew).
    long frames() const { return frames_; }

    /// Pixels learnt side by side: 4 or 8.
    int lanes() const { return kernel_->lanes; }

  private:
    void start(cv::Size size, int type);
    void sweep(const cv::Mat& frame, cv::Mat* foreground, cv::Mat* background);

    int history_;
    float varThreshold_;
    cv::Size size_;
    int type_ = -1;
    long frames_ = 0;
    // For each mode rank (heaviest first), row and field (weight, variance, mean channel by
    // channel), a run of stride_ floats (the width rounded up to whole groups of the widest
    // lanes, whichever kernel runs); and apart, how many modes each pixel uses.
    int stride_ = 0;
    std::vector<float, detail::WholeAllocator<float>> model_;
    std::vector<float, detail::WholeAllocator<float>> modesUsed_;
    const model_kernel::Kernel* kernel_;
};

}  // namespace app

#endif  // TIRN_VIDEO_BACKGROUND_MODEL_HPP
