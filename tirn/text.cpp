// Plain and formatted text, and the text routines the other components share.

#include <tirn/internal.hpp>

#include <opencv2/imgproc.hpp>
#ifdef TIRN_HAVE_FREETYPE
#include <opencv2/freetype.hpp>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tirn {
namespace internal {

char gBuffer[BUFFER_SIZE];

// Moves `p` past a width or precision: at most 4 digits, so that snprintf never meets a
// number past an int's range.
static bool skipCount(const char*& p) {
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        p++;
        digits++;
    }
    return digits <= 4;
}

long findConversion(const char* format, const char* const accepted[]) {
    if (format == nullptr) return -1;
    long found = -1;
    for (const char* p = format; *p != '\0'; p++) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) p++;
        if (!skipCount(p)) return -1;
        if (*p == '.' && !skipCount(++p)) return -1;
        const char* const* match = accepted;
        while (*match != nullptr && std::strncmp(p, *match, std::strlen(*match)) != 0) match++;
        if (*match == nullptr || found >= 0) return -1;
        found = p - format;
        p += std::strlen(*match) - 1;  // on the conversion's letter
    }
    return found;
}

void vformat(const char* fmt, va_list args) {
    // vsnprintf cuts the text to fit and always ends it with a NUL.
    std::vsnprintf(gBuffer, sizeof(gBuffer), fmt, args);
}

#ifdef TIRN_HAVE_FREETYPE
// The font setFont() loaded; empty: OpenCV's Hershey font.
static cv::Ptr<cv::freetype::FreeType2> gFont;
#endif
static int gFontGeneration = 0;

bool fontSet() {
#ifdef TIRN_HAVE_FREETYPE
    return !gFont.empty();
#else
    return false;
#endif
}

int fontGeneration() {
    return gFontGeneration;
}

int fontHeight(double fontScale) {
    // Scale 0.4, the kit's default, gives 12 pixels: capitals about as tall as the Hershey
    // font's at that scale.
    return std::max(1, cvRound(fontScale * 30));
}

cv::Size textSize(const cv::String& text, double fontScale) {
#ifdef TIRN_HAVE_FREETYPE
    if (!gFont.empty()) {
        // One height for every text, as with the Hershey font, so that a row of labels lines
        // up whatever their letters: that of an accented capital, whose marks stay inside.
        int baseline = 0;
        const int height = fontHeight(fontScale);
        const int width = text.empty() ? 0 : gFont->getTextSize(text, height, -1, &baseline).width;
        return cv::Size(width, gFont->getTextSize("\u00C5\u00C9", height, -1, &baseline).height);
    }
#endif
    return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, fontScale, 1, nullptr);
}

#ifdef TIRN_HAVE_FREETYPE
// Blends `color` into `target` by the coverage of the text drawn white on black: the freetype
// module draws into three-channel images only, the kit into one, three or four channels.
static void putFontText(cv::Mat& target, const cv::String& text, const cv::Point& origin,
                        double fontScale, const cv::Scalar& color) {
    const int height = fontHeight(fontScale);
    int baseline = 0;
    const long long width = gFont->getTextSize(text, height, -1, &baseline).width;
    // The text's reach around its origin, in 64 bits: the origin may lie anywhere in int.
    const long long pad = height / 2 + 2;
    const long long left = std::max<long long>(origin.x - pad, 0);
    const long long top = std::max<long long>(origin.y - 2LL * height, 0);
    const long long right = std::min<long long>(origin.x + width + pad, target.cols);
    const long long bottom = std::min<long long>(origin.y + pad + height, target.rows);
    if (left >= right || top >= bottom) return;
    const cv::Rect area(static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top));

    cv::Mat drawn(area.size(), CV_8UC3, cv::Scalar::all(0));
    gFont->putText(drawn, text, cv::Point(origin.x - area.x, origin.y - area.y), height,
                   cv::Scalar::all(255), -1, cv::LINE_AA, true);
    cv::Mat region = target(area);
    const int channels = region.channels();
    for (int r = 0; r < area.height; r++) {
        const uchar* coverage = drawn.ptr<uchar>(r);
        uchar* pixel = region.ptr<uchar>(r);
        for (int c = 0; c < area.width; c++, pixel += channels) {
            const int a = coverage[3 * c];
            if (a == 0) continue;
            for (int k = 0; k < channels; k++) {
                pixel[k] = static_cast<uchar>((pixel[k] * (255 - a) + color[k] * a + 127) / 255);
            }
        }
    }
}
#endif

void drawText(cv::Mat& target, const cv::String& text, const cv::Point& origin, double fontScale,
              const cv::Scalar& color) {
#ifdef TIRN_HAVE_FREETYPE
    if (!gFont.empty()) {
        if (!text.empty()) putFontText(target, text, origin, fontScale, color);
        return;
    }
#endif
    cv::putText(target, text, origin, cv::FONT_HERSHEY_SIMPLEX, fontScale, color, 1, cv::LINE_AA);
}

void text(tirn_block_t& block, int x, int y, const cv::String& text, double fontScale,
          unsigned int color, bool updateLayout) {
    const cv::Size size = textSize(text, fontScale);
    cv::Point baseline(x, addClamped(y, size.height));
    render::text(block, text, baseline, fontScale, color);
    if (updateLayout) updateLayoutFlow(block, cv::Size(size.width, addClamped(size.height, 1)));
}

}  // namespace internal

namespace render {

void text(tirn_block_t& block, const cv::String& text, cv::Point& position, double fontScale,
          unsigned int color) {
    internal::drawText(block.target, text, position, fontScale, internal::hexToScalar(color));
}

int putText(tirn_block_t& block, int state, cv::Scalar color, const std::string& text,
            const cv::Point& position) {
    // A held button's label shrinks a little.
    const double scale = state == MOUSE_PRESSED ? 0.39 : internal::TEXT_SCALE;
    if (text.empty()) return 0;
    internal::drawText(block.target, text, position, scale, color);
    return internal::textSize(text, scale).width;
}

int putTextCentered(tirn_block_t& block, const cv::Point& position, const std::string& text) {
    const double scale = 0.3;
    const int width = internal::textSize(text, scale).width;
    internal::drawText(block.target, text,
                       cv::Point(internal::addClamped(position.x, -(width / 2)), position.y), scale,
                       internal::hexToScalar(internal::TEXT_COLOR));
    return width;
}

}  // namespace render

using namespace internal;

void setFont(const cv::String& path) {
    if (path.empty()) {
#ifdef TIRN_HAVE_FREETYPE
        gFont.release();
#endif
        gFontGeneration++;
        return;
    }
#ifdef TIRN_HAVE_FREETYPE
    // The freetype module reports a missing file only as its library's error number.
    if (!std::ifstream(path).good()) {
        CV_Error(cv::Error::StsObjectNotFound,
                 "tirn::setFont: cannot read the font file \"" + path +
                     "\". Give the path of a TrueType font (Debian's fonts-dejavu-core has "
                     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf).");
    }
    cv::Ptr<cv::freetype::FreeType2> font = cv::freetype::createFreeType2();
    try {
        font->loadFontData(path, 0);
    } catch (const cv::Exception&) {
        CV_Error(cv::Error::StsBadArg, "tirn::setFont: \"" + path +
                                           "\" is not a font the freetype module can load. Give "
                                           "the path of a TrueType (.ttf) or OpenType font.");
    }
    gFont = font;
    gFontGeneration++;
#else
    CV_Error(cv::Error::StsNotImplemented,
             "tirn::setFont: this build of the kit has no TrueType fonts, for OpenCV's freetype "
             "module was not found when it was built. Install it (Debian: libopencv-contrib-dev) "
             "and build the kit again.");
#endif
}

bool fontAvailable() {
#ifdef TIRN_HAVE_FREETYPE
    return true;
#else
    return false;
#endif
}

void text(cv::Mat& where, int x, int y, const cv::String& text, double fontScale,
          unsigned int color) {
    internal::text(screenOn(where), x, y, text, fontScale, color, true);
}

void text(cv::Mat&& where, int x, int y, const cv::String& text, double fontScale,
          unsigned int color) {
    tirn::text(where, x, y, text, fontScale, color);
}

void text(const cv::String& text, double fontScale, unsigned int color) {
    tirn_block_t& block = topBlock();
    internal::text(block, block.pen.x, block.pen.y, text, fontScale, color, true);
}

// The forms on a given image; `args` is read once.
static void printfOn(cv::Mat& where, int x, int y, double fontScale, unsigned int color,
                     const char* fmt, va_list args) {
    vformat(fmt, args);
    internal::text(screenOn(where), x, y, gBuffer, fontScale, color, true);
}

void printf(cv::Mat& where, int x, int y, double fontScale, unsigned int color,
            const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, fontScale, color, fmt, args);
    va_end(args);
}

void printf(cv::Mat&& where, int x, int y, double fontScale, unsigned int color, const char* fmt,
            ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, fontScale, color, fmt, args);
    va_end(args);
}

void printf(cv::Mat& where, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, TEXT_SCALE, TEXT_COLOR, fmt, args);
    va_end(args);
}

void printf(cv::Mat&& where, int x, int y, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printfOn(where, x, y, TEXT_SCALE, TEXT_COLOR, fmt, args);
    va_end(args);
}

void printf(double fontScale, unsigned int color, const char* fmt, ...) {
    tirn_block_t& block = topBlock();  // before the values are formatted
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    internal::text(block, block.pen.x, block.pen.y, gBuffer, fontScale, color, true);
}

void printf(const char* fmt, ...) {
    tirn_block_t& block = topBlock();
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    internal::text(block, block.pen.x, block.pen.y, gBuffer, TEXT_SCALE, TEXT_COLOR, true);
}

}  // namespace tirn
