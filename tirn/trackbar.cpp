// The trackbar: a horizontal slider over a range, its mapping between value and column, and
// its picture.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <tirn/internal.hpp>

namespace tirn {
namespace internal {

bool bitsetHas(unsigned int set, unsigned int bits) {
    return (set & bits) != 0;
}

void setTrackbarFormat(TrackbarParams& params, const char* format, bool integer) {
    if (format == nullptr) format = integer ? "%d" : "%.1Lf";
    static const char* const LONG_DOUBLE[] = {"Lf", "LF", "Le", "LE",   "Lg",
                                              "LG", "La", "LA", nullptr};
    static const char* const INTEGER[] = {"d", "i", nullptr};
    const std::string text(format);
    long at = findConversion(format, LONG_DOUBLE);
    params.integerFormat = false;
    if (at < 0 && integer) {
        at = findConversion(format, INTEGER);
        params.integerFormat = at >= 0;
    }
    if (at >= 0) {
        // A whole number is formatted from a long long: %d becomes %lld.
        params.format = params.integerFormat ? text.substr(0, at) + "ll" + text.substr(at) : text;
        return;
    }
    error(9, "Invalid trackbar format \"" + text +
                 "\". The format receives one long double: use exactly one %Lf, %Le, %Lg or %La "
                 "(or their upper-case forms)" +
                 (integer ? std::string(", or %d or %i on an integer trackbar,") : std::string()) +
                 " with optional flags, width and precision of at most 4 digits, and any other "
                 "text, %% for a percent sign.");
}

// A held button over the trackbar sets the value from the cursor in every frame, and a
// release over it from where the release happened; the picture stands at the value on
// entry, so it follows one frame behind:
//
//   frame  mouse during the frame        drawn at    caller's value after the call
//   1      press at cx over the bar      v0          value(cx)
//   2      still held, moved to cx'      value(cx)   value(cx')
//   3      released at cx''              value(cx')  value(cx'')
//   4      held, cursor below the bar    value(cx'') value(cx''), unchanged
//   5      press and release at cx       value(cx'') value(cx): a quick click counts
//
// With press ownership on, frames 1 to 5 act only when the press began on the bar.
bool trackbar(tirn_block_t& block, int x, int y, int width, long double* value,
              const TrackbarParams& params) {
    const tirn_context_t& context = *getContext();
    const cv::Point cursor = context.mouseState.cursor;
    const tirn_mouse_btn_t any = seenButton(context, context.mouseState.combined);
    const cv::Rect rect(x, y, width, TRACKBAR_HEIGHT);
    const long double entry = *value;
    // The cursor on the cover is the upper panel's.
    const bool covered = cursorCovered(context);
    const bool inside = !covered && inArea(rect, cursor);

    // The column the value is taken from: the cursor's while held over the bar, else that of
    // a release over it in this frame (the button was held there last).
    bool acts = false;
    int fromX = 0;
    if (any.held) {
        acts = inside;
        fromX = cursor.x;
    } else if (any.upThisFrame) {
        acts = !covered && inArea(rect, any.releasedAt);
        fromX = any.releasedAt.x;
    }

    // A trackbar 28 pixels wide or less has no range to drag over.
    if (acts && ownsPress(context, rect) && width > 2 * TRACKBAR_MARGIN) {
        double t = static_cast<double>((static_cast<long double>(fromX) - x - TRACKBAR_MARGIN) /
                                       (static_cast<long double>(width) - 2 * TRACKBAR_MARGIN));
        if (t > 1) {
            t = 1;
        } else if (t < 0) {
            t = 0;
        }
        *value = params.min + t * (params.max - params.min);

        // The count is rounded in a double, ties to even, so that counts beyond an int's
        // range snap too. A step of 0 or one that is not finite does not snap, nor does a
        // count too large even for a double.
        if (bitsetHas(params.options, TRACKBAR_SNAP_TO_STEP) && params.step != 0 &&
            std::isfinite(params.step)) {
            const long double q = (*value - params.min) / params.step;
            if (std::fabs(q) <= DBL_MAX) {
                const double n = std::nearbyint(static_cast<double>(q));
                *value = params.min + params.step * n;
            }
        }
    }

    render::trackbar(block, inside ? MOUSE_HOVERING : MOUSE_OUTSIDE, rect,
                     static_cast<double>(entry), params);
    updateLayoutFlow(block, cv::Size(width, TRACKBAR_HEIGHT));
    return !(*value == entry);  // a NaN on either side counts as a change
}

}  // namespace internal

namespace render {

using internal::bitsetHas;
using internal::TRACKBAR_MARGIN;
using internal::TrackbarParams;

static const unsigned int MARK_COLOR = 0x515151;

// The row the bar's top edge and the ticks stand on.
static int middle(const cv::Rect& inner) {
    return internal::addClamped(inner.y, inner.height / 2);
}

// The column of `value`: its fraction of the range, limited to [0, 1], across the inner
// width. A range of zero and a fraction that is not a number (a NaN anywhere) count as 0.
static int column(const cv::Rect& rect, const TrackbarParams& params, long double value) {
    const long double range = params.max - params.min;
    long double t = range != 0 ? (value - params.min) / range : 0;
    if (t > 1) {
        t = 1;
    } else if (!(t >= 0)) {
        t = 0;
    }
    const double fraction = static_cast<double>(t);
    return internal::toIntClamped(static_cast<long double>(rect.x) + TRACKBAR_MARGIN +
                                  fraction *
                                      (static_cast<long double>(rect.width) - 2 * TRACKBAR_MARGIN));
}

// The index of the first of a run of marks, `share` of the range apart, that can show on the
// target, each mark reaching `reach` columns either side of its own; `last` at most. A trackbar
// far wider than its image starts its run there instead of summing its way through millions
// of marks left of the image; one wholly on it starts at 0.
static int firstShown(const cv::Rect& inner, long double share, int reach, int last) {
    const long double hidden = -static_cast<long double>(reach) - inner.x;
    if (hidden <= 0) return 0;
    // Less one, against rounding: mark i stands about i x share x width right of the start.
    const long double index = hidden / (share * inner.width) - 1;
    if (!(index > 0)) return 0;
    return index >= last ? last : static_cast<int>(index);
}

// The widest text a mark can carry reaches this far from its column: the whole text buffer of
// the widest character at the scale of the scale's texts.
// Measured again after setFont(); a TrueType font's character of several bytes is no wider
// than its height.
static int labelReach() {
    static int measuredFor = -1;
    static int reach = 0;
    if (measuredFor != internal::fontGeneration()) {
        int widest = internal::fontSet() ? internal::fontHeight(0.3) : 0;
        for (char c = ' '; c <= '~'; c++) {
            widest = std::max(widest, internal::textSize(std::string(1, c), 0.3).width);
        }
        reach = widest * (internal::BUFFER_SIZE - 1) / 2 + 1;
        measuredFor = internal::fontGeneration();
    }
    return reach;
}

static void verticalLine(tirn_block_t& block, int x, int top, int bottom, unsigned int color) {
    cv::line(block.target, cv::Point(x, bottom), cv::Point(x, top), internal::hexToScalar(color), 1,
             cv::LINE_8);
}

// Formats one number into gBuffer; snprintf cuts a longer text and ends it with a NUL. An
// integer conversion shows the number truncated toward zero, as an integer value takes it.
static void formatValue(const TrackbarParams& params, long double value) {
    if (params.integerFormat) {
        const long double lowest = static_cast<long double>(LLONG_MIN);
        const long long whole = !(value > lowest)  ? LLONG_MIN
                                : value >= -lowest ? LLONG_MAX
                                                   : static_cast<long long>(value);
        std::snprintf(internal::gBuffer, sizeof(internal::gBuffer), params.format.c_str(), whole);
        return;
    }
    std::snprintf(internal::gBuffer, sizeof(internal::gBuffer), params.format.c_str(), value);
}

void trackbar(tirn_block_t& block, int state, const cv::Rect& rect, double value,
              const TrackbarParams& params) {
    if (rect.width <= 2 * TRACKBAR_MARGIN) return;  // no range to draw
    const cv::Rect inner(internal::addClamped(rect.x, TRACKBAR_MARGIN), rect.y,
                         rect.width - 2 * TRACKBAR_MARGIN, rect.height);
    trackbarPath(block, state, rect, value, params, inner);
    if (!bitsetHas(params.options, TRACKBAR_NO_SCALE)) {
        if (!bitsetHas(params.options, TRACKBAR_NO_STEPS)) {
            trackbarSteps(block, state, rect, value, params, inner);
        }
        trackbarSegments(block, state, rect, value, params, inner);
    }
    trackbarHandle(block, state, rect, value, params, inner);  // last, over everything
}

void trackbarPath(tirn_block_t& block, int state, const cv::Rect&, double, const TrackbarParams&,
                  const cv::Rect& inner) {
    const int m = middle(inner);
    cv::Rect bar(inner.x, m, inner.width, 7);
    render::rect(block, bar, state == MOUSE_HOVERING ? 0x4E4E4E : 0x3E3E3E, 0x292929);
    using internal::addClamped;
    const int groove = addClamped(m, 5);
    cv::line(block.target, cv::Point(addClamped(bar.x, 1), groove),
             cv::Point(addClamped(addClamped(bar.x, bar.width), -2), groove),
             internal::hexToScalar(0x0E0E0E), 1, cv::LINE_8);
}

void trackbarSteps(tirn_block_t& block, int, const cv::Rect& rect, double,
                   const TrackbarParams& params, const cv::Rect& inner) {
    const long double increment = bitsetHas(params.options, TRACKBAR_SNAP_TO_STEP)
                                      ? params.step
                                      : (params.max - params.min) / 20;
    // A reversed or NaN range, and an increment that would not move forward, space no ticks.
    if (!(params.min <= params.max) || !(increment > 0)) return;
    const int m = middle(inner);
    const int top = internal::addClamped(m, -3);
    const int columns = block.target.cols;  // ticks elsewhere are clipped away

    // Ticks at most one column apart mark every column of the range: the same picture as the
    // sum below, which could otherwise run for millions of ticks or stop growing.
    if ((params.max - params.min) / increment >= inner.width) {
        const int last = std::min(column(rect, params, params.max), columns - 1);
        for (int px = std::max(column(rect, params, params.min), 0); px <= last; px++) {
            verticalLine(block, px, top, m, MARK_COLOR);
        }
        return;
    }
    // Fewer ticks than columns here. The ticks go right with the sum, so the first past the
    // target's last column ends the run, and so does a sum that stops growing (the increment
    // lost below min's precision), which would mark its column again and again.
    const int first = firstShown(inner, increment / (params.max - params.min), 0, inner.width);
    long double v = first > 0 ? params.min + first * increment : params.min;
    for (int i = first; i <= inner.width && v <= params.max; i++) {
        const int px = column(rect, params, v);
        if (px >= columns) break;
        verticalLine(block, px, top, m, MARK_COLOR);
        if (!(v + increment > v)) break;
        v += increment;
    }
}

void trackbarSegments(tirn_block_t& block, int, const cv::Rect& rect, double,
                      const TrackbarParams& params, const cv::Rect& inner) {
    // No more segments than columns: their marks would only stack up.
    int n = params.segments > 0 ? params.segments : 1;
    if (n > inner.width) n = inner.width > 0 ? inner.width : 1;
    const long double length = (params.max - params.min) / n;

    trackbarSegmentLabel(block, rect, params, params.min, inner,
                         !bitsetHas(params.options, TRACKBAR_NO_MIN_MAX_LABELS));
    // A length that is not positive (max <= min, or a NaN) would never reach max. The sum
    // lands on min and, when exact, on max, so the ends are marked twice.
    // Only marks that can show on the target are drawn, and a sum that stops growing ends
    // the run, as with the ticks.
    if (length > 0) {
        const bool labels = !bitsetHas(params.options, TRACKBAR_NO_SEGMENT_LABELS);
        const int reach = labels ? labelReach() : 0;
        const int first = firstShown(inner, 1.0L / n, reach, n);
        long double v = first > 0 ? params.min + first * length : params.min;
        for (int i = first; i <= n && v <= params.max; i++) {
            if (static_cast<long long>(column(rect, params, v)) - reach >= block.target.cols) break;
            trackbarSegmentLabel(block, rect, params, v, inner, labels);
            if (!(v + length > v)) break;
            v += length;
        }
    }
    trackbarSegmentLabel(block, rect, params, params.max, inner,
                         !bitsetHas(params.options, TRACKBAR_NO_MIN_MAX_LABELS));
}

void trackbarSegmentLabel(tirn_block_t& block, const cv::Rect& rect, const TrackbarParams& params,
                          long double value, const cv::Rect& inner, bool showLabel) {
    const int m = middle(inner);
    const int px = column(rect, params, value);
    verticalLine(block, px, internal::addClamped(m, -8), m, MARK_COLOR);
    if (showLabel) {
        formatValue(params, value);
        putTextCentered(block, cv::Point(px, internal::addClamped(m, -11)), internal::gBuffer);
    }
}

void trackbarHandle(tirn_block_t& block, int state, const cv::Rect& rect, double value,
                    const TrackbarParams& params, const cv::Rect& inner) {
    const int m = middle(inner);
    const int px = column(rect, params, value);
    using internal::addClamped;
    cv::Rect handle(addClamped(px, -3), addClamped(m, -4), 6, 15);
    render::rect(block, handle, 0x212121, 0x212121);
    cv::Rect face(addClamped(px, -2), addClamped(m, -3), 4, 13);
    render::rect(block, face, MARK_COLOR, state == MOUSE_HOVERING ? 0x525252 : 0x424242);
    if (!bitsetHas(params.options, TRACKBAR_NO_VALUE_LABEL)) {
        formatValue(params, value);
        putTextCentered(block, cv::Point(px, addClamped(m, 22)), internal::gBuffer);
    }
}

}  // namespace render
}  // namespace tirn
