// The tracker kinds: which exist, which can be made here, and choosing one.

#ifndef TIRN_VIDEO_TRACKERS_HPP
#define TIRN_VIDEO_TRACKERS_HPP

#include <string>
#include <vector>

#include "tracking/tracking_state.hpp"

namespace app {

/// The tracker kinds, in the order the program lists them: "BOOSTING", "MIL", "KCF",
/// "TLD", "MEDIANFLOW", "GOTURN", "MOSSE", "CSRT".
const std::vector<std::string>& trackerKinds();

/// The environment variable that names the folder of GOTURN's network files.
const char* const GOTURN_FOLDER_VARIABLE = "TIRN_GOTURN_DIR";

/// The folder holding GOTURN's network files, goturn.prototxt and goturn.caffemodel: the
/// first of the folder TIRN_GOTURN_DIR names, the program's own folder and the current
/// folder that holds both. Empty when none does.
std::string goturnFolder();

/// Whether `kind` is a kind of trackerKinds() that can be made here.
bool trackerAvailable(const std::string& kind);

/// Makes `kind` (a name of trackerKinds()) the kind of the next start. A kind that cannot
/// be had here (GOTURN without its network files) is refused with a line on standard error
/// saying why, and the kind stays as it was.
bool chooseTracker(TrackingState& tracking, const std::string& kind);

/// Replaces the tracker by a fresh one of the chosen kind, made by the record's tracker
/// maker. A kind it cannot make leaves the tracker as it was.
void createTracker(TrackingState& tracking);

/// Longest box a TLD tracker starts on, as its long side over its short side: OpenCV's TLD
/// crashes on longer ones, so its init refuses them with an error.
const double MAX_TLD_ASPECT = 20.0;

/// Shortest side, in whole pixels, of a box BOOSTING and MIL start on: on a side of one pixel
/// OpenCV's never return from their start or their first update, so their init refuses such
/// boxes with an error.
const int MIN_SAMPLED_SIDE = 2;

/// Largest box, in pixels of area, that a tracker follows at the picture's own size: a
/// larger one is followed on a picture reduced until the box is this large, and its result
/// scaled back.
const double MAX_TRACKED_AREA = 160.0 * 160.0;

/// `inner` wrapped so that it follows boxes larger than MAX_TRACKED_AREA on a reduced
/// picture; boxes go in and come out in the picture's pixels.
cv::Ptr<cv::legacy::Tracker> reducedTracker(cv::Ptr<cv::legacy::Tracker> inner);

}  // namespace app

#endif  // TIRN_VIDEO_TRACKERS_HPP
