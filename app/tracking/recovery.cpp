#include "tracking/recovery.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "tracking/boxes.hpp"

namespace app {

namespace {

// The middle of a box, where an upright object is and its background is not.
const double MIDDLE_WIDTH = 0.6, MIDDLE_HEIGHT = 0.8;
// Centres of the path kept for the prediction.
const size_t PATH_KEPT = 10;
// The path is carried on at most this long into a loss.
const double PREDICTION_LIMIT_MS = 2000.0;
// How fast the look learns from a sure update.
const double LOOK_RATE = 0.05;
// A box "lies on nothing that moves" below this share of moving pixels; the object "was
// moving" above MOVING_SHARE on average, with its surroundings moving above AROUND_SHARE.
const double STILL_SHARE = 0.05, MOVING_SHARE = 0.2, AROUND_SHARE = 0.1;
// A moving region smaller than this share of the object's box is no candidate.
const double REGION_SHARE = 0.1;
// The score's penalty for a candidate at the edge of the search, over one at the prediction:
// a look-alike crossing near the place lost looks as much like the object as the object.
const double DISTANCE_PENALTY = 0.5;
// A box is refitted to a larger region containing this share of it, or to a smaller one it
// contains this share of, the larger at most GROWTH times the width and height of the other
// and within SHAPE_CHANGE of its width over height either way (two people merged side by
// side or one behind the other are wider or taller than one).
const double CONTAINED = 0.8, GROWTH = 1.7, SHAPE_CHANGE = 1.15;
// A region the box is refitted to may look this much less like the object than the box.
const double REFIT_LOOK_MARGIN = 0.1;
// A box slipped off to a region no farther from the predicted place than the box is, plus
// this share of the object's size.
const double SLIP_REACH = 0.25;
// Two candidates overlapping this much are the same object, not rivals.
const double SAME_OBJECT_IOU = 0.3;
// A moving region of at least this share of the object's size, seen near the box, that
// joins the region on the box makes it a merge.
const double MERGE_SHARE = 0.3;

cv::Rect middleOf(const cv::Rect2d& box, cv::Size picture) {
    const double w = box.width * MIDDLE_WIDTH, h = box.height * MIDDLE_HEIGHT;
    const cv::Rect middle(cvRound(box.x + (box.width - w) / 2),
                          cvRound(box.y + (box.height - h) / 2), std::max(1, cvRound(w)),
                          std::max(1, cvRound(h)));
    return middle & cv::Rect(cv::Point(0, 0), picture);
}

// The share of `area` that moves; -1 when nothing is known of motion.
double movingShare(const cv::Mat& motion, const cv::Rect& area) {
    if (motion.empty()) return -1.0;
    const cv::Rect inside = area & cv::Rect(cv::Point(0, 0), motion.size());
    if (inside.empty()) return 0.0;
    return cv::countNonZero(motion(inside)) / static_cast<double>(inside.area());
}

// The share of the surroundings of `box` (a band as wide as the box around it) that moves.
double movingAround(const cv::Mat& motion, const cv::Rect2d& box) {
    const cv::Rect inner(box);
    const cv::Rect outer = cv::Rect(cvRound(box.x - box.width), cvRound(box.y - box.height / 2),
                                    cvRound(3 * box.width), cvRound(2 * box.height)) &
                           cv::Rect(cv::Point(0, 0), motion.size());
    const cv::Rect core = inner & outer;
    const double band = outer.area() - core.area();
    if (band <= 0) return 0.0;
    const int moving =
        cv::countNonZero(motion(outer)) - (core.empty() ? 0 : cv::countNonZero(motion(core)));
    return moving / band;
}

// Whether `outer` holds most of `inner`.
bool holds(const cv::Rect2d& outer, const cv::Rect2d& inner) {
    return (outer & inner).area() >= CONTAINED * inner.area();
}

// Whether `outer`, holding `inner`, is at most GROWTH times its width and height and of its
// shape: the same object seen whole and in part, or in a box too large.
bool nestedAlike(const cv::Rect2d& outer, const cv::Rect2d& inner) {
    const double shape = (outer.width / outer.height) / (inner.width / inner.height);
    return outer.width < GROWTH * inner.width && outer.height < GROWTH * inner.height &&
           shape > 1 / SHAPE_CHANGE && shape < SHAPE_CHANGE;
}

// `box` moved into `picture` whole where it fits.
cv::Rect2d shiftedInside(cv::Rect2d box, cv::Size picture) {
    box.x = std::max(0.0, std::min(box.x, picture.width - box.width));
    box.y = std::max(0.0, std::min(box.y, picture.height - box.height));
    return box & cv::Rect2d(0, 0, picture.width, picture.height);
}

// Where along a region of length `length` from `start` an object of length `size` may be
// centred: the middle, and both ends when the region is much longer than the object.
std::vector<double> centresAlong(double start, double length, double size) {
    if (length <= 1.5 * size) return {start + length / 2};
    return {start + size / 2, start + length / 2, start + length - size / 2};
}

// The moving regions of `motion` inside `area`, in picture coordinates: the parts of one body
// (head, legs, a coat the colour of the street) joined; none smaller than `least` pixels.
std::vector<cv::Rect2d> movingRegions(const cv::Mat& motion, cv::Rect area, double least) {
    area &= cv::Rect(cv::Point(0, 0), motion.size());
    std::vector<cv::Rect2d> regions;
    if (area.empty()) return regions;
    cv::Mat joined, labels, stats, centroids;
    cv::dilate(motion(area), joined, cv::Mat::ones(5, 5, CV_8U));
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < count; i++) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < least) continue;
        regions.emplace_back(
            area.x + stats.at<int>(i, cv::CC_STAT_LEFT), area.y + stats.at<int>(i, cv::CC_STAT_TOP),
            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    return regions;
}

}  // namespace

cv::Mat lookOf(const cv::Mat& frame, const cv::Rect2d& box) {
    const cv::Rect middle = middleOf(box, frame.size());
    if (middle.empty()) return cv::Mat();
    const cv::Mat patch = frame(middle);
    const int channels = std::min(patch.channels(), 3);
    const int all[] = {0, 1, 2};
    const int bins[] = {8, 8, 8};
    const float range[] = {0, 256};
    const float* ranges[] = {range, range, range};
    cv::Mat histogram;
    cv::calcHist(&patch, 1, all, cv::Mat(), histogram, channels, bins, ranges);
    histogram /= static_cast<double>(middle.area());
    return histogram;
}

double likeness(const cv::Mat& look, const cv::Mat& other) {
    if (look.empty() || other.empty() || look.size != other.size) return 0.0;
    return 1.0 - cv::compareHist(look, other, cv::HISTCMP_BHATTACHARYYA);
}

void Recovery::start(const cv::Mat& frame, const cv::Rect2d& box) {
    *this = Recovery();
    look_ = lookOf(frame, box);
    size_ = box.size();
    path_.push_back({centreOf(box), 0.0});
}

cv::Rect2d Recovery::predicted(double timeMs) const {
    if (path_.empty()) return cv::Rect2d();
    const Sighting& last = path_.back();
    cv::Point2d centre = last.centre;
    const double span = last.timeMs - path_.front().timeMs;
    if (span > 0) {
        const cv::Point2d velocity = (last.centre - path_.front().centre) / span;
        centre += velocity * std::min(timeMs - last.timeMs, PREDICTION_LIMIT_MS);
    }
    return {centre.x - size_.width / 2, centre.y - size_.height / 2, size_.width, size_.height};
}

void Recovery::follow(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box,
                      double timeMs, const cv::Mat& boxLook) {
    // Only a sure update teaches the look.
    if (likeness(look_, boxLook) >= SURE_LIKENESS) {
        cv::addWeighted(look_, 1.0 - LOOK_RATE, boxLook, LOOK_RATE, 0.0, look_);
    }
    size_ = box.size();
    path_.push_back({centreOf(box), timeMs});
    if (path_.size() > PATH_KEPT) path_.pop_front();
    const double share = movingShare(motion, middleOf(box, frame.size()));
    if (share >= 0) movingShare_ = 0.8 * movingShare_ + 0.2 * share;
}

RecoveryStep Recovery::step(const cv::Mat& frame, const cv::Mat& motion, bool found,
                            const cv::Rect2d& box, double timeMs) {
    candidates_.clear();
    if (stopped_) return {RecoveryVerdict::Stopped, box};
    if (!timed_ && path_.size() == 1) path_.front().timeMs = timeMs;
    timed_ = true;
    watchMerges(motion, box);

    bool trackerCounts = found;
    if (!lost_ && found) {
        const cv::Mat boxLook = lookOf(frame, box);
        const double boxLikeness = likeness(look_, boxLook);
        // Left behind: the box sees nothing move where the object moved, and something moves
        // beside it.
        const double share = movingShare(motion, middleOf(box, frame.size()));
        const bool leftBehind = share >= 0 && share < STILL_SHARE && movingShare_ >= MOVING_SHARE &&
                                movingAround(motion, box) >= AROUND_SHARE;
        stillFrames_ = leftBehind ? stillFrames_ + 1 : 0;
        const bool drifted = boxLikeness < DRIFT_LIKENESS ||
                             (stillFrames_ >= DRIFT_STILL_FRAMES && boxLikeness < SURE_LIKENESS);
        if (!drifted) {
            // Slipping off: a moving region beside the box fits the object clearly better
            // (looks more like it, and moves where the box lags behind).
            cv::Rect2d better;
            if (slippedOff(frame, motion, box, boxLikeness, timeMs, better)) {
                follow(frame, motion, better, timeMs, cv::Mat());
                recoveries_++;
                return {RecoveryVerdict::Recovered, better};
            }
            if (refitted(frame, motion, box, boxLikeness, better)) {
                follow(frame, motion, better, timeMs, cv::Mat());
                return {RecoveryVerdict::Refitted, better};
            }
            follow(frame, motion, box, timeMs, boxLook);
            return {RecoveryVerdict::Following, box};
        }
        // The drifted box is no candidate in the frame it drifted in.
        trackerCounts = false;
    }
    if (!lost_) {
        lost_ = true;
        lostSinceMs_ = timeMs;
        stillFrames_ = 0;
    }
    if (timeMs - lostSinceMs_ > SEARCH_LIMIT_S * 1000.0) {
        stopped_ = true;
        return {RecoveryVerdict::Stopped, box};
    }
    const double lostS = (timeMs - lostSinceMs_) / 1000.0;
    gather(frame, motion, trackerCounts, box, centreOf(predicted(timeMs)),
           std::max(size_.width, size_.height) * (1.5 + lostS));
    const RecoveryCandidate* best = clearBest();
    if (best == nullptr) return {RecoveryVerdict::Searching, box};
    const cv::Rect2d chosen = best->box;
    lost_ = false;
    const bool trackersOwn = trackerCounts && overlap(chosen, box) >= 0.99;
    follow(frame, motion, chosen, timeMs, cv::Mat());
    if (trackersOwn) return {RecoveryVerdict::Following, chosen};
    recoveries_++;
    return {RecoveryVerdict::Recovered, chosen};
}

void Recovery::restartFailed() {
    if (lost_) return;
    lost_ = true;
    recoveries_--;
}

void Recovery::gather(const cv::Mat& frame, const cv::Mat& motion, bool found,
                      const cv::Rect2d& box, cv::Point2d centre, double radius) {
    const cv::Size picture = frame.size();
    candidates_.clear();
    std::vector<cv::Rect2d> boxes;
    if (found) boxes.push_back(box);
    if (!motion.empty()) {
        const cv::Rect area(cvFloor(centre.x - radius), cvFloor(centre.y - radius),
                            cvCeil(2 * radius), cvCeil(2 * radius));
        for (const cv::Rect2d& region : movingRegions(motion, area, REGION_SHARE * size_.area())) {
            // A region of about the object's size may be the object grown or shrunk.
            if (aboutTheSize(region)) {
                boxes.push_back(region & cv::Rect2d(0, 0, picture.width, picture.height));
            }
            for (double cx : centresAlong(region.x, region.width, size_.width)) {
                for (double cy : centresAlong(region.y, region.height, size_.height)) {
                    boxes.push_back(shiftedInside(
                        {cx - size_.width / 2, cy - size_.height / 2, size_.width, size_.height},
                        picture));
                }
            }
        }
    }
    for (const cv::Rect2d& candidate : boxes) {
        if (candidate.area() <= 0) continue;
        RecoveryCandidate weighed;
        weighed.box = candidate;
        weighed.likeness = likeness(look_, lookOf(frame, candidate));
        const double distance = cv::norm(centreOf(candidate) - centre);
        weighed.score = weighed.likeness - DISTANCE_PENALTY * std::min(1.0, distance / radius);
        candidates_.push_back(weighed);
    }
    std::stable_sort(
        candidates_.begin(), candidates_.end(),
        [](const RecoveryCandidate& a, const RecoveryCandidate& b) { return a.score > b.score; });
}

bool Recovery::slippedOff(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box,
                          double boxLikeness, double timeMs, cv::Rect2d& better) {
    // An object standing still fades into the background: nothing moving tells of it.
    if (motion.empty() || movingShare_ < MOVING_SHARE) return false;
    gather(frame, motion, false, box, centreOf(box),
           std::max(size_.width, size_.height) * CORRECTION_REACH);
    const auto fit = [&](const cv::Rect2d& candidate, double candidateLikeness) {
        return candidateLikeness +
               MOTION_WEIGHT * movingShare(motion, middleOf(candidate, frame.size()));
    };
    const double boxFit = fit(box, boxLikeness);
    const RecoveryCandidate* best = nullptr;
    double bestFit = 0.0;
    std::vector<std::pair<double, const RecoveryCandidate*>> fits;
    for (const RecoveryCandidate& candidate : candidates_) {
        if (candidate.likeness < MATCH_LIKENESS) continue;
        const double candidateFit = fit(candidate.box, candidate.likeness);
        fits.push_back({candidateFit, &candidate});
        if (best == nullptr || candidateFit > bestFit) {
            best = &candidate;
            bestFit = candidateFit;
        }
    }
    if (best == nullptr || overlap(best->box, box) >= SLIPPED_IOU ||
        bestFit < boxFit + CLEAR_MARGIN) {
        return false;
    }
    // The object goes where its path leads: a region farther off it than the box is
    // something else coming near (a look-alike crossing), not what the box slipped from.
    const cv::Point2d expected = centreOf(predicted(timeMs));
    if (cv::norm(centreOf(best->box) - expected) >
        cv::norm(centreOf(box) - expected) + SLIP_REACH * std::max(size_.width, size_.height)) {
        return false;
    }
    // A rival elsewhere that fits about as well: which one is the object is not clear.
    for (const auto& [candidateFit, candidate] : fits) {
        if (overlap(candidate->box, best->box) < SAME_OBJECT_IOU &&
            bestFit - candidateFit < CLEAR_MARGIN) {
            return false;
        }
    }
    better = best->box;
    return true;
}

void Recovery::watchMerges(const cv::Mat& motion, const cv::Rect2d& box) {
    std::vector<cv::Rect2d> regions;
    if (!motion.empty()) {
        const cv::Rect near(cvFloor(box.x - box.width), cvFloor(box.y - box.height),
                            cvCeil(3 * box.width), cvCeil(3 * box.height));
        regions = movingRegions(motion, near, REGION_SHARE * size_.area());
    }
    // The box's region is the largest on it; the others near it are what may join it.
    const cv::Rect2d* mine = nullptr;
    int onBox = 0;
    for (const cv::Rect2d& region : regions) {
        if ((region & box).area() <= 0) continue;
        onBox++;
        if (mine == nullptr || region.area() > mine->area()) mine = &region;
    }
    bool joined = false;
    if (onBox == 1) {
        for (const cv::Rect2d& other : others_) {
            joined = joined || (other & *mine).area() >= CONTAINED * other.area();
        }
    }
    // A merge lasts until the one region on the box is about the object's size again: until
    // the two part.
    merged_ = onBox == 1 && !aboutTheSize(*mine) && (merged_ || joined);
    others_.clear();
    for (const cv::Rect2d& region : regions) {
        if (&region != mine && region.area() >= MERGE_SHARE * size_.area()) {
            others_.push_back(region);
        }
    }
}

bool Recovery::aboutTheSize(const cv::Rect2d& region) const {
    const double wide = region.width / size_.width, tall = region.height / size_.height;
    return wide > 1 / SIZE_CHANGE && wide < SIZE_CHANGE && tall > 1 / SIZE_CHANGE &&
           tall < SIZE_CHANGE;
}

bool Recovery::refitted(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box,
                        double boxLikeness, cv::Rect2d& better) const {
    // The object merged with something that walked into it: a box fitted to the two, or to
    // either part of them, may be on the other.
    if (motion.empty() || movingShare_ < MOVING_SHARE || merged_) return false;
    // The moving regions as seen within half the box's size around it: one merged with
    // something farther off is seen as far as that.
    const cv::Rect around(cvFloor(box.x - box.width / 2), cvFloor(box.y - box.height / 2),
                          cvCeil(2 * box.width), cvCeil(2 * box.height));
    const cv::Rect2d* mine = nullptr;
    const std::vector<cv::Rect2d> regions =
        movingRegions(motion, around, REGION_SHARE * size_.area());
    for (const cv::Rect2d& region : regions) {
        if ((region & box).area() <= 0) continue;
        // Two moving things on the box: which one the box is on, only the tracker knows.
        if (mine != nullptr || overlap(region, box) < SAME_OBJECT_IOU) return false;
        mine = &region;
    }
    if (mine == nullptr || overlap(*mine, box) >= REFIT_IOU) return false;
    // A region holding the box is the whole of an object the box held only part of (coming
    // out from behind something), and one the box holds is the object in a box too large
    // (grown over something that passed by): either only when of the box's shape, for one of
    // another shape is the object merged with something else (a person crossing behind it).
    // A region beside the box must be about the object's size.
    if (holds(*mine, box)) {
        if (!nestedAlike(*mine, box)) return false;
    } else if (holds(box, *mine)) {
        if (!nestedAlike(box, *mine)) return false;
    } else if (!aboutTheSize(*mine)) {
        return false;
    }
    // It must look nearly as much like the object as the box does: a region merged with
    // another thing looks less like it.
    const cv::Rect2d region = *mine & cv::Rect2d(0, 0, frame.cols, frame.rows);
    const double regionLikeness = likeness(look_, lookOf(frame, region));
    if (regionLikeness < MATCH_LIKENESS || regionLikeness < boxLikeness - REFIT_LOOK_MARGIN) {
        return false;
    }
    better = region;
    return true;
}

const RecoveryCandidate* Recovery::clearBest() const {
    if (candidates_.empty() || candidates_[0].likeness < MATCH_LIKENESS) return nullptr;
    const RecoveryCandidate& best = candidates_[0];
    for (size_t i = 1; i < candidates_.size(); i++) {
        if (overlap(candidates_[i].box, best.box) >= SAME_OBJECT_IOU) continue;
        // The best rival elsewhere: too close a match is waited on.
        if (best.score - candidates_[i].score < CLEAR_MARGIN) return nullptr;
        break;
    }
    return &best;
}

}  // namespace app
