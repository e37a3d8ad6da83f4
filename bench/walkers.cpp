/*
 * Builds a still background from a clip and finds the people who stand out against it.
 * readClipBackground samples the clip and takes per-element medians; foreground turns a grey frame
 * and the grey median into a mask, and findWalkers keeps the mask's person-shaped components.
 * WalkerPath::step then carries one path from frame to frame, relying on continuation to say
 * whether the next box is clear, absent or ambiguous. The frames given to foreground must match
 * the background's size.
 */
#include "walkers.hpp"

#include <algorithm>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "sources/frame_source.hpp"

namespace bench {

namespace {

// What a walker looks like at 960 by 540 in the default video: a blob of foreground that is
// upright, of a person's size, and wholly inside the picture (not cut by its edge).
const int WALKER_MIN_AREA = 900;  // foreground pixels of the blob
const int WALKER_MIN_HEIGHT = 50, WALKER_MAX_HEIGHT = 220;
const int WALKER_MIN_WIDTH = 15, WALKER_MAX_WIDTH = 110;
const double WALKER_MIN_UPRIGHT = 1.2;  // height over width
const int EDGE_MARGIN = 6;

// See onWalker.
const double ON_WALKER_SHARE = 0.25;

// See continuation.
const double SAME_PATH_OVERLAP = 0.3;
// Applies both ways: a box 100 high may be continued by one 72 to 140 high.
const double SAME_PATH_HEIGHT_CHANGE = 1.4;
const double NEAR_OVERLAP = 0.1;

}  // namespace

cv::Mat toGrey(const cv::Mat& frame) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Needs at least one sample. With an even count the upper middle value is taken: 10, 20, 30, 40
// gives 30.
cv::Mat medianBackground(const std::vector<cv::Mat>& samples) {
    // Each channel of each pixel on its own: the samples seen as one-channel rows.
    const int channels = samples[0].channels();
    const cv::Size size(samples[0].cols * channels, samples[0].rows);
    cv::Mat background(size, CV_8UC1);
    std::vector<unsigned char> values(samples.size());
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].ptr<uchar>(y)[x];
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            background.at<uchar>(y, x) = values[values.size() / 2];
        }
    }
    // Folds the widened rows back into pixels: 2880 columns of three channels become 960.
    return background.reshape(channels);
}

// The threshold is strict: a difference of 30 stays background, 31 becomes foreground.
cv::Mat foreground(const cv::Mat& grey, const cv::Mat& background) {
    cv::Mat mask;
    cv::absdiff(grey, background, mask);
    cv::threshold(mask, mask, FOREGROUND_THRESHOLD, 255, cv::THRESH_BINARY);
    // Opening comes first, since closing would join specks to each other or to a body before they
    // could be removed.
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    // The taller kernel bridges wider gaps up and down a body than sideways between neighbours.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 15)));
    return mask;
}

std::vector<Blob> findWalkers(const cv::Mat& mask, cv::Mat* labelsOut) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    std::vector<Blob> walkers;
    // Component 0 is the mask's background.
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH),
                           stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const bool inside = box.x >= EDGE_MARGIN && box.y >= EDGE_MARGIN &&
                            box.br().x <= mask.cols - EDGE_MARGIN &&
                            box.br().y <= mask.rows - EDGE_MARGIN;
        if (inside && stats.at<int>(i, cv::CC_STAT_AREA) >= WALKER_MIN_AREA &&
            box.height >= WALKER_MIN_HEIGHT && box.height <= WALKER_MAX_HEIGHT &&
            box.width >= WALKER_MIN_WIDTH && box.width <= WALKER_MAX_WIDTH &&
            box.height >= WALKER_MIN_UPRIGHT * box.width) {
            walkers.push_back({box, i});
        }
    }
    // Rejected components keep their labels too, so only the labels of the returned blobs mark
    // walkers.
    if (labelsOut != nullptr) *labelsOut = labels;
    return walkers;
}

std::vector<cv::Rect> walkerBoxes(const std::vector<Blob>& blobs) {
    std::vector<cv::Rect> boxes;
    for (const Blob& blob : blobs) boxes.push_back(blob.box);
    return boxes;
}

bool onWalker(const cv::Rect2d& box, const cv::Mat& mask) {
    const cv::Rect centre(cvRound(box.x + box.width / 4), cvRound(box.y + box.height / 4),
                          cvRound(box.width / 2), cvRound(box.height / 2));
    const cv::Rect inside = centre & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.area() == 0) return false;
    // The share is of the whole centre, even where it leaves the picture: a 40 by 80 box has a
    // centre of 800 pixels and needs 200 foreground ones, however much is cut off.
    return cv::countNonZero(mask(inside)) >= ON_WALKER_SHARE * centre.area();
}

int continuation(const cv::Rect& box, const std::vector<cv::Rect>& next) {
    int found = NO_WALKER;
    bool near = false;  // another walker overlaps the box
    for (size_t i = 0; i < next.size(); ++i) {
        const double common = overlap(box, next[i]);
        const double heightChange = double(next[i].height) / box.height;
        const bool same = common >= SAME_PATH_OVERLAP && heightChange <= SAME_PATH_HEIGHT_CHANGE &&
                          heightChange >= 1.0 / SAME_PATH_HEIGHT_CHANGE;
        // Overlaps of 0.6 and 0.05 give the first walker; 0.6 and 0.15 give TWO_WALKERS. A lone
        // walker that overlaps by 0.5 but fails the height test also counts as near, so it gives
        // TWO_WALKERS, not NO_WALKER.
        if (same && found == NO_WALKER) {
            found = static_cast<int>(i);
        } else if (same || common >= NEAR_OVERLAP) {
            near = true;
        }
    }
    return near ? TWO_WALKERS : found;
}

void WalkerPath::step(const std::vector<cv::Rect>& walkers) {
    if (!apart) return;
    const int next = continuation(box, walkers);
    if (next >= 0) {
        box = walkers[static_cast<size_t>(next)];
        // A miss leaves the box where it was, so the next frame is compared with the last place
        // seen. The third miss in a row ends the path, an ambiguous frame ends it at once, and an
        // ended path never resumes.
        missing = 0;
    } else if (next == TWO_WALKERS || ++missing > MAX_MISSING) {
        apart = false;
    }
}

bool readClipBackground(const std::string& path, cv::Size size, const char* program,
                        ClipBackground& clip) {
    cv::VideoCapture capture(path);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "%s: cannot open video: %s\n", program, path.c_str());
        return false;
    }
    clip.fps = capture.get(cv::CAP_PROP_FPS);
    // The negated test also replaces a NaN rate.
    if (!(clip.fps > 0)) clip.fps = 10;
    std::vector<cv::Mat> colours;
    clip.frames = 0;
    for (cv::Mat raw, scaled; capture.read(raw); ++clip.frames) {
        // Skipped frames still count, so the shortest clip accepted has 17 frames, sampled at 0, 8
        // and 16.
        if (clip.frames % BACKGROUND_STRIDE != 0) continue;
        app::scaleFrame(raw, size, scaled);
        colours.push_back(scaled.clone());
        clip.samples.push_back(toGrey(scaled));
        clip.sampleFrames.push_back(clip.frames);
    }
    if (clip.samples.size() < 3) {
        std::fprintf(stderr, "%s: %s is too short (%d frames)\n", program, path.c_str(),
                     clip.frames);
        return false;
    }
    clip.grey = medianBackground(clip.samples);
    clip.colour = medianBackground(colours);
    return true;
}

}  // namespace bench
