// Everyone who moves, followed at once: tracking by detection. Each frame's detections are
// matched to the known tracks, each predicted by a Kalman filter, by one optimal assignment
// on a cost of overlap and look; a track is confirmed after a few matches, kept while lost
// for a while, and found again by its look where its predicted path may have led (within
// the 95% ellipse of the filter's uncertainty, which widens while it is unseen).

#ifndef TIRN_VIDEO_TRACKS_HPP
#define TIRN_VIDEO_TRACKS_HPP

#include <deque>
#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>
#include <vector>

namespace app {

/// Something seen in one frame: a person the detector found (with its score), or a moving
/// region no person explains.
struct Detection {
    cv::Rect2d box;
    double score = 1.0;  ///< the detector's confidence, from 0 to 1
};

/// How long the chosen track is kept while lost by default, in ms of video.
constexpr double KEEP_CHOSEN_MS = 10000.0;

/// The few settings of the tracks, each with its meaning.
struct TracksSettings {
    /// The cost at or above which a track and a detection are never matched. The cost is
    /// 1 - overlap of the track's predicted box and the detection, mixed with the distance of
    /// their looks by `lookWeight`.
    double gate = 0.8;
    /// The share of the cost that is the distance of the looks (colour histograms), from 0
    /// (overlap alone) to 1 (look alone).
    double lookWeight = 0.3;
    /// Detections scoring this or more are matched first; weaker ones are matched, on overlap
    /// alone, only to the tracks the first matching left, and never start a track (the second
    /// matching of ByteTrack).
    double strongScore = 0.5;
    /// Matches, in a row, that confirm a new track.
    int confirmMatches = 3;
    /// How long a lost track is kept, in ms of video, to be found again.
    double keepLostMs = 3000.0;
    /// How long the chosen track (choose) is kept while lost: the user asked for that one.
    double keepChosenMs = KEEP_CHOSEN_MS;
};

/// One followed identity.
struct Track {
    int id = 0;              ///< from 1 once confirmed, never given twice; 0 before
    cv::Rect2d box;          ///< where it is: the matched detection, or the prediction
    bool confirmed = false;  ///< matched confirmMatches times in a row once
    int matchesInARow = 0;
    int missed = 0;  ///< frames in a row without a match (0 while seen)
    double lastSeenMs = 0.0;
    std::deque<cv::Point2d> trail;  ///< its centres of the last TRAIL_MS, oldest first
    std::deque<double> trailMs;     ///< the time of each centre of the trail
    cv::Mat look;                   ///< its colour histogram (lookOf), learnt while matched
    cv::KalmanFilter filter;        ///< centre, size and their velocities
    bool chosen = false;            ///< the one the user chose (choose)
    bool cued = false;              ///< seen in the last frame by the cue (cue)
    bool weak = false;              ///< matched in the last frame by a weak detection
};

/// The tracks of a video, frame after frame.
class Tracks {
  public:
    explicit Tracks(TracksSettings settings = TracksSettings()) : settings_(settings) {}

    /// Predicts every track to the frame at `timeMs`, matches the `detections` seen in
    /// `frame` (8-bit BGR) to them, starts tentative tracks on strong detections no track
    /// took, and ends the tracks lost for longer than keepLostMs (and tentative ones at their
    /// first miss). A time before the last update's (a seek back) counts every track as last
    /// seen then at the latest, and starts their trails anew.
    void update(const cv::Mat& frame, const std::vector<Detection>& detections, double timeMs);

    /// The next update's frame does not follow the last one's (a seek, a rewind, frames
    /// these tracks did not see): who is who cannot be told across the jump, so every track
    /// ends but the chosen one, which the user asked for and which goes on from where it was;
    /// its trail starts anew.
    void jumped();

    /// Every track, confirmed or not, in the order they started.
    const std::vector<Track>& all() const { return tracks_; }

    /// Makes the track `box` lies on the chosen one: of the tracks whose box (after the last
    /// update) overlaps `box` by CHOSEN_OVERLAP or more, the one overlapping most, confirmed
    /// at once; without one, a confirmed track started on `box`, its look learnt from
    /// `frame` at `timeMs`. An earlier choice is forgotten. Returns the chosen track's id.
    int choose(const cv::Mat& frame, const cv::Rect2d& box, double timeMs);

    /// Forgets the choice: the chosen track goes on as any other.
    void forgetChoice();

    /// The chosen track; null when there is none (never chosen, forgotten, or lost for longer
    /// than keepChosenMs).
    const Track* chosen() const;

    /// Gives `box`, another tracker's answer for the frame of the last update, as a sighting
    /// of the chosen track where the detector sees no one: it is taken when no detection
    /// matched the track in that frame and no strong one touches `box` (where the detector
    /// sees people and not the chosen one, another tracker's box is as likely on one of
    /// them), when it overlaps the track's predicted box by CHOSEN_OVERLAP or
    /// more, looks like the track (likeness CUE_LIKENESS or more: a tracker stuck on the
    /// ground where the chosen one went behind something does not), and overlaps no other
    /// track seen in that frame more; `frame` is the frame of that update. True when taken;
    /// the track is then seen at `box`, its look unlearnt. This is how something no detector
    /// sees, a still object or a person standing still, is followed.
    bool cue(const cv::Mat& frame, const cv::Rect2d& box, double timeMs);

    /// The least overlap of a selection with a track that makes that track the chosen one,
    /// and of a cue with the chosen track's prediction.
    static constexpr double CHOSEN_OVERLAP = 0.3;
    /// The least likeness of a cue's look to the chosen track's (1 the same colours, 0 none
    /// in common).
    static constexpr double CUE_LIKENESS = 0.5;

    /// How long a trail is kept, in ms of video.
    static constexpr double TRAIL_MS = 3000.0;

  private:
    // The steps of update, in their order.
    void seekBack(double timeMs);
    void predict();
    /// For each track, the detection it is matched to, or -1: the strong detections first,
    /// then the weak ones for the tracks left.
    std::vector<int> match(const cv::Mat& frame, const std::vector<Detection>& detections,
                           const std::vector<size_t>& strong, const std::vector<size_t>& weak);
    void correct(const cv::Mat& frame, const std::vector<Detection>& detections,
                 const std::vector<int>& detectionOf, double timeMs);
    void extendTrails(double timeMs);
    void endLost(double timeMs);
    void startTrack(const cv::Mat& frame, const cv::Rect2d& box, double timeMs);
    void matched(Track& track, const cv::Mat& frame, const cv::Rect2d& box, double timeMs);

    TracksSettings settings_;
    std::vector<cv::Rect2d> people_;  // the strong detections of the last update
    std::vector<Track> tracks_;
    int nextId_ = 1;
    double lastMs_ = 0.0;  // the time of the last update
};

}  // namespace app

#endif  // TIRN_VIDEO_TRACKS_HPP
