// Scenes with known true boxes: people cut out of a clip against its median background, with
// their own walking frames, drawn over that background along chosen paths.

#ifndef TIRN_BENCH_SCENES_HPP
#define TIRN_BENCH_SCENES_HPP

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "walkers.hpp"

namespace bench {

/// One walker of the clip, cut out of consecutive frames: in each, the colour patch of its
/// blob's bounding box and the blob's mask (255 on the walker) of the same size.
struct Sprite {
    std::vector<cv::Mat> patches;
    std::vector<cv::Mat> masks;
    int firstFrame = 0;  ///< the clip's frame of the first patch
    cv::Point start;     ///< the blob box's bottom centre in the first frame
    double stepX = 0;    ///< mean horizontal step per frame, in pixels (sign: its heading)
    double stepY = 0;    ///< mean vertical step per frame
    int height = 0;      ///< median patch height
    cv::Scalar colour;   ///< mean colour under its masks
};

/// The walkers of the clip at `path` followed for at least `minFrames` frames while their
/// paths can be told apart (see continuation), longest first; each path gives one sprite,
/// cut from the frames scaled to the size of `clip`'s backgrounds.
std::vector<Sprite> cutWalkers(const std::string& path, const ClipBackground& clip, int minFrames);

/// Where a person of a scene is at a moment: the bottom centre of their box, and their size
/// as a share of the scene's standard height (BASE_HEIGHT).
struct Waypoint {
    double seconds;
    cv::Point2d foot;
    double scale;
};

/// The standard height of a person at scale 1, in pixels of a 960 by 540 scene.
const double BASE_HEIGHT = 130.0;

/// A person of a scene: a sprite walked along straight lines between waypoints (it holds
/// the first before the first waypoint and the last after the last). The sprite's frames
/// advance one per scene frame while the person moves and stand while they stand; it faces
/// where it goes. Of two things that overlap, the one whose foot is lower in the picture is
/// nearer and hides the other.
struct Person {
    int sprite;
    int phase = 0;  ///< the sprite's frame at the start
    std::vector<Waypoint> path;
};

/// A pillar standing on the ground: it hides whatever stands behind it (foot higher up).
struct Pillar {
    cv::Rect area;
};

/// A scene: the first person is the one chosen, selected by their true box in frame 0.
struct Scene {
    std::string name;
    bool lookAlike = false;  ///< holds a copy of the chosen person (the same sprite)
    int frames = 0;
    std::vector<Person> people;
    std::vector<Pillar> pillars;
};

/// One frame of a scene and its truth.
struct SceneFrame {
    cv::Mat picture;              ///< 8-bit, three channels, the background's size
    std::vector<cv::Rect> boxes;  ///< each person's true box (the bounding box of their whole
                                  ///< mask, hidden parts included, clipped to the picture)
    std::vector<double> visible;  ///< each person's share of their mask seen in the picture
};

/// Draws scenes over a background with the sprites.
class SceneMaker {
  public:
    SceneMaker(std::vector<Sprite> sprites, cv::Mat background, double fps);

    /// The eight standard scenes of `seconds` each (see the benchmark's --help): crossings in
    /// front and behind, a look-alike crossing and one walking alongside, a pillar, walking
    /// toward the camera, standing still for 3 s, three crossings in turn. Needs at least four
    /// sprites.
    std::vector<Scene> standardScenes(double seconds) const;

    /// A crowd of `seconds` made from `seed` (the same seed, the same scene): 3 to 15 people
    /// (`people` when given), as many as in the other seed of its pair (1 and 2, 3 and 4),
    /// each entering at an edge or standing in the picture at the start and walking across,
    /// some of them two side by side, some stopping on the way; they cross one another in
    /// front and behind, and a pillar may stand in the way. A sprite may walk twice in one
    /// crowd: look-alikes. Sets `lookAlike` when it does.
    Scene crowdScene(unsigned seed, double seconds, int people = 0) const;

    /// Frame `frame` of `scene`.
    void render(const Scene& scene, int frame, SceneFrame& out) const;

    double fps() const { return fps_; }
    const cv::Mat& background() const { return background_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }

  private:
    std::vector<Sprite> sprites_;
    cv::Mat background_;
    double fps_;
};

}  // namespace bench

#endif  // TIRN_BENCH_SCENES_HPP
