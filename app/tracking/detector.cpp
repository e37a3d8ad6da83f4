/*
 * Closes and labels the motion mask to get moving regions, then runs the HOG people detector on an
 * enlarged cut-out round each group of them. Its boxes are mapped back to frame pixels and thinned
 * strongest first, and regions that no kept person covers are appended with a fixed low score.
 * Each call starts afresh: only the settings and the loaded people model last between frames.
 */
#include "tracking/detector.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace app {

Detector::Detector(DetectorSettings settings) : settings_(settings) {
    hog_.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
}

std::vector<Detection> Detector::detect(const cv::Mat& frame, const cv::Mat& motion,
                                        const cv::Rect& focus) {
    std::vector<Detection> found;
    if (frame.empty() || motion.empty()) return found;
    // The moving regions, each one blob of the mask after closing its small gaps.
    cv::Mat mask;
    // Written to a separate mask, so the caller's motion picture stays as it was.
    cv::morphologyEx(motion, mask, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    std::vector<cv::Rect> regions;
    // Label 0 is the background, so the regions start at 1.
    for (int i = 1; i < count; i++) {
        // The area counts the blob's mask pixels, not its bounding box: a long thin diagonal can
        // have a large box and still be dropped.
        if (stats.at<int>(i, cv::CC_STAT_AREA) < settings_.minRegionArea) continue;
        regions.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                             stats.at<int>(i, cv::CC_STAT_WIDTH),
                             stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    // The detector looks only round what moves, each area once even where regions are near.
    const cv::Rect picture(0, 0, frame.cols, frame.rows);
    std::vector<cv::Rect> areas;
    for (const cv::Rect& region : regions) {
        cv::Rect area(region.x - settings_.margin, region.y - settings_.margin,
                      region.width + 2 * settings_.margin, region.height + 2 * settings_.margin);
        // Cutting the area out of the frame below needs a rectangle wholly inside it.
        area &= picture;
        bool merged = false;
        for (cv::Rect& other : areas) {
            // An area joins the first one it touches. Areas that overlap only after such growth
            // stay separate, and the people found twice in them are dropped after the sort.
            if ((other & area).area() > 0) {
                other |= area;
                merged = true;
                break;
            }
        }
        if (!merged) areas.push_back(area);
    }
    if (!focus.empty()) {
        for (cv::Rect& area : areas) area &= focus;
    }
    std::vector<Detection> people;
    for (const cv::Rect& area : areas) {
        if (area.empty()) continue;  // outside the focus
        cv::Mat enlarged;
        cv::resize(frame(area), enlarged, cv::Size(), settings_.enlarge, settings_.enlarge,
                   cv::INTER_LINEAR);
        // The enlarged cut-out must hold one detector window: at 64 by 128 and an enlargement of
        // 1.6, at least 40 by 80 frame pixels.
        if (enlarged.cols < hog_.winSize.width || enlarged.rows < hog_.winSize.height) continue;
        std::vector<cv::Rect> boxes;
        std::vector<double> weights;
        hog_.detectMultiScale(enlarged, boxes, weights, 0.0, cv::Size(8, 8), cv::Size(8, 8),
                              settings_.scaleStep, 2.0, false);
        for (size_t i = 0; i < boxes.size(); i++) {
            // With the default settings a 64 by 128 box becomes 24 by 64: 64 * 0.6 / 1.6 and 128 *
            // 0.8 / 1.6.
            const cv::Rect2d box = boxes[i];
            // Back to the frame's pixels, the detector's margin trimmed.
            const double w = box.width * settings_.keepWidth / settings_.enlarge;
            const double h = box.height * settings_.keepHeight / settings_.enlarge;
            const double cx = area.x + (box.x + box.width / 2.0) / settings_.enlarge;
            const double cy = area.y + (box.y + box.height / 2.0) / settings_.enlarge;
            // A weight of 0, the hit threshold passed above, gives 0.5, already over the default
            // region score of 0.3.
            const double score = 1.0 / (1.0 + std::exp(-weights[i]));
            people.push_back({cv::Rect2d(cx - w / 2.0, cy - h / 2.0, w, h), score});
        }
    }
    // Overlapping people from neighbouring areas: the stronger one stays.
    std::sort(people.begin(), people.end(),
              [](const Detection& a, const Detection& b) { return a.score > b.score; });
    for (const Detection& person : people) {
        const bool seen = std::any_of(found.begin(), found.end(), [&](const Detection& kept) {
            // Measured against the smaller box, so a small box inside a large one counts as the
            // same person however much their sizes differ.
            const double inner = (kept.box & person.box).area();
            return inner > 0.5 * std::min(kept.box.area(), person.box.area());
        });
        if (!seen) found.push_back(person);
    }
    // Fixed before regions are appended, so that one region never explains another.
    const size_t personCount = found.size();
    // A moving region no person explains is something else that moves.
    for (const cv::Rect& region : regions) {
        const cv::Rect2d box(region);
        bool explained = false;
        for (size_t i = 0; i < personCount && !explained; i++) {
            explained = (found[i].box & box).area() > 0.3 * box.area();
        }
        if (!explained) found.push_back({box, settings_.regionScore});
    }
    return found;
}

}  // namespace app
