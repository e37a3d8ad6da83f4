// The background model's inner loops, as the two units that build them offer them: four
// pixels side by side on every processor, eight where the processor has AVX2.

#ifndef TIRN_VIDEO_BACKGROUND_KERNEL_HPP
#define TIRN_VIDEO_BACKGROUND_KERNEL_HPP

#include <cstddef>

namespace app::model_kernel {

constexpr int MODES = 5;      // Gaussians per pixel at most
constexpr int MAX_LANES = 8;  // the model's rows are padded to whole groups of the widest lanes

// Fields of a mode: its weight, its variance, then its mean channel by channel.
constexpr int fieldCount(int channels) {
    return 2 + channels;
}

struct Rates {
    float alpha;         // learning rate of this frame
    float prune;         // minus the weight a mode loses to the prior each frame
    float varThreshold;  // background test, in variances
};

// The model's memory: for each mode rank (heaviest first), row and field, a run of `stride`
// floats over the row's pixels; and apart, the modes each pixel uses, a run per row.
struct Layout {
    float* model;
    float* modes;
    int rows;
    int stride;
};

// What one sweep over some of the frame's rows reads and writes. Plain data only: nothing
// that either unit could build its own copy of (see background_model_avx2.cpp).
struct Sweep {
    const unsigned char* frame;  // 8-bit, `channels` interleaved
    std::size_t frameStep;
    int cols;
    int channels;               // 1 to 4
    unsigned char* foreground;  // 255 foreground, 0 background; null: not marked
    std::size_t foregroundStep;
    unsigned char* background;  // the background image after the learning; null: not made
    std::size_t backgroundStep;
    Layout layout;
    Rates rates;
    float* colours;  // room for a row's colours, `stride` floats per channel, any content
};

// Learns rows [begin, end) of the frame.
using LearnRows = void (*)(const Sweep& sweep, int begin, int end);
// Makes rows [begin, end) of the background image from the model as it stands.
using BackgroundRows = void (*)(const Sweep& sweep, int begin, int end);

// One build of the inner loops.
struct Kernel {
    LearnRows learnRows;
    BackgroundRows backgroundRows;
    int lanes;  // pixels side by side
};

namespace four {
void learnRows(const Sweep& sweep, int begin, int end);
void backgroundRows(const Sweep& sweep, int begin, int end);
}  // namespace four

// Built only for x86-64 by a compiler that takes -mavx2; the build then defines
// TIRN_MODEL_AVX2.
namespace eight {
void learnRows(const Sweep& sweep, int begin, int end);
void backgroundRows(const Sweep& sweep, int begin, int end);
}  // namespace eight

}  // namespace app::model_kernel

#endif  // TIRN_VIDEO_BACKGROUND_KERNEL_HPP
