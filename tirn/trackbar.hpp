// The trackbar template and what its body needs from the kit. tirn.hpp includes it at its end,
// since a template's body must be visible where the template is used; include tirn.hpp.

#ifndef TIRN_TRACKBAR_HPP
#define TIRN_TRACKBAR_HPP

#include <limits>
#include <string>
#include <tirn/tirn.hpp>
#include <type_traits>

namespace tirn {
namespace internal {

/// One trackbar's settings, made afresh for every call.
struct TrackbarParams {
    long double min = 0;           ///< value at the left end of the range
    long double max = 25;          ///< value at the right end of the range
    long double step = 1;          ///< snapping step, and tick spacing, under SNAP_TO_STEP
    int segments = 0;              ///< labelled segments of the scale; below 1 counts as 1
    unsigned int options = 0;      ///< TRACKBAR_* options
    std::string format = "%.0Lf";  ///< printf format of one long double, for every text
    bool integerFormat = false;    ///< `format` takes one long long instead (from %d or %i)
};

/// The whole trackbar for a long double at (x, y) of the block: draws it, lets a held button
/// set the value from the cursor, reports (width, 45). Returns whether the value changed.
bool trackbar(tirn_block_t& block, int x, int y, int width, long double* value,
              const TrackbarParams& params);

// Declared with the layout in internal.hpp; repeated here for the template's body.
tirn_block_t& topBlock();
tirn_block_t& screenOn(cv::Mat& where);

/// The working value in the caller's type. An integer takes it truncated toward zero, and
/// stops at the ends of its range instead of overflowing.
template <typename T>
T fromLongDouble(long double value) {
    if constexpr (std::is_integral<T>::value) {
        const long double lowest = std::numeric_limits<T>::lowest();
        const long double highest = std::numeric_limits<T>::max();
        if (!(value > lowest)) return std::numeric_limits<T>::lowest();
        if (value >= highest) return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

/// Sets the trackbar's format from the caller's. Fatal (code 9) unless it holds exactly one
/// conversion of a long double (%Lf, %Le, %Lg, %La or their upper-case forms), or on an
/// `integer` trackbar of an int (%d, %i), with optional flags, width and precision of at most
/// 4 digits, and otherwise text and "%%": anything else would make snprintf read an argument
/// it was not given, or of another type. nullptr takes "%d" on an integer trackbar, else
/// "%.1Lf".
void setTrackbarFormat(TrackbarParams& params, const char* format, bool integer);

/// The trackbar on `block` at (x, y) for a caller's value of type T.
template <typename T>
bool trackbarOf(tirn_block_t& block, int x, int y, int width, T* value, T min, T max, int segments,
                const char* format, unsigned int options, T step) {
    // A bool would not truncate: 0.5 converts to true.
    static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value,
                  "a trackbar needs a number type other than bool");
    TrackbarParams params;
    setTrackbarFormat(params, format, std::is_integral<T>::value);
    params.segments = segments;
    params.options = options;
    params.min = min;
    params.max = max;
    params.step = step;

    // The change is the caller's: a cursor held still between two integers moves the
    // working value but not the caller's variable.
    const T before = *value;
    long double working = *value;
    trackbar(block, x, y, width, &working, params);
    *value = fromLongDouble<T>(working);
    return !(*value == before);  // a NaN on either side counts as a change
}

}  // namespace internal

template <typename T>
bool trackbar(int width, T* value, internal::Same<T> min, internal::Same<T> max, int segments,
              const char* format, unsigned int options, internal::Same<T> step) {
    tirn_block_t& block = internal::topBlock();
    return internal::trackbarOf(block, block.pen.x, block.pen.y, width, value, min, max, segments,
                                format, options, step);
}

template <typename T>
bool trackbar(cv::Mat& where, int x, int y, int width, T* value, internal::Same<T> min,
              internal::Same<T> max, int segments, const char* format, unsigned int options,
              internal::Same<T> step) {
    return internal::trackbarOf(internal::screenOn(where), x, y, width, value, min, max, segments,
                                format, options, step);
}

template <typename T>
bool trackbar(cv::Mat&& where, int x, int y, int width, T* value, internal::Same<T> min,
              internal::Same<T> max, int segments, const char* format, unsigned int options,
              internal::Same<T> step) {
    return trackbar(where, x, y, width, value, min, max, segments, format, options, step);
}

}  // namespace tirn

#endif  // TIRN_TRACKBAR_HPP
