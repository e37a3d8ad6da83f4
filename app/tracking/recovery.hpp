// What keeps a follow on the object chosen: its look, its path and its size, learnt while the
// tracker holds it; drift taken for loss; a search among what moves when it is lost.

#ifndef TIRN_VIDEO_RECOVERY_HPP
#define TIRN_VIDEO_RECOVERY_HPP

#include <deque>
#include <opencv2/core.hpp>
#include <vector>

namespace app {

/// How long a lost object is searched for, in seconds of the video; then the search stops
/// and the failure notice stays until the next selection.
const double SEARCH_LIMIT_S = 10.0;

/// What the recovery made of one update.
enum class RecoveryVerdict {
    Following,  ///< the tracker's box holds the object
    Refitted,   ///< following, at `box` fitted anew to the moving object: the tracker must
                ///< start again there
    Searching,  ///< lost (the tracker failed, or drifted off the object): searched for
    Recovered,  ///< lost, and found again at `box`: the tracker must start again there
    Stopped,    ///< lost for longer than SEARCH_LIMIT_S: no more searching
};

/// One update's verdict.
struct RecoveryStep {
    RecoveryVerdict verdict = RecoveryVerdict::Following;
    cv::Rect2d box;  ///< the object's box, when following or recovered
};

/// A candidate the search weighed: where, how alike the object it looks, and its score.
struct RecoveryCandidate {
    cv::Rect2d box;
    double likeness = 0.0;  ///< 1 - the Bhattacharyya distance of the colour histograms
    double score = 0.0;     ///< the likeness less a penalty for the distance from the prediction
};

/// The recovery of one follow. start() learns the object from the selection; step() judges
/// each update of the tracker.
///
/// While the tracker reports success, the box must still look like the object (colour
/// histogram of its middle, likeness at least DRIFT_LIKENESS) and, when the object was
/// moving, must not lie on nothing that moves for DRIFT_STILL_FRAMES frames in a row;
/// otherwise the update counts as lost. A sure update (likeness SURE_LIKENESS or more)
/// teaches the look slowly and the path.
///
/// While the object moves, the box is also set right: a moving region nearby that fits the
/// object clearly better (and lies no farther from its path than the box) takes it, a
/// recovery (the box slips off it); the one moving region on the box, about the object's
/// size and look but overlapping the box less than REFIT_IOU, takes it too, a refit: for a
/// box that trails the object, or one that does not fit it (an object growing or shrinking,
/// coming out whole from behind something, or a box grown over something that passed). A
/// region holding the box, or held by it, must also be of the box's shape. Two moving things
/// on the box are left to the tracker, and so is the box while its region is the object
/// merged with something that moved near it before (a person crossing behind): until the
/// region is about the object's size again.
///
/// While lost, each frame's candidates are the tracker's own answer and boxes of the
/// object's size on the moving regions near the position predicted from its path (the
/// search widens with the time lost). A candidate is taken when it matches the look well
/// enough and clearly better than every other candidate elsewhere: two alike are waited on
/// until a frame tells them apart. After SEARCH_LIMIT_S of video lost, the search stops.
class Recovery {
  public:
    /// Least likeness of the box while following; below it the tracker has drifted.
    static constexpr double DRIFT_LIKENESS = 0.45;
    /// Likeness from which a following update teaches the look.
    static constexpr double SURE_LIKENESS = 0.65;
    /// Least likeness of a candidate that is taken.
    static constexpr double MATCH_LIKENESS = 0.55;
    /// How much better the best candidate must score than any other elsewhere.
    static constexpr double CLEAR_MARGIN = 0.08;
    /// Frames in a row on nothing that moves, after moving, that count as drift.
    static constexpr int DRIFT_STILL_FRAMES = 5;
    /// While following, moving regions this many times the object's size from the box are
    /// looked at for a box slipping off it.
    static constexpr double CORRECTION_REACH = 0.75;
    /// A moving region up to this factor larger or smaller than the object, either way, is
    /// also a candidate as it stands: the object grown or shrunk.
    static constexpr double SIZE_CHANGE = 1.3;
    /// How much the share of moving pixels weighs beside the likeness when a box slipping
    /// off is weighed against the moving regions near it.
    static constexpr double MOTION_WEIGHT = 0.5;
    /// A region overlapping the box less than this is where the box slipped from.
    static constexpr double SLIPPED_IOU = 0.6;
    /// The one moving region on the box, about the object's size and look, that overlaps
    /// the box less than this takes the box, which trails the object or does not fit it.
    static constexpr double REFIT_IOU = 0.7;

    /// Learns the object in `box` of `frame` (8-bit, 1 or 3 channels); forgets everything of
    /// an earlier follow. Its path starts at the time of the first step.
    void start(const cv::Mat& frame, const cv::Rect2d& box);

    /// Judges an update of the tracker on `frame` at `timeMs`: `found` and `box` are what the
    /// tracker reported (the box inside the picture); `motion` marks what moves (8-bit,
    /// 255 for foreground, the frame's size; empty when unknown).
    RecoveryStep step(const cv::Mat& frame, const cv::Mat& motion, bool found,
                      const cv::Rect2d& box, double timeMs);

    /// Tells that the tracker could not start again on a recovered box: still lost.
    void restartFailed();

    bool searching() const { return lost_ && !stopped_; }
    bool stopped() const { return stopped_; }
    int recoveries() const { return recoveries_; }
    /// The candidates the last search weighed, best first.
    const std::vector<RecoveryCandidate>& candidates() const { return candidates_; }
    /// Where the object is expected at `timeMs`: its last box moved along its path.
    cv::Rect2d predicted(double timeMs) const;

  private:
    struct Sighting {
        cv::Point2d centre;
        double timeMs;
    };
    // Learns from a box followed: its path and size, and from `boxLook` (its look, empty
    // when not to learn from it) when sure.
    void follow(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box, double timeMs,
                const cv::Mat& boxLook);
    // The candidates within `radius` of `centre`, weighed, best first: the tracker's `box`
    // when `found`, and boxes on the moving regions there.
    void gather(const cv::Mat& frame, const cv::Mat& motion, bool found, const cv::Rect2d& box,
                cv::Point2d centre, double radius);
    // Follows whether the one moving region on `box` is the object merged with something
    // that moved near it before (and so larger than the object); notes what moves near it.
    void watchMerges(const cv::Mat& motion, const cv::Rect2d& box);
    // Whether `region` is within SIZE_CHANGE of the object's size both ways.
    bool aboutTheSize(const cv::Rect2d& region) const;
    // Whether the box of a moving object should be fitted anew to the one moving region on
    // it, which looks like the object and is about its size (or its whole, the box holding
    // a part); `better` receives it.
    bool refitted(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box,
                  double boxLikeness, cv::Rect2d& better) const;
    // The best candidate gathered, if it matches and no candidate elsewhere comes close.
    const RecoveryCandidate* clearBest() const;
    // Whether a moving region near the tracker's `box` fits the object clearly better than
    // the box does; `better` receives it.
    bool slippedOff(const cv::Mat& frame, const cv::Mat& motion, const cv::Rect2d& box,
                    double boxLikeness, double timeMs, cv::Rect2d& better);

    cv::Mat look_;                    // the object's colour histogram, summing to 1
    cv::Size2d size_;                 // its size when last followed
    std::deque<Sighting> path_;       // its last centres while followed, oldest first
    bool timed_ = false;              // the first centre's time is known
    double movingShare_ = 0.0;        // share of its box that moved, averaged over recent frames
    int stillFrames_ = 0;             // following frames in a row on nothing that moves
    std::vector<cv::Rect2d> others_;  // the moving regions near the box but not its own
    bool merged_ = false;             // the box's region is the object merged with something
    bool lost_ = false;
    bool stopped_ = false;
    double lostSinceMs_ = 0.0;
    int recoveries_ = 0;
    std::vector<RecoveryCandidate> candidates_;
};

/// The colour histogram the recovery compares: of the middle of `box` (where the object is,
/// not its background), 8 bins a channel, summing to 1. Empty for a box outside `frame`.
cv::Mat lookOf(const cv::Mat& frame, const cv::Rect2d& box);

/// 1 for two identical histograms, 0 for two with nothing in common.
double likeness(const cv::Mat& look, const cv::Mat& other);

}  // namespace app

#endif  // TIRN_VIDEO_RECOVERY_HPP
