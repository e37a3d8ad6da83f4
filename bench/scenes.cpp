#include "scenes.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <utility>

#include "sources/frame_source.hpp"

namespace bench {

namespace {

// A pixel of a walker's blob is cut out with it when its grey level differs from the median
// background by more than this.
const int CUT_THRESHOLD = 15;

// A walker being cut out: its sprite so far and where its blob was last.
struct Cutting {
    Sprite sprite;
    cv::Rect last;
};

// Closes a path: one shorter than `minFrames` is dropped, otherwise the sprite gets its averages
// and is moved into `done`, which leaves `cutting` spent. `minFrames` has to be at least 2,
// because the steps are divided by n - 1.
void finish(Cutting& cutting, int minFrames, std::vector<Sprite>& done) {
    Sprite& s = cutting.sprite;
    const int n = static_cast<int>(s.patches.size());
    if (n < minFrames) return;
    // The foot is the bottom centre of the box, measured as `start` was. A walk from x 100 to x
    // 400 over 31 frames has 30 steps, so stepX is 10.
    const cv::Point end(cutting.last.x + cutting.last.width / 2, cutting.last.br().y);
    s.stepX = double(end.x - s.start.x) / (n - 1);
    s.stepY = double(end.y - s.start.y) / (n - 1);
    std::vector<int> heights;
    cv::Scalar sum;
    for (int i = 0; i < n; ++i) {
        heights.push_back(s.patches[i].rows);
        // The mean is taken under the mask, so the street around the walker does not tint the
        // colour. Each frame then weighs the same, however large its blob.
        sum += cv::mean(s.patches[i], s.masks[i]);
    }
    // The median keeps a few badly cut frames from changing the height that render scales by. For
    // an even count it is the upper middle one: 120, 124, 126, 130 gives 126.
    std::nth_element(heights.begin(), heights.begin() + n / 2, heights.end());
    s.height = heights[n / 2];
    s.colour = sum / n;
    done.push_back(std::move(s));
}

// Where `path` is at `seconds`: its foot and scale.
Waypoint at(const std::vector<Waypoint>& path, double seconds) {
    // `path` must hold at least one waypoint, in order of time. Before its first time the person
    // waits at the first waypoint, and after its last they stay at the last.
    if (seconds <= path.front().seconds) return path.front();
    for (size_t i = 1; i < path.size(); ++i) {
        const Waypoint& a = path[i - 1];
        const Waypoint& b = path[i];
        if (seconds > b.seconds) continue;
        // The share of the way from a to b. Halfway from {0, x 150} to {15, x 810}, at 7.5 s, f is
        // 0.5 and the foot is at x 480.
        const double f =
            b.seconds > a.seconds ? (seconds - a.seconds) / (b.seconds - a.seconds) : 1;
        return {seconds, a.foot + f * (b.foot - a.foot), a.scale + f * (b.scale - a.scale)};
    }
    return path.back();
}

// Moves below this many pixels between two frames count as standing.
const double STANDING_STEP = 0.05;

// Whether a person heading by `dx` shows their sprite mirrored: when they go the other way
// than the walker of the clip went. Going nearly straight up or down keeps the last heading.
const double SIDEWAYS_STEP = 0.3;

// The mirrored sprite's frame, its walking frame at `frame` and its facing.
struct Pose {
    int index = 0;
    bool mirrored = false;
    Waypoint where;
};

// Replays the walk from the start up to `frame`, because the sprite's frame depends on how many
// steps were really walked and the facing on the last sideways move. The work grows with `frame`,
// but nothing has to be kept between calls.
Pose poseAt(const Person& person, const Sprite& sprite, double fps, int frame) {
    Pose pose;
    int walked = 0;
    Waypoint previous = at(person.path, 0.0);
    for (int f = 1; f <= frame; ++f) {
        const Waypoint now = at(person.path, f / fps);
        const cv::Point2d step = now.foot - previous.foot;
        // Only frames with a move advance the sprite, so the legs freeze while a person stands.
        if (std::hypot(step.x, step.y) > STANDING_STEP) ++walked;
        // The product is negative when the two directions differ: a step of -2 against a stepX of
        // 1.5 gives -3, so the sprite is mirrored.
        if (std::abs(step.x) > SIDEWAYS_STEP) pose.mirrored = step.x * sprite.stepX < 0;
        previous = now;
    }
    // Frame 0 has no step before it, so the facing comes from the first part of the path that goes
    // sideways.
    if (frame == 0) {
        // Facing where the first move goes.
        for (size_t i = 1; i < person.path.size(); ++i) {
            const double dx = person.path[i].foot.x - person.path[i - 1].foot.x;
            if (std::abs(dx) > SIDEWAYS_STEP) {
                pose.mirrored = dx * sprite.stepX < 0;
                break;
            }
        }
    }
    const int n = static_cast<int>(sprite.patches.size());
    // The sprite repeats when its frames run out: with 40 frames, phase 20 and 35 walked steps, 55
    // wraps to frame 15.
    pose.index = (person.phase + walked) % n;
    pose.where = previous;
    return pose;
}

// The pillar's stone: lighter in the middle, as a round column lit from the front.
void drawPillar(cv::Mat& picture, const cv::Rect& area) {
    const cv::Rect inside = area & cv::Rect(0, 0, picture.cols, picture.rows);
    for (int x = inside.x; x < inside.br().x; ++x) {
        // Measured from the whole pillar, not its clipped part, so a pillar cut by the picture's
        // edge keeps its shading. At width 70 the first column gives about -0.99 and a light of
        // 0.63; the middle gives nearly 1.
        const double across = (x - area.x + 0.5) / area.width * 2 - 1;  // -1 to 1
        const double light = 0.55 + 0.45 * std::sqrt(std::max(0.0, 1 - across * across));
        cv::line(picture, {x, inside.y}, {x, inside.br().y - 1},
                 cv::Scalar(150 * light, 165 * light, 175 * light));
    }
    for (int y = area.y + 40; y < inside.br().y; y += 80) {
        cv::line(picture, {inside.x, y}, {inside.br().x - 1, y}, cv::Scalar(90, 100, 105));
    }
}

}  // namespace

// A path goes on only while its continuation is beyond doubt; otherwise it is closed, so that one
// sprite does not mix two people. Paths of the same length keep the order in which they were
// closed.
std::vector<Sprite> cutWalkers(const std::string& path, const ClipBackground& clip, int minFrames) {
    std::vector<Sprite> done;
    cv::VideoCapture capture(path);
    std::vector<Cutting> open;
    cv::Mat raw, scaled, labels;
    for (int frame = 0; capture.read(raw); ++frame) {
        app::scaleFrame(raw, clip.colour.size(), scaled);
        const cv::Mat grey = toGrey(scaled);
        const std::vector<Blob> blobs = findWalkers(foreground(grey, clip.grey), &labels);
        // What is cut: the pixels of the blob that differ from the background themselves, not
        // the street the blob's closing took in around the legs.
        cv::Mat differs;
        cv::absdiff(grey, clip.grey, differs);
        cv::threshold(differs, differs, CUT_THRESHOLD, 255, cv::THRESH_BINARY);
        // Closes small holes where the walker's grey is close to the background's.
        cv::morphologyEx(differs, differs, cv::MORPH_CLOSE,
                         cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        const std::vector<cv::Rect> boxes = walkerBoxes(blobs);
        // Each open path goes on with its one clear continuation, unless another path claims
        // the same blob.
        std::vector<int> next(open.size());
        std::vector<int> claims(blobs.size(), 0);
        for (size_t i = 0; i < open.size(); ++i) {
            next[i] = continuation(open[i].last, boxes);
            if (next[i] >= 0) ++claims[static_cast<size_t>(next[i])];
        }
        std::vector<Cutting> still;
        std::vector<size_t> held;  // the blob each path of `still` holds in this frame
        for (size_t i = 0; i < open.size(); ++i) {
            // When two paths claim one blob, as when walkers merge, both end here.
            if (next[i] >= 0 && claims[static_cast<size_t>(next[i])] == 1) {
                held.push_back(static_cast<size_t>(next[i]));
                open[i].last = boxes[held.back()];
                still.push_back(std::move(open[i]));
            } else {
                finish(open[i], minFrames, done);
            }
        }
        for (size_t b = 0; b < blobs.size(); ++b) {
            // A contested blob starts no path in this frame either; if it is still there unclaimed
            // in the next one, it starts a new path then.
            if (claims[b] > 0) continue;
            Cutting cutting;
            cutting.last = boxes[b];
            cutting.sprite.firstFrame = frame;
            cutting.sprite.start = {boxes[b].x + boxes[b].width / 2, boxes[b].br().y};
            still.push_back(std::move(cutting));
            held.push_back(b);
        }
        // `still` and `held` were filled in step, so the same index gives a path and its blob.
        for (size_t i = 0; i < still.size(); ++i) {
            const Blob& blob = blobs[held[i]];
            // The clone is needed: the box is only a view into `scaled`, which the next frame
            // reuses.
            still[i].sprite.patches.push_back(scaled(blob.box).clone());
            // The label keeps out other blobs that reach into this box.
            still[i].sprite.masks.push_back((labels(blob.box) == blob.label) & differs(blob.box));
        }
        open = std::move(still);
    }
    // Paths that last to the end of the clip have not been closed yet.
    for (Cutting& cutting : open) finish(cutting, minFrames, done);
    std::stable_sort(done.begin(), done.end(), [](const Sprite& a, const Sprite& b) {
        return a.patches.size() > b.patches.size();
    });
    return done;
}

SceneMaker::SceneMaker(std::vector<Sprite> sprites, cv::Mat background, double fps)
    : sprites_(std::move(sprites)), background_(std::move(background)), fps_(fps) {}

// Paints from far to near while `owner` records who is on top at each pixel; counting a person's
// remaining pixels afterwards gives their visible share.
void SceneMaker::render(const Scene& scene, int frame, SceneFrame& out) const {
    background_.copyTo(out.picture);
    const cv::Rect picture(0, 0, background_.cols, background_.rows);
    // Who painted each pixel last: a person's index, -2 for a pillar, -1 for none.
    cv::Mat owner(background_.size(), CV_32S, cv::Scalar(-1));
    const size_t count = scene.people.size();
    // Reset for each frame, since the caller may pass the same `out` again; a person outside the
    // picture keeps these values.
    out.boxes.assign(count, cv::Rect());
    out.visible.assign(count, 0.0);

    // Things far to near: by how low their foot is in the picture.
    struct Thing {
        double foot;
        int person;  // -1: a pillar
        size_t pillar;
    };
    std::vector<Thing> order;
    std::vector<Pose> poses(count);
    for (size_t p = 0; p < count; ++p) {
        const Person& person = scene.people[p];
        poses[p] = poseAt(person, sprites_[static_cast<size_t>(person.sprite)], fps_, frame);
        order.push_back({poses[p].where.foot.y, static_cast<int>(p), 0});
    }
    for (size_t i = 0; i < scene.pillars.size(); ++i) {
        order.push_back({double(scene.pillars[i].area.br().y), -1, i});
    }
    // At equal feet the stable sort leaves people before pillars, so the pillar is painted over
    // the person.
    std::stable_sort(order.begin(), order.end(),
                     [](const Thing& a, const Thing& b) { return a.foot < b.foot; });

    std::vector<int> maskArea(count, 0);
    for (const Thing& thing : order) {
        if (thing.person < 0) {
            const cv::Rect area = scene.pillars[thing.pillar].area;
            drawPillar(out.picture, area);
            // Taking over these pixels lowers the visible share of people already painted there.
            owner(area & picture).setTo(-2);
            continue;
        }
        const size_t p = static_cast<size_t>(thing.person);
        const Sprite& sprite = sprites_[static_cast<size_t>(scene.people[p].sprite)];
        const Pose& pose = poses[p];
        // Uses the sprite's median height rather than this patch's own, so the figure keeps its
        // natural rise and fall from frame to frame. At waypoint scale 1 the median frame is
        // BASE_HEIGHT tall.
        const double scale = pose.where.scale * BASE_HEIGHT / sprite.height;
        cv::Mat patch, mask;
        const cv::Mat& source = sprite.patches[static_cast<size_t>(pose.index)];
        // At least one pixel each way, because cv::resize refuses an empty size.
        const cv::Size size(std::max(1, cvRound(source.cols * scale)),
                            std::max(1, cvRound(source.rows * scale)));
        cv::resize(source, patch, size, 0, 0, cv::INTER_LINEAR);
        // Nearest keeps the mask at 0 or 255. Blended edge values would count as set and widen the
        // figure.
        cv::resize(sprite.masks[static_cast<size_t>(pose.index)], mask, size, 0, 0,
                   cv::INTER_NEAREST);
        if (pose.mirrored) {
            cv::flip(patch, patch, 1);
            cv::flip(mask, mask, 1);
        }
        // Counted before clipping, so parts beyond the picture's edge count as hidden.
        maskArea[p] = cv::countNonZero(mask);
        // Puts the bottom centre on the foot: a 60 by 150 patch at foot (400, 400) starts at (370,
        // 250).
        const cv::Rect placed(cvRound(pose.where.foot.x - size.width / 2.0),
                              cvRound(pose.where.foot.y) - size.height, size.width, size.height);
        const cv::Rect shown = placed & picture;
        if (maskArea[p] == 0 || shown.area() == 0) continue;
        // The same part in the patch's own coordinates: placed at x -20, the patch is read from
        // its column 20.
        const cv::Rect inPatch(shown.tl() - placed.tl(), shown.size());
        patch(inPatch).copyTo(out.picture(shown), mask(inPatch));
        owner(shown).setTo(static_cast<int>(p), mask(inPatch));
        std::vector<cv::Point> points;
        cv::findNonZero(mask, points);
        // The box spans the whole figure within the picture, including what nearer things cover.
        out.boxes[p] = (cv::boundingRect(points) + placed.tl()) & picture;
    }
    for (size_t p = 0; p < count; ++p) {
        if (maskArea[p] == 0) continue;
        // With 4500 of 6000 mask pixels still owned, the share is 0.75.
        out.visible[p] = double(cv::countNonZero(owner == static_cast<int>(p))) / maskArea[p];
    }
}

// Writes eight scripts, with the person to follow always first in `people`. At least two sprites
// are needed, or the search for others below finds nobody.
std::vector<Scene> SceneMaker::standardScenes(double seconds) const {
    // The people: sprites whose looks differ (mean colours apart), longest walks first.
    std::vector<int> distinct;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        bool apart = true;
        for (int j : distinct) {
            // Colours that differ by 10 in each of three channels are 17.3 apart, so too alike; by
            // 15 they are 26 apart and both stay.
            if (cv::norm(sprites_[i].colour - sprites_[static_cast<size_t>(j)].colour) < 20) {
                apart = false;
            }
        }
        if (apart) distinct.push_back(static_cast<int>(i));
    }
    // With fewer than four distinct looks, the longest remaining sprites fill up, so that the
    // chosen person can have three different companions.
    for (size_t i = 0; distinct.size() < 4 && i < sprites_.size(); ++i) {
        if (std::find(distinct.begin(), distinct.end(), int(i)) == distinct.end()) {
            distinct.push_back(static_cast<int>(i));
        }
    }
    const int frames = cvRound(seconds * fps_);
    // Times are given for a 15 s scene and stretched to `seconds`.
    const double k = seconds / 15.0;
    auto walk = [k](std::vector<Waypoint> path) {
        for (Waypoint& w : path) w.seconds *= k;
        return path;
    };
    // The chosen person's usual walk: left to right across the middle of the ground.
    const std::vector<Waypoint> across = {{0, {150, 400}, 1.0}, {15, {810, 400}, 1.0}};

    std::vector<Scene> scenes;
    for (int s = 0; s < 8; ++s) {
        const size_t d = distinct.size();
        // The scenes take turns with the first three sprites.
        const int chosen = distinct[static_cast<size_t>(s) % std::min<size_t>(3, d)];
        std::vector<int> others;
        for (size_t i = 0; others.size() < 3; ++i) {
            // With s = 3 and four sprites the chosen is entry 0; the search starts at entry 0 too,
            // skips it and takes 1, 2 and 3. With fewer sprites it goes round again and repeats
            // some.
            const int candidate = distinct[(static_cast<size_t>(s) + 1 + i) % d];
            if (candidate != chosen) others.push_back(candidate);
        }
        // Starting the double half a sprite later keeps the two from stepping in unison.
        const int half = static_cast<int>(sprites_[static_cast<size_t>(chosen)].patches.size()) / 2;
        Scene scene;
        scene.frames = frames;
        scene.people.push_back({chosen, 0, walk(across)});
        switch (s) {
            case 0:
                // The lower foot, 450 against 400, puts the other person in front. They meet near
                // x 485 after about 7.6 s of the 15.
                scene.name = "crossed in front";
                scene.people.push_back(
                    {others[0], 0, walk({{0, {880, 450}, 1.1}, {15, {100, 450}, 1.1}})});
                break;
            case 1:
                scene.name = "crossed behind";
                scene.people.push_back(
                    {others[0], 0, walk({{0, {880, 360}, 0.9}, {15, {100, 360}, 0.9}})});
                break;
            case 2:
                scene.name = "look-alike crosses";
                scene.lookAlike = true;
                scene.people.push_back(
                    {chosen, half, walk({{0, {880, 440}, 1.05}, {15, {100, 440}, 1.05}})});
                break;
            case 3:
                scene.name = "look-alike alongside";
                scene.lookAlike = true;
                scene.people.push_back(
                    {chosen, half,
                     walk({{0, {230, 380}, 0.95}, {8, {520, 380}, 0.95}, {15, {900, 300}, 0.75}})});
                break;
            case 4:
                // The pillar's foot at 470 is below the walker's 400, so it covers them as they
                // pass x 445 to 515, about 6.7 to 8.3 s.
                scene.name = "behind a pillar";
                scene.pillars.push_back({cv::Rect(445, 0, 70, 470)});
                break;
            case 5:
                // The person grows almost threefold, and from about 2.8 s their foot is lower than
                // the other's, so they are in front when the two meet.
                scene.name = "toward the camera";
                scene.people[0].path = walk({{0, {430, 250}, 0.55}, {15, {560, 520}, 1.6}});
                scene.people.push_back(
                    {others[0], 0, walk({{0, {100, 300}, 0.65}, {15, {880, 300}, 0.65}})});
                break;
            case 6:
                scene.name = "stands still 3 s";
                scene.people[0].path = walk({{0, {150, 400}, 1.0},
                                             {5, {370, 400}, 1.0},
                                             {8, {370, 400}, 1.0},
                                             {15, {700, 400}, 1.0}});
                // Passes behind at about 5.9 s, while the chosen person is standing.
                scene.people.push_back(
                    {others[0], 0, walk({{0, {800, 370}, 0.9}, {11, {0, 370}, 0.9}})});
                break;
            default:
                // The three meet the chosen person at about 3, 7.6 and 12 s: in front, behind, in
                // front. The last waits beyond the right edge until 4 s.
                scene.name = "three crossings";
                scene.people.push_back(
                    {others[0], 0, walk({{0, {440, 450}, 1.1}, {8, {20, 450}, 1.1}})});
                scene.people.push_back(
                    {others[1], 0, walk({{0, {1000, 360}, 0.9}, {15, {-25, 360}, 0.9}})});
                scene.people.push_back(
                    {others[2], 0, walk({{4, {1000, 460}, 1.1}, {15, {558, 460}, 1.1}})});
                break;
        }
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

Scene SceneMaker::crowdScene(unsigned seed, double seconds, int people) const {
    cv::RNG rng(seed);
    Scene scene;
    scene.name = "crowd " + std::to_string(seed);
    scene.frames = cvRound(seconds * fps_);
    const double width = background_.cols, height = background_.rows;
    // The two crowds of a pair of seeds (1 and 2, 3 and 4, ...) hold as many people: the half
    // tuned on and the half reported differ in who walks where, not in how crowded they are.
    const int count = people > 0 ? people : cv::RNG((seed + 1) / 2).uniform(3, 16);
    // Nearer the camera, lower in the picture: larger (the default video's ground).
    const auto scaleAt = [height](double footY) { return 0.55 + 1.0 * (footY / height - 0.45); };
    std::vector<int> used;
    while (static_cast<int>(scene.people.size()) < count) {
        Person person;
        person.sprite = rng.uniform(0, static_cast<int>(sprites_.size()));
        if (std::find(used.begin(), used.end(), person.sprite) != used.end()) {
            scene.lookAlike = true;
        }
        used.push_back(person.sprite);
        person.phase = rng.uniform(
            0, static_cast<int>(sprites_[static_cast<size_t>(person.sprite)].patches.size()));
        // From one side to the other along a gently sloping line, entering at any time of the
        // first half, or already in the picture.
        const bool rightward = rng.uniform(0, 2) == 0;
        const double y0 = rng.uniform(0.5 * height, 0.95 * height);
        const double y1 =
            std::clamp(y0 + rng.uniform(-0.2, 0.2) * height, 0.5 * height, 0.98 * height);
        const double speed = rng.uniform(0.06, 0.14) * width;  // pixels a second
        const double start = rng.uniform(0, 2) == 0 ? 0.0 : rng.uniform(0.0, seconds / 2);
        double x0 = rightward ? -40.0 : width + 40.0;
        if (start == 0.0 && rng.uniform(0, 2) == 0) x0 = rng.uniform(0.1, 0.9) * width;
        const double x1 = rightward ? width + 40.0 : -40.0;
        const double walk = std::abs(x1 - x0) / speed;
        person.path.push_back({start, {x0, y0}, scaleAt(y0)});
        if (rng.uniform(0, 4) == 0) {
            // Stops on the way for 1 to 3 seconds.
            const double f = rng.uniform(0.3, 0.7);
            const cv::Point2d stop(x0 + f * (x1 - x0), y0 + f * (y1 - y0));
            const double there = start + f * walk, pause = rng.uniform(1.0, 3.0);
            person.path.push_back({there, stop, scaleAt(stop.y)});
            person.path.push_back({there + pause, stop, scaleAt(stop.y)});
            person.path.push_back({there + pause + (1 - f) * walk, {x1, y1}, scaleAt(y1)});
        } else {
            person.path.push_back({start + walk, {x1, y1}, scaleAt(y1)});
        }
        scene.people.push_back(person);
        if (static_cast<int>(scene.people.size()) < count && rng.uniform(0, 4) == 0) {
            // A companion at their side, a step behind or ahead.
            Person beside = person;
            beside.sprite = rng.uniform(0, static_cast<int>(sprites_.size()));
            used.push_back(beside.sprite);
            const cv::Point2d offset(rng.uniform(-30.0, 30.0), rng.uniform(8.0, 20.0));
            for (Waypoint& w : beside.path) {
                w.foot += offset;
                w.scale = scaleAt(w.foot.y);
            }
            scene.people.push_back(beside);
        }
    }
    if (rng.uniform(0, 2) == 0) {
        const int x = rng.uniform(static_cast<int>(0.2 * width), static_cast<int>(0.75 * width));
        const int bottom = rng.uniform(static_cast<int>(0.7 * height), static_cast<int>(height));
        scene.pillars.push_back({cv::Rect(x, 0, 60, bottom)});
    }
    return scene;
}

}  // namespace bench
