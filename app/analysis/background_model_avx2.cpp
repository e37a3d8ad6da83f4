// The background model's inner loops, eight pixels side by side. This unit alone is built with
// AVX2 (and without FMA: every sum and product stays as written), and the model calls it only
// where cv::checkHardwareSupport finds AVX2.
//
// Code built here must not reach the rest of the program: an inline function that both this
// unit and another emit is kept once by the linker, maybe in this unit's AVX2 form, which a
// processor without AVX2 cannot run. So this unit includes nothing but OpenCV's universal
// intrinsics (in a namespace of their own for AVX2, as OpenCV's own dispatched units have them)
// and the kernel, whose functions all have internal linkage; the job comes in as plain data.

#if !defined(__AVX2__) || defined(__FMA__)
#error "background_model_avx2.cpp is built with -mavx2 and without -mfma"
#endif

// What OpenCV's headers decide from its own build for a unit of its AVX2 dispatch.
#define CV_CPU_DISPATCH_MODE AVX2
#define CV_SSE3 1
#define CV_SSSE3 1
#define CV_SSE4_1 1
#define CV_SSE4_2 1
#define CV_AVX 1
#define CV_AVX2 1
#include <immintrin.h>

#include <opencv2/core/hal/intrin.hpp>

#include "analysis/background_lanes.hpp"

static_assert(app::model_kernel::kLanes == 8, "AVX2 lanes hold eight floats");

namespace app::model_kernel::eight {

void learnRows(const Sweep& sweep, int begin, int end) {
    learnSweep(sweep, begin, end);
}

void backgroundRows(const Sweep& sweep, int begin, int end) {
    backgroundSweep(sweep, begin, end);
}

}  // namespace app::model_kernel::eight
