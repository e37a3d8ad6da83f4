#include "tracking/tracks.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "tracking/assignment.hpp"
#include "tracking/boxes.hpp"
#include "tracking/look.hpp"

namespace app {

namespace {

// A constant-velocity filter on the centre and the size, started still at `box`.
cv::KalmanFilter filterAt(const cv::Rect2d& box) {
    cv::KalmanFilter filter(8, 4, 0, CV_64F);
    cv::setIdentity(filter.transitionMatrix);
    for (int i = 0; i < 4; i++) filter.transitionMatrix.at<double>(i, i + 4) = 1.0;
    filter.measurementMatrix = cv::Mat::zeros(4, 8, CV_64F);
    for (int i = 0; i < 4; i++) filter.measurementMatrix.at<double>(i, i) = 1.0;
    // Noise in proportion to the box's height, as people nearer the camera move more.
    const double size = std::max(1.0, box.height);
    cv::setIdentity(filter.processNoiseCov, cv::Scalar::all(std::pow(0.05 * size, 2)));
    for (int i = 4; i < 8; i++) {
        filter.processNoiseCov.at<double>(i, i) = std::pow(0.01 * size, 2);
    }
    cv::setIdentity(filter.measurementNoiseCov, cv::Scalar::all(std::pow(0.05 * size, 2)));
    cv::setIdentity(filter.errorCovPost, cv::Scalar::all(std::pow(0.1 * size, 2)));
    for (int i = 4; i < 8; i++) filter.errorCovPost.at<double>(i, i) = std::pow(0.2 * size, 2);
    const cv::Point2d centre = centreOf(box);
    filter.statePost =
        (cv::Mat_<double>(8, 1) << centre.x, centre.y, box.width, box.height, 0, 0, 0, 0);
    return filter;
}

cv::Rect2d boxOfState(const cv::Mat& state) {
    const double w = std::max(1.0, state.at<double>(2)), h = std::max(1.0, state.at<double>(3));
    return cv::Rect2d(state.at<double>(0) - w / 2.0, state.at<double>(1) - h / 2.0, w, h);
}

cv::Mat measurementOf(const cv::Rect2d& box) {
    const cv::Point2d centre = centreOf(box);
    return (cv::Mat_<double>(4, 1) << centre.x, centre.y, box.width, box.height);
}

// Whether the centre of `box` lies where the track's filter expects it with 95% certainty:
// inside the ellipse of its predicted centre's uncertainty (a squared Mahalanobis distance
// under 5.99, the chi-square quantile of two degrees of freedom), which widens each frame the
// track goes unseen.
bool onPredictedPath(const Track& track, const cv::Rect2d& box) {
    const cv::Mat& p = track.filter.errorCovPre;
    const cv::Mat& r = track.filter.measurementNoiseCov;
    const cv::Matx22d s(p.at<double>(0, 0) + r.at<double>(0, 0), p.at<double>(0, 1),
                        p.at<double>(1, 0), p.at<double>(1, 1) + r.at<double>(1, 1));
    const cv::Point2d predicted = centreOf(track.box), seen = centreOf(box);
    const cv::Vec2d d(seen.x - predicted.x, seen.y - predicted.y);
    const cv::Matx22d inverse = s.inv();
    const double squared = (d.t() * (inverse * d))(0);
    return squared < 5.991;
}

// One matching step: the tracks `rows` and the detections `columns` paired at the least
// total cost under `gate` (cost(track, detection), both indices into the whole lists); each
// pair made is written into detectionOf, indexed by track.
template <typename Cost>
void matchStage(const std::vector<size_t>& rows, const std::vector<size_t>& columns, double gate,
                Cost cost, std::vector<int>* detectionOf) {
    cv::Mat_<double> costs(static_cast<int>(rows.size()), static_cast<int>(columns.size()));
    for (size_t r = 0; r < rows.size(); r++) {
        for (size_t c = 0; c < columns.size(); c++) {
            costs(static_cast<int>(r), static_cast<int>(c)) = cost(rows[r], columns[c]);
        }
    }
    const std::vector<int> pairs = assignRows(costs, gate);
    for (size_t r = 0; r < rows.size(); r++) {
        if (pairs[r] >= 0) (*detectionOf)[rows[r]] = static_cast<int>(columns[pairs[r]]);
    }
}

}  // namespace

void Tracks::startTrack(const cv::Mat& frame, const cv::Rect2d& box, double timeMs) {
    Track track;  // numbered once confirmed
    track.filter = filterAt(box);
    matched(track, frame, box, timeMs);
    track.trail.push_back(centreOf(box));
    track.trailMs.push_back(timeMs);
    tracks_.push_back(std::move(track));
}

int Tracks::choose(const cv::Mat& frame, const cv::Rect2d& box, double timeMs) {
    forgetChoice();
    Track* best = nullptr;
    double bestOverlap = CHOSEN_OVERLAP;
    for (Track& track : tracks_) {
        const double common = overlap(track.box, box);
        if (common >= bestOverlap) {
            bestOverlap = common;
            best = &track;
        }
    }
    if (best == nullptr) {
        startTrack(frame, box, timeMs);
        best = &tracks_.back();
    }
    best->chosen = true;
    if (!best->confirmed) {
        best->confirmed = true;
        best->id = nextId_++;
    }
    return best->id;
}

void Tracks::jumped() {
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [](const Track& track) { return !track.chosen; }),
                  tracks_.end());
    for (Track& track : tracks_) {
        track.trail.clear();
        track.trailMs.clear();
    }
}

void Tracks::forgetChoice() {
    for (Track& track : tracks_) track.chosen = false;
}

const Track* Tracks::chosen() const {
    for (const Track& track : tracks_) {
        if (track.chosen) return &track;
    }
    return nullptr;
}

bool Tracks::cue(const cv::Mat& frame, const cv::Rect2d& box, double timeMs) {
    Track* chosen = nullptr;
    for (Track& track : tracks_) {
        if (track.chosen) chosen = &track;
    }
    if (chosen == nullptr || chosen->missed == 0 || box.empty()) return false;
    for (const cv::Rect2d& person : people_) {
        if ((person & box).area() > 0) return false;
    }
    const double onChosen = overlap(chosen->box, box);  // its predicted box, unseen
    if (onChosen < CHOSEN_OVERLAP) return false;
    if (!chosen->look.empty() && likeness(chosen->look, lookOf(frame, box)) < CUE_LIKENESS) {
        return false;
    }
    for (const Track& other : tracks_) {
        if (&other != chosen && other.missed == 0 && overlap(other.box, box) > onChosen) {
            return false;
        }
    }
    chosen->filter.correct(measurementOf(box));
    chosen->box = box;
    chosen->missed = 0;
    chosen->cued = true;
    chosen->lastSeenMs = timeMs;
    chosen->trail.back() = centreOf(box);
    return true;
}

void Tracks::matched(Track& track, const cv::Mat& frame, const cv::Rect2d& box, double timeMs) {
    track.box = box;
    track.missed = 0;
    track.lastSeenMs = timeMs;
    track.matchesInARow++;
    if (track.matchesInARow >= settings_.confirmMatches && !track.confirmed) {
        track.confirmed = true;
        track.id = nextId_++;
    }
    // The look is learnt slowly: a frame in which someone passes in front changes it little.
    const cv::Mat look = lookOf(frame, box);
    if (track.look.empty() || look.empty()) {
        track.look = look;
    } else {
        cv::addWeighted(track.look, 0.9, look, 0.1, 0.0, track.look);
    }
}

void Tracks::update(const cv::Mat& frame, const std::vector<Detection>& detections, double timeMs) {
    if (timeMs < lastMs_) seekBack(timeMs);
    lastMs_ = timeMs;
    std::vector<size_t> strong, weak;
    for (size_t d = 0; d < detections.size(); d++) {
        (detections[d].score >= settings_.strongScore ? strong : weak).push_back(d);
    }
    people_.clear();
    for (size_t d : strong) people_.push_back(detections[d].box);

    predict();
    const std::vector<int> detectionOf = match(frame, detections, strong, weak);
    correct(frame, detections, detectionOf, timeMs);
    extendTrails(timeMs);
    endLost(timeMs);
    std::vector<bool> taken(detections.size(), false);
    for (int d : detectionOf) {
        if (d >= 0) taken[static_cast<size_t>(d)] = true;
    }
    for (size_t d : strong) {
        if (!taken[d]) startTrack(frame, detections[d].box, timeMs);
    }
}

void Tracks::seekBack(double timeMs) {
    // Back in the video: nothing was seen later than now, and the trails begin here.
    for (Track& track : tracks_) {
        track.lastSeenMs = std::min(track.lastSeenMs, timeMs);
        track.trail.clear();
        track.trailMs.clear();
    }
}

void Tracks::predict() {
    for (Track& track : tracks_) {
        track.box = boxOfState(track.filter.predict());
        track.cued = false;
        track.weak = false;
    }
}

std::vector<int> Tracks::match(const cv::Mat& frame, const std::vector<Detection>& detections,
                               const std::vector<size_t>& strong, const std::vector<size_t>& weak) {
    std::vector<cv::Mat> looks(detections.size());
    for (size_t d : strong) looks[d] = lookOf(frame, detections[d].box);
    std::vector<int> detectionOf(tracks_.size(), -1);

    // The first stage: every track, the strong detections, on overlap and look.
    std::vector<size_t> every(tracks_.size());
    for (size_t t = 0; t < tracks_.size(); t++) every[t] = t;
    const auto overlapAndLook = [&](size_t t, size_t d) {
        const Track& track = tracks_[t];
        const double apart = 1.0 - overlap(track.box, detections[d].box);
        const double unlike =
            track.look.empty() || looks[d].empty() ? apart : 1.0 - likeness(track.look, looks[d]);
        // No overlap: only a lost track whose predicted path may have led there, found by
        // its look (the cost then stays under the gate only for a close look).
        const bool reachable =
            apart < 1.0 || (track.missed > 0 && onPredictedPath(track, detections[d].box));
        return reachable ? (1.0 - settings_.lookWeight) * apart + settings_.lookWeight * unlike
                         : settings_.gate;
    };
    matchStage(every, strong, settings_.gate, overlapAndLook, &detectionOf);

    // The second stage: the tracks left, the weak detections, on overlap alone.
    std::vector<size_t> left;
    for (size_t t = 0; t < tracks_.size(); t++) {
        if (detectionOf[t] < 0) left.push_back(t);
    }
    const auto apart = [&](size_t t, size_t d) {
        return 1.0 - overlap(tracks_[t].box, detections[d].box);
    };
    matchStage(left, weak, settings_.gate, apart, &detectionOf);
    for (size_t t : left) tracks_[t].weak = detectionOf[t] >= 0;
    return detectionOf;
}

void Tracks::correct(const cv::Mat& frame, const std::vector<Detection>& detections,
                     const std::vector<int>& detectionOf, double timeMs) {
    for (size_t t = 0; t < tracks_.size(); t++) {
        Track& track = tracks_[t];
        if (detectionOf[t] < 0) {
            // Carried by its prediction, its look unlearnt.
            track.missed++;
            track.matchesInARow = 0;
            continue;
        }
        const Detection& seen = detections[static_cast<size_t>(detectionOf[t])];
        if (!track.weak) {
            track.filter.correct(measurementOf(seen.box));
            matched(track, frame, seen.box, timeMs);
            continue;
        }
        // A weak detection (a moving region, which may hold others with the track or only a
        // part of it) measures the box less exactly: its noise is a strong one's over the
        // square of its score, and the track's box is the filter's estimate rather than the
        // detection's.
        const cv::Mat strong = track.filter.measurementNoiseCov.clone();
        track.filter.measurementNoiseCov /= std::max(0.01, seen.score * seen.score);
        track.filter.correct(measurementOf(seen.box));
        strong.copyTo(track.filter.measurementNoiseCov);
        matched(track, frame, boxOfState(track.filter.statePost), timeMs);
    }
}

void Tracks::extendTrails(double timeMs) {
    for (Track& track : tracks_) {
        track.trail.push_back(centreOf(track.box));
        track.trailMs.push_back(timeMs);
        while (timeMs - track.trailMs.front() > TRAIL_MS) {
            track.trail.pop_front();
            track.trailMs.pop_front();
        }
    }
}

void Tracks::endLost(double timeMs) {
    // Tentative tracks end at their first miss, confirmed ones once lost for too long.
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [&](const Track& track) {
                                     const double keep = track.chosen ? settings_.keepChosenMs
                                                                      : settings_.keepLostMs;
                                     return track.missed > 0 &&
                                            (!track.confirmed || timeMs - track.lastSeenMs > keep);
                                 }),
                  tracks_.end());
}

}  // namespace app
