#include "background_model.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <new>
#include <opencv2/core/hal/intrin.hpp>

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

constexpr int kModes = 5;                        // Gaussians per pixel at most
constexpr float kBackgroundRatio = 0.9f;         // weight the background modes add up to
constexpr float kVarThresholdGen = 3.0f * 3.0f;  // squared distance that fits a mode
constexpr float kVarInit = 15.0f;                // variance of a new mode
constexpr float kVarMin = 4.0f;
constexpr float kVarMax = 5 * kVarInit;
constexpr float kComplexityReduction = 0.05f;  // prior that prunes modes with little weight

using Lanes = cv::v_float32x4;  // four pixels side by side
constexpr int kLanes = Lanes::nlanes;

// Fields of a mode: its weight, its variance, then its mean channel by channel.
constexpr int fieldCount(int channels) {
    return 2 + channels;
}

struct Rates {
    float alpha;         // learning rate of this frame
    float prune;         // minus the weight a mode loses to the prior each frame
    float varThreshold;  // background test, in variances
};

// One row of the model: for each mode rank (heaviest first) and each field, a run of floats
// over the row's pixels, and the number of modes each pixel uses. The common pixel, with one
// mode, reads and writes the first rank's runs only.
template <int CN>
struct Row {
    float* field[kModes][fieldCount(CN)];
    float* modes;

    float* weight(int m) const { return field[m][0]; }
    float* variance(int m) const { return field[m][1]; }
    float* mean(int m, int c) const { return field[m][2 + c]; }
};

inline Lanes all(float value) {
    return cv::v_setall_f32(value);
}

// Where `lanes` is set, `value` goes to the memory at p; elsewhere it keeps what it holds.
inline void storeWhere(float* p, const Lanes& lanes, const Lanes& value) {
    cv::v_store(p, cv::v_select(lanes, value, cv::v_load(p)));
}

// Exchanges modes i and j of the four pixels at x where `lanes` is set.
template <int CN>
inline void swapWhere(const Row<CN>& row, int x, int i, int j, const Lanes& lanes) {
    for (int f = 0; f < fieldCount(CN); f++) {
        const Lanes a = cv::v_load(row.field[i][f] + x);
        const Lanes b = cv::v_load(row.field[j][f] + x);
        cv::v_store(row.field[i][f] + x, cv::v_select(lanes, b, a));
        cv::v_store(row.field[j][f] + x, cv::v_select(lanes, a, b));
    }
}

// The squared distance of the colours `data` from mode m of the four pixels at x, with the
// mode's means and the differences, channel by channel.
template <int CN>
inline Lanes distance2(const Row<CN>& row, int m, int x, const Lanes* data, Lanes* mean,
                       Lanes* diff) {
    Lanes dist2 = cv::v_setzero_f32();
    for (int c = 0; c < CN; c++) {
        mean[c] = cv::v_load(row.mean(m, c) + x);
        diff[c] = mean[c] - data[c];
        dist2 = dist2 + diff[c] * diff[c];
    }
    return dist2;
}

// A fitting mode's variance moved towards `dist2` by k, within its bounds.
inline Lanes learntVariance(const Lanes& var, const Lanes& dist2, const Lanes& k) {
    const Lanes varNew = var + k * (dist2 - var);
    return cv::v_min(cv::v_max(varNew, all(kVarMin)), all(kVarMax));
}

// 1 / total, or 0 where the total is too small to divide by.
inline Lanes reciprocal(const Lanes& total) {
    return cv::v_select(cv::v_abs(total) > all(FLT_EPSILON), all(1.f) / total, cv::v_setzero_f32());
}

// Learns the colours `data` (one run per channel) of the four pixels at x and returns where
// they are background. Each lane makes the very steps one pixel would make alone, in the same
// order and precision: the masks only choose which lanes keep their results.
template <int CN>
inline Lanes learnLanes(const Row<CN>& row, int x, const Lanes* data, const Rates& r) {
    const Lanes zero = cv::v_setzero_f32(), one = all(1.f);
    const Lanes alpha = all(r.alpha), alpha1 = all(1.f - r.alpha), prune = all(r.prune);

    Lanes modes = cv::v_load(row.modes + x);
    Lanes background = zero, fits = zero, totalWeight = zero;

    // The loop bound shrinks as modes are pruned, lane by lane: the reference does the same.
    for (int m = 0; m < kModes; m++) {
        const Lanes active = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(active)) break;
        Lanes weight = alpha1 * cv::v_load(row.weight(m) + x) + prune;
        Lanes swaps = zero;
        const Lanes check = active & ~fits;
        if (cv::v_check_any(check)) {
            const Lanes var = cv::v_load(row.variance(m) + x);
            Lanes mean[CN], diff[CN];
            const Lanes dist2 = distance2(row, m, x, data, mean, diff);
            background = background | (check & (totalWeight < all(kBackgroundRatio)) &
                                       (dist2 < all(r.varThreshold) * var));
            const Lanes fit = check & (dist2 < all(kVarThresholdGen) * var);
            if (cv::v_check_any(fit)) {
                fits = fits | fit;
                weight = cv::v_select(fit, weight + alpha, weight);
                const Lanes k = alpha / weight;
                for (int c = 0; c < CN; c++)
                    storeWhere(row.mean(m, c) + x, fit, mean[c] - k * diff[c]);
                storeWhere(row.variance(m) + x, fit, learntVariance(var, dist2, k));
                // Only this mode grew: it moves up past the lighter ones.
                Lanes moving = fit;
                for (int i = m; i > 0; i--) {
                    moving = moving & ~(weight < cv::v_load(row.weight(i - 1) + x));
                    if (!cv::v_check_any(moving)) break;
                    swaps = swaps + (moving & one);
                    swapWhere(row, x, i, i - 1, moving);
                }
            }
        }
        const Lanes pruned = active & (weight < zero - prune);
        weight = cv::v_select(pruned, zero, weight);
        modes = modes - (pruned & one);
        // The weight goes where the mode ended up.
        const Lanes target = all(static_cast<float>(m)) - swaps;
        for (int t = 0; t <= m; t++) {
            storeWhere(row.weight(t) + x, active & (target == all(static_cast<float>(t))), weight);
        }
        totalWeight = totalWeight + (active & weight);
    }

    const Lanes invWeight = reciprocal(totalWeight);
    for (int m = 0; m < kModes; m++) {
        const Lanes used = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(used)) break;
        storeWhere(row.weight(m) + x, used, cv::v_load(row.weight(m) + x) * invWeight);
    }

    // No mode fits: a new one, in place of the lightest when all are taken.
    const Lanes fresh = ~fits;
    if (r.alpha > 0.f && cv::v_check_any(fresh)) {
        const Lanes full = modes == all(static_cast<float>(kModes));
        modes = cv::v_select(fresh & ~full, modes + one, modes);
        const Lanes single = modes == one;
        const Lanes slot = modes - one;
        for (int t = 0; t < kModes; t++) {
            const Lanes here = fresh & (slot == all(static_cast<float>(t)));
            if (!cv::v_check_any(here)) continue;
            storeWhere(row.weight(t) + x, here, cv::v_select(single, one, alpha));
            for (int c = 0; c < CN; c++) storeWhere(row.mean(t, c) + x, here, data[c]);
            storeWhere(row.variance(t) + x, here, all(kVarInit));
        }
        for (int i = 0; i < kModes - 1; i++) {
            const Lanes older = fresh & (all(static_cast<float>(i)) < slot);
            if (!cv::v_check_any(older)) break;
            storeWhere(row.weight(i) + x, older, cv::v_load(row.weight(i) + x) * alpha1);
        }
        Lanes stopped = ~fresh;
        for (int i = kModes - 1; i > 0; i--) {
            const Lanes moving = ~stopped & (all(static_cast<float>(i)) < modes);
            if (!cv::v_check_any(moving)) continue;
            const Lanes stop = moving & (alpha < cv::v_load(row.weight(i - 1) + x));
            stopped = stopped | stop;
            swapWhere(row, x, i, i - 1, moving & ~stop);
        }
    }
    cv::v_store(row.modes + x, modes);
    return background;
}

// The common case, made short: each of the four pixels fits its heaviest mode. Returns false,
// having written nothing, in any other case. The steps and their order are those learnLanes
// makes for this case, so the results are the same to the bit.
template <int CN>
inline bool learnFittingLanes(const Row<CN>& row, int x, const Lanes* data, const Rates& r,
                              Lanes& background) {
    const Lanes zero = cv::v_setzero_f32(), one = all(1.f);
    Lanes modes = cv::v_load(row.modes + x);
    if (cv::v_check_any(modes < one)) return false;
    const Lanes var = cv::v_load(row.variance(0) + x);
    Lanes mean[CN], diff[CN];
    const Lanes dist2 = distance2(row, 0, x, data, mean, diff);
    if (!cv::v_check_all(dist2 < all(kVarThresholdGen) * var)) return false;
    const Lanes alpha = all(r.alpha), alpha1 = all(1.f - r.alpha), prune = all(r.prune);
    const Lanes weight = (alpha1 * cv::v_load(row.weight(0) + x) + prune) + alpha;
    if (cv::v_check_any(weight < zero - prune)) return false;

    background = dist2 < all(r.varThreshold) * var;
    const Lanes k = alpha / weight;
    for (int c = 0; c < CN; c++) cv::v_store(row.mean(0, c) + x, mean[c] - k * diff[c]);
    cv::v_store(row.variance(0) + x, learntVariance(var, dist2, k));
    Lanes totalWeight = zero + weight;

    // The lighter modes fit nothing: they only lose weight, and may be pruned.
    for (int m = 1; m < kModes; m++) {
        const Lanes active = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(active)) break;
        Lanes lighter = alpha1 * cv::v_load(row.weight(m) + x) + prune;
        const Lanes pruned = active & (lighter < zero - prune);
        lighter = cv::v_select(pruned, zero, lighter);
        modes = modes - (pruned & one);
        storeWhere(row.weight(m) + x, active, lighter);
        totalWeight = totalWeight + (active & lighter);
    }

    const Lanes invWeight = reciprocal(totalWeight);
    cv::v_store(row.weight(0) + x, weight * invWeight);
    for (int m = 1; m < kModes; m++) {
        const Lanes used = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(used)) break;
        storeWhere(row.weight(m) + x, used, cv::v_load(row.weight(m) + x) * invWeight);
    }
    cv::v_store(row.modes + x, modes);
    return true;
}

// The background colours of the four pixels at x: per pixel, the weighted mean of its
// heaviest modes up to the background ratio, rounded.
template <int CN>
inline void backgroundLanes(const Row<CN>& row, int x, int count, uchar* out) {
    const Lanes zero = cv::v_setzero_f32();
    const Lanes modes = cv::v_load(row.modes + x);
    Lanes value[CN];
    for (int c = 0; c < CN; c++) value[c] = zero;
    Lanes totalWeight = zero, done = zero;
    for (int m = 0; m < kModes; m++) {
        const Lanes active = (all(static_cast<float>(m)) < modes) & ~done;
        if (!cv::v_check_any(active)) break;
        const Lanes weight = cv::v_load(row.weight(m) + x);
        for (int c = 0; c < CN; c++) {
            value[c] =
                cv::v_select(active, value[c] + weight * cv::v_load(row.mean(m, c) + x), value[c]);
        }
        totalWeight = cv::v_select(active, totalWeight + weight, totalWeight);
        done = done | (active & (totalWeight > all(kBackgroundRatio)));
    }
    const Lanes invWeight = reciprocal(totalWeight);
    int rounded[CN][kLanes];
    for (int c = 0; c < CN; c++) cv::v_store(rounded[c], cv::v_round(value[c] * invWeight));
    for (int i = 0; i < count; i++) {
        for (int c = 0; c < CN; c++) out[i * CN + c] = cv::saturate_cast<uchar>(rounded[c][i]);
    }
}

// Where the model keeps its rows: `stride` floats per run, the row's width rounded up to
// whole lanes.
struct Layout {
    float* model;  // the runs, mode rank by mode rank, then row by row, then field by field
    float* modes;  // the modes each pixel uses, row by row
    int rows;
    int stride;

    template <int CN>
    Row<CN> row(int y) const {
        Row<CN> r;
        for (int m = 0; m < kModes; m++) {
            for (int f = 0; f < fieldCount(CN); f++) {
                r.field[m][f] =
                    model + ((static_cast<size_t>(m) * rows + y) * fieldCount(CN) + f) * stride;
            }
        }
        r.modes = modes + static_cast<size_t>(y) * stride;
        return r;
    }
};

// How many pixels of the lanes at x lie inside a row of `cols`.
inline int inside(int x, int cols) {
    return std::min(kLanes, cols - x);
}

// Converts a row of `cols` pixels to floats, a run of `stride` per channel: sixteen pixels at
// a time for grey and colour frames.
template <int CN>
void spreadChannels(const uchar* in, int cols, float* out, int stride) {
    int x = 0;
    if constexpr (CN == 1 || CN == 3) {
        constexpr int step = cv::v_uint8x16::nlanes;
        for (; x + step <= cols; x += step) {
            cv::v_uint8x16 channel[CN];
            if constexpr (CN == 1) {
                channel[0] = cv::v_load(in + x);
            } else {
                cv::v_load_deinterleave(in + x * CN, channel[0], channel[1], channel[2]);
            }
            for (int c = 0; c < CN; c++) {
                cv::v_uint16x8 half[2];
                cv::v_expand(channel[c], half[0], half[1]);
                for (int h = 0; h < 2; h++) {
                    cv::v_uint32x4 quarter[2];
                    cv::v_expand(half[h], quarter[0], quarter[1]);
                    for (int q = 0; q < 2; q++) {
                        cv::v_store(out + c * stride + x + h * 8 + q * 4,
                                    cv::v_cvt_f32(cv::v_reinterpret_as_s32(quarter[q])));
                    }
                }
            }
        }
    }
    for (; x < cols; x++) {
        for (int c = 0; c < CN; c++) out[c * stride + x] = in[x * CN + c];
    }
}

template <int CN>
void learnRows(const cv::Mat& frame, cv::Mat& foreground, cv::Mat* background, const Layout& layout,
               const Rates& rates, const cv::Range& rows) {
    const int stride = layout.stride;
    const int cols = frame.cols;
    // The row's colours as floats, a run per channel; lanes past the row's end learn zeros.
    std::vector<float> data(static_cast<size_t>(stride) * CN, 0.f);
    for (int y = rows.start; y < rows.end; y++) {
        spreadChannels<CN>(frame.ptr<uchar>(y), cols, data.data(), stride);
        const Row<CN> row = layout.row<CN>(y);
        uchar* mask = foreground.ptr<uchar>(y);
        uchar* out = background ? background->ptr<uchar>(y) : nullptr;
        for (int x = 0; x < stride; x += kLanes) {
            Lanes colour[CN];
            for (int c = 0; c < CN; c++) colour[c] = cv::v_load(&data[c * stride + x]);
            Lanes seen;
            if (!learnFittingLanes<CN>(row, x, colour, rates, seen)) {
                seen = learnLanes<CN>(row, x, colour, rates);
            }
            const int bits = cv::v_signmask(seen);
            const int count = inside(x, cols);
            for (int i = 0; i < count; i++) mask[x + i] = (bits >> i) & 1 ? 0 : 255;
            if (out) backgroundLanes<CN>(row, x, count, out + x * CN);
        }
    }
}

template <int CN>
void backgroundRows(cv::Mat& background, const Layout& layout, const cv::Range& rows) {
    const int cols = background.cols;
    const int stride = layout.stride;
    for (int y = rows.start; y < rows.end; y++) {
        const Row<CN> row = layout.row<CN>(y);
        uchar* out = background.ptr<uchar>(y);
        for (int x = 0; x < stride; x += kLanes) {
            backgroundLanes<CN>(row, x, inside(x, cols), out + x * CN);
        }
    }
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

BackgroundModel::BackgroundModel(int history, double varThreshold)
    : history_(history), varThreshold_(static_cast<float>(varThreshold)) {}

void BackgroundModel::start(cv::Size size, int type) {
    size_ = size;
    type_ = type;
    frames_ = 0;
    stride_ = (size.width + kLanes - 1) / kLanes * kLanes;
    const size_t runs = static_cast<size_t>(kModes) * size.height * fieldCount(CV_MAT_CN(type));
    model_.assign(runs * stride_, 0.f);
    modesUsed_.assign(static_cast<size_t>(size.height) * stride_, 0.f);
}

void BackgroundModel::apply(const cv::Mat& frame, cv::Mat& foreground, cv::Mat* background) {
    CV_Assert(frame.depth() == CV_8U && frame.channels() >= 1 && frame.channels() <= 4);
    if (frames_ == 0 || frame.size() != size_ || frame.type() != type_) {
        start(frame.size(), frame.type());
    }
    foreground.create(frame.size(), CV_8UC1);
    if (background) background->create(frame.size(), frame.type());

    ++frames_;
    const double rate = 1. / std::min(2 * frames_, static_cast<long>(history_));
    const Rates rates{static_cast<float>(rate),
                      static_cast<float>(-rate * static_cast<double>(kComplexityReduction)),
                      varThreshold_};
    const Layout layout{model_.data(), modesUsed_.data(), size_.height, stride_};
    parallelRows(frame.size(), [&](const cv::Range& rows) {
        switch (frame.channels()) {
            case 1:
                learnRows<1>(frame, foreground, background, layout, rates, rows);
                break;
            case 2:
                learnRows<2>(frame, foreground, background, layout, rates, rows);
                break;
            case 3:
                learnRows<3>(frame, foreground, background, layout, rates, rows);
                break;
            default:
                learnRows<4>(frame, foreground, background, layout, rates, rows);
        }
    });
}

void BackgroundModel::getBackgroundImage(cv::Mat& background) const {
    if (frames_ == 0) {
        background.release();
        return;
    }
    background.create(size_, type_);
    // Only read: the rows are shared with the learning, which writes them.
    const Layout layout{const_cast<float*>(model_.data()), const_cast<float*>(modesUsed_.data()),
                        size_.height, stride_};
    parallelRows(size_, [&](const cv::Range& rows) {
        switch (CV_MAT_CN(type_)) {
            case 1:
                backgroundRows<1>(background, layout, rows);
                break;
            case 2:
                backgroundRows<2>(background, layout, rows);
                break;
            case 3:
                backgroundRows<3>(background, layout, rows);
                break;
            default:
                backgroundRows<4>(background, layout, rows);
        }
    });
}

}  // namespace app
