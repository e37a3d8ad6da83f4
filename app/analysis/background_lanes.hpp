// The background model's inner loops, written once over lanes of pixels side by side: the
// unit that includes this file builds them for the widest lanes its compiler flags allow
// (cv::v_float32), and offers them as its own model_kernel functions. Everything here has
// internal linkage, so that no code built for one processor is shared with the other unit.
//
// Included only by background_model.cpp and by background_model_avx2.cpp, which tells
// OpenCV's headers about AVX2 before it includes them.

#ifndef TIRN_VIDEO_BACKGROUND_LANES_HPP
#define TIRN_VIDEO_BACKGROUND_LANES_HPP

#include <cfloat>
#include <opencv2/core/hal/intrin.hpp>

#include "analysis/background_kernel.hpp"

namespace app::model_kernel {
namespace {

constexpr float kBackgroundRatio = 0.9f;         // weight the background modes add up to
constexpr float kVarThresholdGen = 3.0f * 3.0f;  // squared distance that fits a mode
constexpr float kVarInit = 15.0f;                // variance of a new mode
constexpr float kVarMin = 4.0f;
constexpr float kVarMax = 5 * kVarInit;

// Pixels side by side: the widest lanes the including unit is built for.
using Lanes = cv::v_float32;
constexpr int kLanes = Lanes::nlanes;
static_assert(MAX_LANES % kLanes == 0, "rows are padded to whole groups of lanes");

// One row of the model: for each mode rank (heaviest first) and each field, a run of floats
// over the row's pixels, and the number of modes each pixel uses. The common pixel, with one
// mode, reads and writes the first rank's runs only.
template <int CN>
struct Row {
    float* field[MODES][fieldCount(CN)];
    float* modes;

    float* weight(int m) const { return field[m][0]; }
    float* variance(int m) const { return field[m][1]; }
    float* mean(int m, int c) const { return field[m][2 + c]; }
};

inline Lanes all(float value) {
    return cv::vx_setall_f32(value);
}

// Where `lanes` is set, `value` goes to the memory at p; elsewhere it keeps what it holds.
inline void storeWhere(float* p, const Lanes& lanes, const Lanes& value) {
    cv::v_store(p, cv::v_select(lanes, value, cv::vx_load(p)));
}

// Exchanges modes i and j of the pixels at x where `lanes` is set.
template <int CN>
inline void swapWhere(const Row<CN>& row, int x, int i, int j, const Lanes& lanes) {
    for (int f = 0; f < fieldCount(CN); f++) {
        const Lanes a = cv::vx_load(row.field[i][f] + x);
        const Lanes b = cv::vx_load(row.field[j][f] + x);
        cv::v_store(row.field[i][f] + x, cv::v_select(lanes, b, a));
        cv::v_store(row.field[j][f] + x, cv::v_select(lanes, a, b));
    }
}

// The squared distance of the colours `data` from mode m of the pixels at x, with the
// mode's means and the differences, channel by channel.
template <int CN>
inline Lanes distance2(const Row<CN>& row, int m, int x, const Lanes* data, Lanes* mean,
                       Lanes* diff) {
    Lanes dist2 = cv::vx_setzero_f32();
    for (int c = 0; c < CN; c++) {
        mean[c] = cv::vx_load(row.mean(m, c) + x);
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
    return cv::v_select(cv::v_abs(total) > all(FLT_EPSILON), all(1.f) / total,
                        cv::vx_setzero_f32());
}

// Learns the colours `data` (one run per channel) of the pixels at x and returns where
// they are background. Each lane makes the very steps one pixel would make alone, in the same
// order and precision: the masks only choose which lanes keep their results.
template <int CN>
inline Lanes learnLanes(const Row<CN>& row, int x, const Lanes* data, const Rates& r) {
    const Lanes zero = cv::vx_setzero_f32(), one = all(1.f);
    const Lanes alpha = all(r.alpha), alpha1 = all(1.f - r.alpha), prune = all(r.prune);

    Lanes modes = cv::vx_load(row.modes + x);
    Lanes background = zero, fits = zero, totalWeight = zero;

    // The loop bound shrinks as modes are pruned, lane by lane: the reference does the same.
    for (int m = 0; m < MODES; m++) {
        const Lanes active = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(active)) break;
        Lanes weight = alpha1 * cv::vx_load(row.weight(m) + x) + prune;
        Lanes swaps = zero;
        const Lanes check = active & ~fits;
        if (cv::v_check_any(check)) {
            const Lanes var = cv::vx_load(row.variance(m) + x);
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
                    moving = moving & ~(weight < cv::vx_load(row.weight(i - 1) + x));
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
    for (int m = 0; m < MODES; m++) {
        const Lanes used = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(used)) break;
        storeWhere(row.weight(m) + x, used, cv::vx_load(row.weight(m) + x) * invWeight);
    }

    // No mode fits: a new one, in place of the lightest when all are taken.
    const Lanes fresh = ~fits;
    if (r.alpha > 0.f && cv::v_check_any(fresh)) {
        const Lanes full = modes == all(static_cast<float>(MODES));
        modes = cv::v_select(fresh & ~full, modes + one, modes);
        const Lanes single = modes == one;
        const Lanes slot = modes - one;
        for (int t = 0; t < MODES; t++) {
            const Lanes here = fresh & (slot == all(static_cast<float>(t)));
            if (!cv::v_check_any(here)) continue;
            storeWhere(row.weight(t) + x, here, cv::v_select(single, one, alpha));
            for (int c = 0; c < CN; c++) storeWhere(row.mean(t, c) + x, here, data[c]);
            storeWhere(row.variance(t) + x, here, all(kVarInit));
        }
        for (int i = 0; i < MODES - 1; i++) {
            const Lanes older = fresh & (all(static_cast<float>(i)) < slot);
            if (!cv::v_check_any(older)) break;
            storeWhere(row.weight(i) + x, older, cv::vx_load(row.weight(i) + x) * alpha1);
        }
        Lanes stopped = ~fresh;
        for (int i = MODES - 1; i > 0; i--) {
            const Lanes moving = ~stopped & (all(static_cast<float>(i)) < modes);
            if (!cv::v_check_any(moving)) continue;
            const Lanes stop = moving & (alpha < cv::vx_load(row.weight(i - 1) + x));
            stopped = stopped | stop;
            swapWhere(row, x, i, i - 1, moving & ~stop);
        }
    }
    cv::v_store(row.modes + x, modes);
    return background;
}

// The common case, made short: each of the pixels fits its heaviest mode. Returns false,
// having written nothing, in any other case. The steps and their order are those learnLanes
// makes for this case, so the results are the same to the bit.
template <int CN>
inline bool learnFittingLanes(const Row<CN>& row, int x, const Lanes* data, const Rates& r,
                              Lanes& background) {
    const Lanes zero = cv::vx_setzero_f32(), one = all(1.f);
    Lanes modes = cv::vx_load(row.modes + x);
    if (cv::v_check_any(modes < one)) return false;
    const Lanes var = cv::vx_load(row.variance(0) + x);
    Lanes mean[CN], diff[CN];
    const Lanes dist2 = distance2(row, 0, x, data, mean, diff);
    if (!cv::v_check_all(dist2 < all(kVarThresholdGen) * var)) return false;
    const Lanes alpha = all(r.alpha), alpha1 = all(1.f - r.alpha), prune = all(r.prune);
    const Lanes weight = (alpha1 * cv::vx_load(row.weight(0) + x) + prune) + alpha;
    if (cv::v_check_any(weight < zero - prune)) return false;

    background = dist2 < all(r.varThreshold) * var;
    const Lanes k = alpha / weight;
    for (int c = 0; c < CN; c++) cv::v_store(row.mean(0, c) + x, mean[c] - k * diff[c]);
    cv::v_store(row.variance(0) + x, learntVariance(var, dist2, k));
    Lanes totalWeight = zero + weight;

    // The lighter modes fit nothing: they only lose weight, and may be pruned.
    for (int m = 1; m < MODES; m++) {
        const Lanes active = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(active)) break;
        Lanes lighter = alpha1 * cv::vx_load(row.weight(m) + x) + prune;
        const Lanes pruned = active & (lighter < zero - prune);
        lighter = cv::v_select(pruned, zero, lighter);
        modes = modes - (pruned & one);
        storeWhere(row.weight(m) + x, active, lighter);
        totalWeight = totalWeight + (active & lighter);
    }

    const Lanes invWeight = reciprocal(totalWeight);
    cv::v_store(row.weight(0) + x, weight * invWeight);
    for (int m = 1; m < MODES; m++) {
        const Lanes used = all(static_cast<float>(m)) < modes;
        if (!cv::v_check_any(used)) break;
        storeWhere(row.weight(m) + x, used, cv::vx_load(row.weight(m) + x) * invWeight);
    }
    cv::v_store(row.modes + x, modes);
    return true;
}

inline unsigned char toByte(int value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The background colours of the pixels at x: per pixel, the weighted mean of its
// heaviest modes up to the background ratio, rounded.
template <int CN>
inline void backgroundLanes(const Row<CN>& row, int x, int count, unsigned char* out) {
    const Lanes zero = cv::vx_setzero_f32();
    const Lanes modes = cv::vx_load(row.modes + x);
    Lanes value[CN];
    for (int c = 0; c < CN; c++) value[c] = zero;
    Lanes totalWeight = zero, done = zero;
    for (int m = 0; m < MODES; m++) {
        const Lanes active = (all(static_cast<float>(m)) < modes) & ~done;
        if (!cv::v_check_any(active)) break;
        const Lanes weight = cv::vx_load(row.weight(m) + x);
        for (int c = 0; c < CN; c++) {
            value[c] =
                cv::v_select(active, value[c] + weight * cv::vx_load(row.mean(m, c) + x), value[c]);
        }
        totalWeight = cv::v_select(active, totalWeight + weight, totalWeight);
        done = done | (active & (totalWeight > all(kBackgroundRatio)));
    }
    const Lanes invWeight = reciprocal(totalWeight);
    int rounded[CN][kLanes];
    for (int c = 0; c < CN; c++) cv::v_store(rounded[c], cv::v_round(value[c] * invWeight));
    for (int i = 0; i < count; i++) {
        for (int c = 0; c < CN; c++) out[i * CN + c] = toByte(rounded[c][i]);
    }
}

template <int CN>
Row<CN> rowOf(const Layout& layout, int y) {
    Row<CN> r;
    for (int m = 0; m < MODES; m++) {
        for (int f = 0; f < fieldCount(CN); f++) {
            r.field[m][f] =
                layout.model +
                ((static_cast<size_t>(m) * layout.rows + y) * fieldCount(CN) + f) * layout.stride;
        }
    }
    r.modes = layout.modes + static_cast<size_t>(y) * layout.stride;
    return r;
}

// How many pixels of the lanes at x lie inside a row of `cols`.
inline int inside(int x, int cols) {
    return cols - x < kLanes ? cols - x : kLanes;
}

// Converts a row of `cols` pixels to floats, a run of `stride` per channel: a whole vector of
// bytes at a time for grey and colour frames.
template <int CN>
void spreadChannels(const unsigned char* in, int cols, float* out, int stride) {
    int x = 0;
    if constexpr (CN == 1 || CN == 3) {
        constexpr int step = cv::v_uint8::nlanes;
        constexpr int quarter = step / 4;
        for (; x + step <= cols; x += step) {
            cv::v_uint8 channel[CN];
            if constexpr (CN == 1) {
                channel[0] = cv::vx_load(in + x);
            } else {
                cv::v_load_deinterleave(in + x * CN, channel[0], channel[1], channel[2]);
            }
            for (int c = 0; c < CN; c++) {
                cv::v_uint16 half[2];
                cv::v_expand(channel[c], half[0], half[1]);
                for (int h = 0; h < 2; h++) {
                    cv::v_uint32 word[2];
                    cv::v_expand(half[h], word[0], word[1]);
                    for (int q = 0; q < 2; q++) {
                        cv::v_store(out + c * stride + x + (2 * h + q) * quarter,
                                    cv::v_cvt_f32(cv::v_reinterpret_as_s32(word[q])));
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
void learnRowsOf(const Sweep& sweep, int begin, int end) {
    const int stride = sweep.layout.stride;
    const int cols = sweep.cols;
    // The row's colours as floats, a run per channel; lanes past the row's end learn zeros.
    float* data = sweep.colours;
    for (int c = 0; c < CN; c++) {
        for (int x = cols; x < stride; x++) data[c * stride + x] = 0.f;
    }
    for (int y = begin; y < end; y++) {
        spreadChannels<CN>(sweep.frame + y * sweep.frameStep, cols, data, stride);
        const Row<CN> row = rowOf<CN>(sweep.layout, y);
        unsigned char* mask =
            sweep.foreground ? sweep.foreground + y * sweep.foregroundStep : nullptr;
        unsigned char* out =
            sweep.background ? sweep.background + y * sweep.backgroundStep : nullptr;
        for (int x = 0; x < stride; x += kLanes) {
            Lanes colour[CN];
            for (int c = 0; c < CN; c++) colour[c] = cv::vx_load(&data[c * stride + x]);
            Lanes seen;
            if (!learnFittingLanes<CN>(row, x, colour, sweep.rates, seen)) {
                seen = learnLanes<CN>(row, x, colour, sweep.rates);
            }
            const int count = inside(x, cols);
            if (mask) {
                const int bits = cv::v_signmask(seen);
                for (int i = 0; i < count; i++) mask[x + i] = (bits >> i) & 1 ? 0 : 255;
            }
            if (out) backgroundLanes<CN>(row, x, count, out + x * CN);
        }
    }
}

template <int CN>
void backgroundRowsOf(const Sweep& sweep, int begin, int end) {
    for (int y = begin; y < end; y++) {
        const Row<CN> row = rowOf<CN>(sweep.layout, y);
        unsigned char* out = sweep.background + y * sweep.backgroundStep;
        for (int x = 0; x < sweep.layout.stride; x += kLanes) {
            backgroundLanes<CN>(row, x, inside(x, sweep.cols), out + x * CN);
        }
    }
}

// The rows of a frame of 1 to 4 channels.
void learnSweep(const Sweep& sweep, int begin, int end) {
    constexpr LearnRows byChannels[] = {learnRowsOf<1>, learnRowsOf<2>, learnRowsOf<3>,
                                        learnRowsOf<4>};
    byChannels[sweep.channels - 1](sweep, begin, end);
}

void backgroundSweep(const Sweep& sweep, int begin, int end) {
    constexpr BackgroundRows byChannels[] = {backgroundRowsOf<1>, backgroundRowsOf<2>,
                                             backgroundRowsOf<3>, backgroundRowsOf<4>};
    byChannels[sweep.channels - 1](sweep, begin, end);
}

}  // namespace
}  // namespace app::model_kernel

#endif  // TIRN_VIDEO_BACKGROUND_LANES_HPP
