#include "analysis/background_model.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <opencv2/core/utility.hpp>

// The four-lane kernel, built for every processor with OpenCV's baseline intrinsics.
#include "analysis/background_lanes.hpp"

#if defined(__SANITIZE_THREAD__)
#define TIRN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TIRN_THREAD_SANITIZER 1
#endif
#endif
#ifdef TIRN_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace app {

namespace {

constexpr float kComplexityReduction = 0.05f;  // prior that prunes modes with little weight

constexpr model_kernel::Kernel kFourLanes{model_kernel::four::learnRows,
                                          model_kernel::four::backgroundRows, 4};
#ifdef TIRN_MODEL_AVX2
constexpr model_kernel::Kernel kEightLanes{model_kernel::eight::learnRows,
                                           model_kernel::eight::backgroundRows, 8};
#endif

// The eight-lane kernel where it was built and the processor has AVX2; four lanes otherwise.
const model_kernel::Kernel* kernelFor([[maybe_unused]] ModelLanes lanes) {
#ifdef TIRN_MODEL_AVX2
    if (lanes == ModelLanes::Widest && cv::checkHardwareSupport(CV_CPU_AVX2)) return &kEightLanes;
#endif
    return &kFourLanes;
}

// Happens-before edges the thread sanitizer cannot see for itself; nothing elsewhere.
#ifdef TIRN_THREAD_SANITIZER
inline void releaseTo(void* sync) {
    __tsan_release(sync);
}
inline void acquireFrom(void* sync) {
    __tsan_acquire(sync);
}
#else
inline void releaseTo(void*) {}
inline void acquireFrom(void*) {}
#endif

// The stripes of one parallel loop. OpenCV's pool hands them to its threads and waits for
// them with locking the thread sanitizer cannot see (the library is not built with it): the
// hand-off and the wait are told to it, so that it checks every access of the stripes
// against all the others.
template <typename Body>
class Stripes : public cv::ParallelLoopBody {
  public:
    explicit Stripes(const Body& body) : body_(body) {}

    void operator()(const cv::Range& rows) const override {
        acquireFrom(&handOff_);
        body_(rows);
        releaseTo(&done_);
    }

    // OpenCV's parallel loop over the rows of `size`, in stripes of about 64 K pixels.
    void run(cv::Size size) {
        releaseTo(&handOff_);
        cv::parallel_for_(cv::Range(0, size.height), *this,
                          static_cast<double>(size.area()) / (1 << 16));
        acquireFrom(&done_);
    }

  private:
    const Body& body_;
    mutable char handOff_ = 0, done_ = 0;
};

template <typename Body>
void parallelRows(cv::Size size, const Body& body) {
    Stripes<Body>(body).run(size);
}

}  // namespace

namespace detail {

void* allocateWhole(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t alignment = bytes < kHugePage ? 64 : kHugePage;
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded);
    if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // A hint: where the kernel keeps huge pages for those who ask, the model gets them.
    if (alignment == kHugePage) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

void freeWhole(void* memory) noexcept {
    std::free(memory);
}

}  // namespace detail

// As OpenCV's model does, a setting that is not positive takes its default.
BackgroundModel::BackgroundModel(int history, double varThreshold, ModelLanes lanes)
    : history_(history > 0 ? history : DEFAULT_HISTORY),
      varThreshold_(static_cast<float>(varThreshold > 0 ? varThreshold : DEFAULT_VAR_THRESHOLD)),
      kernel_(kernelFor(lanes)) {}

void BackgroundModel::start(cv::Size size, int type) {
    size_ = size;
    type_ = type;
    frames_ = 0;
    constexpr int padding = model_kernel::MAX_LANES;
    stride_ = (size.width + padding - 1) / padding * padding;
    const size_t runs = static_cast<size_t>(model_kernel::MODES) * size.height *
                        model_kernel::fieldCount(CV_MAT_CN(type));
    model_.assign(runs * stride_, 0.f);
    modesUsed_.assign(static_cast<size_t>(size.height) * stride_, 0.f);
}

void BackgroundModel::apply(const cv::Mat& frame, cv::Mat& foreground, cv::Mat* background) {
    foreground.create(frame.size(), CV_8UC1);
    sweep(frame, &foreground, background);
}

void BackgroundModel::learn(const cv::Mat& frame, cv::Mat* background) {
    sweep(frame, nullptr, background);
}

void BackgroundModel::sweep(const cv::Mat& frame, cv::Mat* foreground, cv::Mat* background) {
    CV_Assert(frame.depth() == CV_8U && frame.channels() >= 1 && frame.channels() <= 4);
    if (frames_ == 0 || frame.size() != size_ || frame.type() != type_) {
        start(frame.size(), frame.type());
    }
    if (background) background->create(frame.size(), frame.type());

    ++frames_;
    const double rate = 1. / std::min(2 * frames_, static_cast<long>(history_));
    model_kernel::Sweep job{};
    job.frame = frame.data;
    job.frameStep = frame.step;
    job.cols = frame.cols;
    job.channels = frame.channels();
    if (foreground) {
        job.foreground = foreground->data;
        job.foregroundStep = foreground->step;
    }
    if (background) {
        job.background = background->data;
        job.backgroundStep = background->step;
    }
    job.layout = {model_.data(), modesUsed_.data(), size_.height, stride_};
    job.rates = {static_cast<float>(rate),
                 static_cast<float>(-rate * static_cast<double>(kComplexityReduction)),
                 varThreshold_};
    const model_kernel::LearnRows learnRows = kernel_->learnRows;
    parallelRows(frame.size(), [&](const cv::Range& rows) {
        std::vector<float> colours(static_cast<size_t>(stride_) * job.channels);
        model_kernel::Sweep stripe = job;
        stripe.colours = colours.data();
        learnRows(stripe, rows.start, rows.end);
    });
}

void BackgroundModel::getBackgroundImage(cv::Mat& background) const {
    if (frames_ == 0) {
        background.release();
        return;
    }
    background.create(size_, type_);
    model_kernel::Sweep job{};
    job.cols = size_.width;
    job.channels = CV_MAT_CN(type_);
    job.background = background.data;
    job.backgroundStep = background.step;
    // Only read: the rows are shared with the learning, which writes them.
    job.layout = {const_cast<float*>(model_.data()), const_cast<float*>(modesUsed_.data()),
                  size_.height, stride_};
    const model_kernel::BackgroundRows backgroundRows = kernel_->backgroundRows;
    parallelRows(size_, [&](const cv::Range& rows) { backgroundRows(job, rows.start, rows.end); });
}

namespace model_kernel::four {

void learnRows(const Sweep& sweep, int begin, int end) {
    learnSweep(sweep, begin, end);
}

void backgroundRows(const Sweep& sweep, int begin, int end) {
    backgroundSweep(sweep, begin, end);
}

}  // namespace model_kernel::four

}  // namespace app
