// What is in a frame to follow: the people OpenCV's pedestrian detector finds where the
// background model sees motion, and the moving regions no person explains.

#ifndef TIRN_VIDEO_DETECTOR_HPP
#define TIRN_VIDEO_DETECTOR_HPP

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>
#include <vector>

#include "tracking/tracks.hpp"

namespace app {

/// The detector's settings.
struct DetectorSettings {
    /// How much the picture round what moves is enlarged for the pedestrian detector, whose
    /// window finds people about 100 pixels high: the default video's are 64 to 127.
    double enlarge = 1.6;
    /// The ratio of one size the pedestrian detector looks for to the next (OpenCV's own).
    double scaleStep = 1.05;
    /// Pixels of margin round a moving region, in the frame's own pixels.
    int margin = 40;
    /// The detector's box holds margin round the person: the share of its width and of its
    /// height kept, about the middle.
    double keepWidth = 0.6;
    double keepHeight = 0.8;
    /// Moving regions smaller than this many pixels are noise.
    int minRegionArea = 400;
    /// The score of a moving region no person explains (a car, a dog, a ball): below
    /// TracksSettings::strongScore it only keeps a track up, and starts none.
    double regionScore = 0.3;
};

/// Finds people and moving things in frames.
class Detector {
  public:
    explicit Detector(DetectorSettings settings = DetectorSettings());

    /// The detections of `frame` (8-bit BGR), where `motion` (8-bit, 255 where the background
    /// model marks foreground, at the frame's size) says something moves. A person's score
    /// is the detector's, squashed to 0 to 1. Where `focus` is not empty, people are looked
    /// for only inside it (the moving regions are all given still): the cost of one person's
    /// surroundings instead of the whole picture's.
    std::vector<Detection> detect(const cv::Mat& frame, const cv::Mat& motion,
                                  const cv::Rect& focus = cv::Rect());

    const DetectorSettings& settings() const { return settings_; }

  private:
    DetectorSettings settings_;
    cv::HOGDescriptor hog_;
};

}  // namespace app

#endif  // TIRN_VIDEO_DETECTOR_HPP
