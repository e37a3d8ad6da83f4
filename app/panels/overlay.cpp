#include "panels/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

namespace app {

namespace {

// Twenty colours for the tracks (BGR), each two at least 31 apart in CIELAB (the 1976
// distance), none within 50 degrees of hue of the chosen one's blue nor within 50 of the
// failure notice's red, none darker than L* 40 or greyer than chroma 40: picked from the RGB
// cube one by one as the colour farthest from all those before it, so that the first few lie
// farthest apart of all.
const cv::Scalar TRACK_COLOURS[] = {
    {0, 150, 255},  {240, 0, 255},   {255, 225, 0},   {0, 255, 0},     {105, 75, 165},
    {30, 120, 60},  {90, 255, 240},  {180, 255, 0},   {255, 150, 240}, {30, 90, 135},
    {150, 15, 255}, {135, 210, 255}, {105, 135, 255}, {135, 165, 0},   {45, 195, 75},
    {165, 30, 165}, {180, 255, 210}, {0, 150, 165},   {210, 165, 255}, {75, 0, 195},
};
const int TRACK_COLOURS_COUNT = sizeof TRACK_COLOURS / sizeof TRACK_COLOURS[0];

const int LABEL_FONT = cv::FONT_HERSHEY_SIMPLEX;
const double LABEL_SCALE = 0.45;
const int LABEL_PAD = 2;

const int FAILURE_NOTICE_GAP = 4;  // between the box and the notice
const int DASH = 8, DASH_GAP = 6;  // the predicted place's dashes

}  // namespace

cv::Scalar trackColour(int id) {
    return TRACK_COLOURS[((id - 1) % TRACK_COLOURS_COUNT + TRACK_COLOURS_COUNT) %
                         TRACK_COLOURS_COUNT];
}

// Black on a fill lighter than L* 50, white on a darker one: the text stands 50 apart at least.
static cv::Scalar labelTextColour(const cv::Scalar& fill) {
    double luminance = 0.0;
    const double weights[] = {0.0722, 0.7152, 0.2126};  // B, G, R
    for (int c = 0; c < 3; c++) {
        const double v = fill[c] / 255.0;
        luminance += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return luminance > 0.1842 ? cv::Scalar::all(0) : cv::Scalar::all(255);  // L* 50
}

// From the video's pixels, which the tracks are in, to the picture's.
static cv::Point2d videoToPicture(const EveryoneState& everyone, cv::Size picture) {
    const cv::Size video = everyone.videoSize.area() > 0 ? everyone.videoSize : picture;
    return {static_cast<double>(picture.width) / video.width,
            static_cast<double>(picture.height) / video.height};
}

static cv::Rect inPicture(const cv::Rect2d& box, cv::Point2d scale) {
    return cv::Rect(cvRound(box.x * scale.x), cvRound(box.y * scale.y),
                    cvRound(box.width * scale.x), cvRound(box.height * scale.y));
}

cv::Rect failureNoticeArea(const cv::Rect2d& box, cv::Size picture) {
    int baseline = 0;
    const cv::Size text =
        cv::getTextSize(FAILURE_NOTICE_TEXT, cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE,
                        FAILURE_NOTICE_THICKNESS, &baseline);
    // The strokes reach half their thickness beyond the outline getTextSize measures.
    const int pad = FAILURE_NOTICE_THICKNESS;
    const cv::Size size(text.width + 2 * pad, text.height + baseline + 2 * pad);
    const cv::Rect last(cvRound(box.x), cvRound(box.y), cvRound(box.width), cvRound(box.height));
    int top = last.br().y + FAILURE_NOTICE_GAP;
    if (top + size.height > picture.height) top = last.y - FAILURE_NOTICE_GAP - size.height;
    const int x = std::min(std::max(last.x, 0), picture.width - size.width);
    const int y = std::min(std::max(top, 0), picture.height - size.height);
    return cv::Rect(cv::Point(x, y), size);
}

PointerInput pointerInput() {
    PointerInput input;
    input.cursor = tirn::mouse();
    input.pressed = tirn::mouse(tirn::MOUSE_PRESSED);
    input.held = tirn::mouse(tirn::MOUSE_HELD);
    input.released = tirn::mouse(tirn::MOUSE_RELEASED);
    input.pressedAt = tirn::mousePressedAt();
    input.releasedAt = tirn::mouseReleasedAt();
    return input;
}

static bool overlapsAny(const cv::Rect& label, const std::vector<cv::Rect>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&label](const cv::Rect& other) { return !(label & other).empty(); });
}

void numberLabelAreas(const EveryoneState& everyone, cv::Size picture,
                      std::vector<cv::Rect>& labels) {
    labels.clear();
    const cv::Point2d scale = videoToPicture(everyone, picture);
    for (const TrackView& track : everyone.tracks) {
        const cv::Rect box = inPicture(track.box, scale);
        int baseline = 0;
        const cv::Size text =
            cv::getTextSize(std::to_string(track.id), LABEL_FONT, LABEL_SCALE, 1, &baseline);
        const cv::Size size(text.width + 2 * LABEL_PAD, text.height + baseline + LABEL_PAD);
        // On the box's top left corner, outside it; inside it where the picture ends above.
        int top = box.y - size.height;
        if (top < 0) top = box.y;
        const int x = std::min(std::max(box.x, 0), picture.width - size.width);
        const int y = std::min(std::max(top, 0), picture.height - size.height);
        cv::Rect label(cv::Point(x, y), size);
        // On a label placed before, it moves a label's height down or up, then two, until
        // it lies clear of them inside the picture; with no room at all it stays.
        const int tries = 2 * static_cast<int>(labels.size());
        for (int step = 1; step <= tries && overlapsAny(label, labels); step++) {
            const int shift = (step + 1) / 2 * size.height * (step % 2 == 1 ? 1 : -1);
            const cv::Rect moved(cv::Point(x, y + shift), size);
            if (moved.y >= 0 && moved.br().y <= picture.height && !overlapsAny(moved, labels)) {
                label = moved;
            }
        }
        labels.push_back(label);
    }
}

void drawEveryone(const EveryoneState& everyone, cv::Mat& picture) {
    const cv::Point2d scale = videoToPicture(everyone, picture.size());
    for (const TrackView& track : everyone.tracks) {
        const cv::Scalar colour = trackColour(track.id);
        // Drawn on the window's thread alone: the points' room is kept from pass to pass.
        static std::vector<cv::Point> trail;
        trail.clear();
        for (const cv::Point2d& at : track.trail) {
            trail.emplace_back(cvRound(at.x * scale.x), cvRound(at.y * scale.y));
        }
        cv::polylines(picture, trail, false, colour, 1, cv::LINE_AA);
        cv::rectangle(picture, inPicture(track.box, scale), colour, track.seen ? 2 : 1);
    }
    // The numbers after every box and trail, so that none of them hides one.
    static std::vector<cv::Rect> labels;
    numberLabelAreas(everyone, picture.size(), labels);
    for (size_t i = 0; i < labels.size(); i++) {
        const int id = everyone.tracks[i].id;
        const cv::Scalar colour = trackColour(id);
        cv::rectangle(picture, labels[i], colour, cv::FILLED);
        const std::string number = std::to_string(id);
        int baseline = 0;
        const int height = cv::getTextSize(number, LABEL_FONT, LABEL_SCALE, 1, &baseline).height;
        cv::putText(picture, number, labels[i].tl() + cv::Point(LABEL_PAD, height + LABEL_PAD / 2),
                    LABEL_FONT, LABEL_SCALE, labelTextColour(colour), 1, cv::LINE_AA);
    }
}

// A box of dashes, as a place predicted rather than seen.
static void drawDashedBox(cv::Mat& picture, const cv::Rect& box, const cv::Scalar& colour) {
    const cv::Point2d corners[] = {box.tl(), cv::Point(box.br().x - 1, box.y),
                                   box.br() - cv::Point(1, 1), cv::Point(box.x, box.br().y - 1)};
    for (int side = 0; side < 4; side++) {
        const cv::Point2d from = corners[side], along = corners[(side + 1) % 4] - from;
        const double length = cv::norm(along);
        for (double at = 0; at < length; at += DASH + DASH_GAP) {
            const double end = std::min(at + DASH, length);
            cv::line(picture, from + along * (at / length), from + along * (end / length), colour,
                     2);
        }
    }
}

void drawTrackingOverlay(const TrackingState& tracking, const PointerInput& input,
                         cv::Mat& picture) {
    const cv::Point size = tracking.end - tracking.anchor;
    if (tracking.phase == TrackPhase::Selecting && input.held) {
        tirn::printf(picture, tracking.anchor.x + 5, tracking.anchor.y + 5, 0.3, 0xFF0000,
                     "(%d,%d)", tracking.anchor.x, tracking.anchor.y);
        tirn::printf(picture, input.cursor.x + 5, input.cursor.y + 5, 0.3, 0xFF0000, "w:%d, h:%d",
                     size.x, size.y);
    }
    if (tracking.phase == TrackPhase::Idle || tracking.phase == TrackPhase::Selecting) {
        tirn::rect(picture, tracking.anchor.x, tracking.anchor.y, size.x, size.y, 0xFF0000,
                   0xD00000FF);
        return;
    }
    const cv::Scalar blue(255, 0, 0);
    if (tracking.phase == TrackPhase::Following) {
        const cv::Rect box(cvRound(tracking.bbox.x), cvRound(tracking.bbox.y),
                           cvRound(tracking.bbox.width), cvRound(tracking.bbox.height));
        cv::rectangle(picture, box, blue, 2, 1, 0);
        return;
    }
    // Searched for, the chosen one's track is carried by its prediction: where it is looked
    // for now.
    if (tracking.phase == TrackPhase::Lost && tracking.recoveryOn && tracking.chosen.searching()) {
        const EveryoneState& everyone = tracking.everyone;
        for (const TrackView& track : everyone.tracks) {
            if (!track.chosen) continue;
            drawDashedBox(picture, inPicture(track.box, videoToPicture(everyone, picture.size())),
                          blue);
        }
    }
    const cv::Rect notice = failureNoticeArea(tracking.bbox, picture.size());
    int baseline = 0;
    const int height = cv::getTextSize(FAILURE_NOTICE_TEXT, cv::FONT_HERSHEY_SIMPLEX,
                                       FAILURE_NOTICE_SCALE, FAILURE_NOTICE_THICKNESS, &baseline)
                           .height;
    const int pad = FAILURE_NOTICE_THICKNESS;
    cv::putText(picture, FAILURE_NOTICE_TEXT, notice.tl() + cv::Point(pad, pad + height),
                cv::FONT_HERSHEY_SIMPLEX, FAILURE_NOTICE_SCALE, cv::Scalar(0, 0, 255),
                FAILURE_NOTICE_THICKNESS, cv::LINE_8, false);
}

}  // namespace app
