#include "tracking/trackers.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <utility>

#include "threads/process.hpp"

namespace app {

namespace {

const char* const GOTURN_NETWORK = "goturn.prototxt";
const char* const GOTURN_WEIGHTS = "goturn.caffemodel";

bool fileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// GOTURN is offered here only with the current tracker interface; this gives it the one
// the program uses. Its network files are loaded at init, where an error is caught.
class GoturnTracker : public cv::legacy::Tracker {
  public:
    explicit GoturnTracker(const std::string& folder) {
        params_.modelTxt = folder + "/" + GOTURN_NETWORK;
        params_.modelBin = folder + "/" + GOTURN_WEIGHTS;
    }
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        tracker_ = cv::TrackerGOTURN::create(params_);
        tracker_->init(image, cv::Rect(box));
        return true;
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        cv::Rect found;
        const bool ok = tracker_->update(image, found);
        if (ok) box = found;
        return ok;
    }

  private:
    cv::TrackerGOTURN::Params params_;
    cv::Ptr<cv::TrackerGOTURN> tracker_;
};

// A tracker that hands its work to `inner_`, changing the picture or the box on the way.
class WrappingTracker : public cv::legacy::Tracker {
  public:
    explicit WrappingTracker(cv::Ptr<cv::legacy::Tracker> inner) : inner_(std::move(inner)) {}
    void read(const cv::FileNode& node) override { inner_->read(node); }
    void write(cv::FileStorage& storage) const override { inner_->write(storage); }

  protected:
    cv::Ptr<cv::legacy::Tracker> inner_;
};

// A tracker that follows on a picture resized by a scale it chooses at init, each way on
// its own, and gives the box back in the picture's pixels.
class ScalingTracker : public WrappingTracker {
  public:
    ScalingTracker(cv::Ptr<cv::legacy::Tracker> inner, int interpolation)
        : WrappingTracker(std::move(inner)), interpolation_(interpolation) {}

  protected:
    // The scale to follow `box` at, along x and y.
    virtual cv::Point2d scaleFor(const cv::Rect2d& box) const = 0;

    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        scale_ = scaleFor(box);
        return inner_->init(resized(image), scaled(box, scale_));
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        cv::Rect2d found = scaled(box, scale_);
        const bool ok = inner_->update(resized(image), found);
        if (ok) box = scaled(found, cv::Point2d(1.0 / scale_.x, 1.0 / scale_.y));
        return ok;
    }

  private:
    static cv::Rect2d scaled(const cv::Rect2d& box, cv::Point2d by) {
        return cv::Rect2d(box.x * by.x, box.y * by.y, box.width * by.x, box.height * by.y);
    }

    const cv::Mat& resized(const cv::Mat& image) {
        if (scale_ == cv::Point2d(1.0, 1.0)) return image;
        cv::resize(image, resizedImage_, cv::Size(), scale_.x, scale_.y, interpolation_);
        return resizedImage_;
    }

    const int interpolation_;
    cv::Point2d scale_{1.0, 1.0};
    cv::Mat resizedImage_;
};

// Follows a large box on a reduced picture: a tracker's cost grows with its box (a KCF on
// the whole picture takes half a second an update), while its result hardly needs more than
// MAX_TRACKED_AREA pixels of it.
class ReducedTracker : public ScalingTracker {
  public:
    explicit ReducedTracker(cv::Ptr<cv::legacy::Tracker> inner)
        : ScalingTracker(std::move(inner), cv::INTER_AREA) {}

  protected:
    cv::Point2d scaleFor(const cv::Rect2d& box) const override {
        const double scale = std::min(1.0, std::sqrt(MAX_TRACKED_AREA / std::max(box.area(), 1.0)));
        return cv::Point2d(scale, scale);
    }
};

// KCF's cost hangs on the sizes of its Fourier transforms, which follow the box's: a width or
// height with a large prime factor (61, 83) makes an update several times slower than one of
// 2s, 3s and 5s, and a walker's box took 20 to 60 ms an update. KCF follows on a picture
// stretched by a few hundredths, each way on its own, so that the box has such sizes there.
class FastSizedKcf : public ScalingTracker {
  public:
    FastSizedKcf() : ScalingTracker(cv::legacy::TrackerKCF::create(), cv::INTER_LINEAR) {}

  protected:
    cv::Point2d scaleFor(const cv::Rect2d& box) const override {
        return cv::Point2d(fastSize(box.width) / box.width, fastSize(box.height) / box.height);
    }

  private:
    // The nearest size of 2s, 3s and 5s.
    static double fastSize(double side) {
        const int above = cv::getOptimalDFTSize(std::max(1, cvCeil(side)));
        int below = std::max(1, cvFloor(side));
        while (below > 1 && cv::getOptimalDFTSize(below) != below) below--;
        return above - side <= side - below ? above : below;
    }
};

// OpenCV's TLD crashes the process (a segmentation fault in init) on a box much longer than
// it is wide: measured here from 27 to 1 on. It gets boxes up to MAX_TLD_ASPECT to 1 only;
// a longer one is refused with an error that says why, in one line.
class GuardedTldTracker : public WrappingTracker {
  public:
    GuardedTldTracker() : WrappingTracker(cv::legacy::TrackerTLD::create()) {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        const double shortSide = std::min(box.width, box.height);
        const double longSide = std::max(box.width, box.height);
        if (!(longSide <= MAX_TLD_ASPECT * shortSide)) {
            throw std::invalid_argument("TLD needs a box at most " +
                                        std::to_string(cvRound(MAX_TLD_ASPECT)) +
                                        " times as long as it is wide");
        }
        return inner_->init(image, box);
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        return inner_->update(image, box);
    }
};

// A box with a side shorter than MIN_SAMPLED_SIDE is refused with an error that says why.
void requireSampledSides(const char* kind, const cv::Rect2d& box) {
    if (!(std::min(box.width, box.height) >= MIN_SAMPLED_SIDE)) {
        throw std::invalid_argument(std::string(kind) + " needs a box at least " +
                                    std::to_string(MIN_SAMPLED_SIDE) + " pixels wide and high");
    }
}

// OpenCV's BOOSTING crashes the process (a segmentation fault in its next update) after
// starting on a box whose width is not a whole number of pixels, as a box of a reduced
// picture or one the recovery fits often is. It starts on the box rounded to whole pixels.
class WholePixelBoosting : public WrappingTracker {
  public:
    WholePixelBoosting() : WrappingTracker(cv::legacy::TrackerBoosting::create()) {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        const cv::Rect2d whole(cvRound(box.x), cvRound(box.y), std::max(1, cvRound(box.width)),
                               std::max(1, cvRound(box.height)));
        requireSampledSides("BOOSTING", whole);
        return inner_->init(image, whole);
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        return inner_->update(image, box);
    }
};

// OpenCV's MIL, like BOOSTING, samples round the box: on a side of one pixel it never
// returns.
class ThickBoxMil : public WrappingTracker {
  public:
    ThickBoxMil() : WrappingTracker(cv::legacy::TrackerMIL::create()) {}

  protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        requireSampledSides(
            "MIL", cv::Rect2d(box.x, box.y, std::floor(box.width), std::floor(box.height)));
        return inner_->init(image, box);
    }

    bool updateImpl(const cv::Mat& image, cv::Rect2d& box) override {
        return inner_->update(image, box);
    }
};

}  // namespace

const std::vector<std::string>& trackerKinds() {
    static const std::vector<std::string> kinds = {"BOOSTING",   "MIL",    "KCF",   "TLD",
                                                   "MEDIANFLOW", "GOTURN", "MOSSE", "CSRT"};
    return kinds;
}

std::string goturnFolder() {
    std::vector<std::string> folders;
    if (const char* named = std::getenv(GOTURN_FOLDER_VARIABLE)) folders.push_back(named);
    folders.push_back(launcherFolder());  // beside the tirn-video users run
    folders.push_back(".");
    for (const std::string& folder : folders) {
        if (!folder.empty() && fileExists(folder + "/" + GOTURN_NETWORK) &&
            fileExists(folder + "/" + GOTURN_WEIGHTS)) {
            return folder;
        }
    }
    return "";
}

cv::Ptr<cv::legacy::Tracker> makeTracker(const std::string& kind) {
    if (kind == "BOOSTING") return cv::makePtr<WholePixelBoosting>();
    if (kind == "MIL") return cv::makePtr<ThickBoxMil>();
    if (kind == "KCF") return cv::makePtr<FastSizedKcf>();
    if (kind == "TLD") return cv::makePtr<GuardedTldTracker>();
    if (kind == "MEDIANFLOW") return cv::legacy::TrackerMedianFlow::create();
    if (kind == "MOSSE") return cv::legacy::TrackerMOSSE::create();
    if (kind == "CSRT") return cv::legacy::TrackerCSRT::create();
    if (kind == "GOTURN") {
        const std::string folder = goturnFolder();
        if (!folder.empty()) return cv::makePtr<GoturnTracker>(folder);
    }
    return nullptr;
}

static bool isKind(const std::string& kind) {
    const std::vector<std::string>& kinds = trackerKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool trackerAvailable(const std::string& kind) {
    return isKind(kind) && (kind != "GOTURN" || !goturnFolder().empty());
}

bool chooseTracker(TrackingState& tracking, const std::string& kind) {
    if (!isKind(kind)) {
        std::cerr << "tirn-video: no tracker kind " << kind << "; staying with "
                  << tracking.trackerType << std::endl;
        return false;
    }
    if (kind == "GOTURN" && goturnFolder().empty()) {
        std::cerr << "tirn-video: GOTURN needs its network files " << GOTURN_NETWORK << " and "
                  << GOTURN_WEIGHTS << " in the folder " << GOTURN_FOLDER_VARIABLE
                  << " names, beside the program or in the current folder; staying with "
                  << tracking.trackerType << std::endl;
        return false;
    }
    tracking.trackerType = kind;
    return true;
}

void createTracker(TrackingState& tracking) {
    cv::Ptr<cv::legacy::Tracker> made = tracking.trackerMaker(tracking.trackerType);
    if (!made.empty()) tracking.tracker = made;
}

cv::Ptr<cv::legacy::Tracker> reducedTracker(cv::Ptr<cv::legacy::Tracker> inner) {
    return cv::makePtr<ReducedTracker>(std::move(inner));
}

}  // namespace app
