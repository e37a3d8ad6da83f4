/*
 * Stands between callers and five OpenCV drawing functions. A wrapper packs its arguments into a
 * DrawCall, hands it to recordCall and then forwards to the real function, so the picture comes
 * out the same whether or not a recording is on. record() points the shared gRecording at its
 * trace while the given code runs, and that pointer alone decides whether calls are kept. replay()
 * switches on the kind of each kept call and goes straight to the real functions, so replaying
 * adds nothing to a trace.
 */
#include "draw_trace.hpp"

#include <opencv2/imgproc.hpp>

// The real OpenCV functions and their wrappers, by the symbol names the linker's --wrap gives
// them: __real_X is OpenCV's X, and calls to X from the rest of the program land in __wrap_X.
#define SYMBOL_RECTANGLE \
    "_ZN2cv9rectangleERKNS_17_InputOutputArrayENS_5Rect_IiEERKNS_7Scalar_IdEEiii"
// Mangled names spell out the parameter types, so each overload of cv::rectangle is a separate
// symbol with a wrapper of its own.
#define SYMBOL_RECTANGLE_POINTS \
    "_ZN2cv9rectangleERKNS_17_InputOutputArrayENS_6Point_IiEES4_RKNS_7Scalar_IdEEiii"
#define SYMBOL_LINE "_ZN2cv4lineERKNS_17_InputOutputArrayENS_6Point_IiEES4_RKNS_7Scalar_IdEEiii"
// The name includes libstdc++'s __cxx11 string type, so it matches only a build that uses that
// string ABI.
#define SYMBOL_PUT_TEXT                                                                       \
    "_ZN2cv7putTextERKNS_17_InputOutputArrayERKNSt7__cxx1112basic_stringIcSt11char_traitsIcE" \
    "SaIcEEENS_6Point_IiEEidNS_7Scalar_IdEEiib"
#define SYMBOL_ADD_WEIGHTED "_ZN2cv11addWeightedERKNS_11_InputArrayEdS2_ddRKNS_12_OutputArrayEi"

// The asm label replaces the mangled name, so the linker no longer checks the parameters. Each
// declaration must repeat OpenCV's signature exactly.
void realRectangle(cv::InputOutputArray image, cv::Rect rect, const cv::Scalar& color,
                   int thickness, int lineType, int shift) __asm__("__real_" SYMBOL_RECTANGLE);
void realRectanglePoints(cv::InputOutputArray image, cv::Point from, cv::Point to,
                         const cv::Scalar& color, int thickness, int lineType,
                         int shift) __asm__("__real_" SYMBOL_RECTANGLE_POINTS);
void realLine(cv::InputOutputArray image, cv::Point from, cv::Point to, const cv::Scalar& color,
              int thickness, int lineType, int shift) __asm__("__real_" SYMBOL_LINE);
// Here the colour is passed by value, unlike the reference in the outline calls, as the mangled
// name also says.
void realPutText(cv::InputOutputArray image, const cv::String& text, cv::Point origin, int fontFace,
                 double fontScale, cv::Scalar color, int thickness, int lineType,
                 bool bottomLeftOrigin) __asm__("__real_" SYMBOL_PUT_TEXT);
void realAddWeighted(cv::InputArray first, double alpha, cv::InputArray second, double beta,
                     double gamma, cv::OutputArray result,
                     int depth) __asm__("__real_" SYMBOL_ADD_WEIGHTED);

namespace bench {

namespace {

// Null outside record(). It is a plain pointer without a lock, so the recorded code is expected to
// draw from one thread.
DrawTrace* gRecording = nullptr;

}  // namespace

// A free function, so the wrappers outside the namespace can reach it; as a friend of DrawTrace it
// may append to calls_.
void recordCall(const DrawCall& call) {
    if (gRecording != nullptr) gRecording->calls_.push_back(call);
}

DrawTrace DrawTrace::record(const std::function<void()>& code) {
    DrawTrace trace;
    // Recordings do not nest: an inner one would leave the pointer null, and the outer one would
    // receive no further calls.
    gRecording = &trace;
    code();
    // Cleared before returning, since the pointer refers to a local trace.
    gRecording = nullptr;
    return trace;
}

void DrawTrace::replay(cv::Mat& image) const {
    for (const DrawCall& c : calls_) {
        switch (c.kind) {
            case DrawCall::RECTANGLE:
                realRectangle(image, c.rect, c.color, c.thickness, c.lineType, c.shift);
                break;
            case DrawCall::RECTANGLE_POINTS:
                realRectanglePoints(image, c.from, c.to, c.color, c.thickness, c.lineType, c.shift);
                break;
            case DrawCall::LINE:
                realLine(image, c.from, c.to, c.color, c.thickness, c.lineType, c.shift);
                break;
            case DrawCall::TEXT:
                realPutText(image, c.text, c.from, c.fontFace, c.fontScale, c.color, c.thickness,
                            c.lineType, c.bottomLeftOrigin);
                break;
            case DrawCall::BLEND: {
                // The scratch image is part of the look: the replay makes it too.
                const cv::Mat scratch(c.rect.size(), c.type, c.color);
                // This header shares the image's pixels, so the result written to it lands in the
                // image. The recorded rectangle must lie inside the image, or OpenCV raises an
                // error.
                cv::Mat region = image(c.rect);
                // For each channel, a scratch of 200 at alpha 0.25 over a region of 100 at beta
                // 0.75 with gamma 0 gives 125. The depth of -1 keeps that of the inputs.
                realAddWeighted(scratch, c.alpha, region, c.beta, c.gamma, region, -1);
                break;
            }
        }
    }
}

}  // namespace bench

using bench::DrawCall;

namespace {

// The fields every outline call shares.
DrawCall outlineCall(DrawCall::Kind kind, const cv::Scalar& color, int thickness, int lineType,
                     int shift) {
    // Leaves the geometry at its defaults; the caller fills in either rect or from and to.
    DrawCall call;
    call.kind = kind;
    call.color = color;
    call.thickness = thickness;
    call.lineType = lineType;
    call.shift = shift;
    return call;
}

}  // namespace

// The label sits on a separate declaration because GCC does not accept one on a function
// definition.
void wrapRectangle(cv::InputOutputArray image, cv::Rect rect, const cv::Scalar& color,
                   int thickness, int lineType, int shift) __asm__("__wrap_" SYMBOL_RECTANGLE);
void wrapRectangle(cv::InputOutputArray image, cv::Rect rect, const cv::Scalar& color,
                   int thickness, int lineType, int shift) {
    DrawCall call = outlineCall(DrawCall::RECTANGLE, color, thickness, lineType, shift);
    call.rect = rect;
    bench::recordCall(call);
    realRectangle(image, rect, color, thickness, lineType, shift);
}

void wrapRectanglePoints(cv::InputOutputArray image, cv::Point from, cv::Point to,
                         const cv::Scalar& color, int thickness, int lineType,
                         int shift) __asm__("__wrap_" SYMBOL_RECTANGLE_POINTS);
void wrapRectanglePoints(cv::InputOutputArray image, cv::Point from, cv::Point to,
                         const cv::Scalar& color, int thickness, int lineType, int shift) {
    // Kept as its own kind, not turned into a Rect: OpenCV draws both corners, so x from 10 to 20
    // covers 11 pixels, while a Rect of width 10 ends at 19.
    DrawCall call = outlineCall(DrawCall::RECTANGLE_POINTS, color, thickness, lineType, shift);
    call.from = from;
    call.to = to;
    bench::recordCall(call);
    realRectanglePoints(image, from, to, color, thickness, lineType, shift);
}

void wrapLine(cv::InputOutputArray image, cv::Point from, cv::Point to, const cv::Scalar& color,
              int thickness, int lineType, int shift) __asm__("__wrap_" SYMBOL_LINE);
void wrapLine(cv::InputOutputArray image, cv::Point from, cv::Point to, const cv::Scalar& color,
              int thickness, int lineType, int shift) {
    DrawCall call = outlineCall(DrawCall::LINE, color, thickness, lineType, shift);
    call.from = from;
    call.to = to;
    bench::recordCall(call);
    realLine(image, from, to, color, thickness, lineType, shift);
}

void wrapPutText(cv::InputOutputArray image, const cv::String& text, cv::Point origin, int fontFace,
                 double fontScale, cv::Scalar color, int thickness, int lineType,
                 bool bottomLeftOrigin) __asm__("__wrap_" SYMBOL_PUT_TEXT);
void wrapPutText(cv::InputOutputArray image, const cv::String& text, cv::Point origin, int fontFace,
                 double fontScale, cv::Scalar color, int thickness, int lineType,
                 bool bottomLeftOrigin) {
    // Built field by field because putText has no shift; the text origin travels in from, where
    // replay() reads it.
    DrawCall call;
    call.kind = DrawCall::TEXT;
    call.text = text;
    call.from = origin;
    call.fontFace = fontFace;
    call.fontScale = fontScale;
    call.color = color;
    call.thickness = thickness;
    call.lineType = lineType;
    call.bottomLeftOrigin = bottomLeftOrigin;
    bench::recordCall(call);
    realPutText(image, text, origin, fontFace, fontScale, color, thickness, lineType,
                bottomLeftOrigin);
}

// Only the kit's blend is recorded: a constant colour scratch image over a region of
// the picture. Any other sum (a tracker's histograms, say) passes through unrecorded.
void wrapAddWeighted(cv::InputArray first, double alpha, cv::InputArray second, double beta,
                     double gamma, cv::OutputArray result,
                     int depth) __asm__("__wrap_" SYMBOL_ADD_WEIGHTED);
void wrapAddWeighted(cv::InputArray first, double alpha, cv::InputArray second, double beta,
                     double gamma, cv::OutputArray result, int depth) {
    // These tests guard the reads below: a non-empty CV_8UC3 matrix makes the Vec3b at (0, 0)
    // valid, and two dimensions let the region be described by a Rect.
    if (first.isMat() && second.isMat() && !first.empty() && first.dims() == 2 &&
        second.dims() == 2 && first.type() == CV_8UC3) {
        const cv::Mat scratch = first.getMat();
        const cv::Mat region = second.getMat();
        cv::Size whole;
        cv::Point offset;
        // Recovers where the region sits in the matrix it was cut from: a view at (400, 200) of
        // 120 by 80 is recorded as exactly that rectangle. The offset counts from the outermost
        // matrix, so the replay image needs the same layout.
        region.locateROI(whole, offset);
        DrawCall call;
        call.kind = DrawCall::BLEND;
        call.rect = cv::Rect(offset, region.size());
        // One pixel stands for the whole scratch image, which replay() fills again with this
        // single colour.
        const cv::Vec3b pixel = scratch.at<cv::Vec3b>(0, 0);
        call.color = cv::Scalar(pixel[0], pixel[1], pixel[2]);
        call.type = scratch.type();
        call.alpha = alpha;
        call.beta = beta;
        call.gamma = gamma;
        bench::recordCall(call);
    }
    // Outside the condition, so a sum that is not recorded is still computed.
    realAddWeighted(first, alpha, second, beta, gamma, result, depth);
}
