#include "tracking.hpp"

#include <iostream>

namespace app {

namespace {

// GOTURN is offered here only with the current tracker interface; this gives it the one
// the program uses. Its network files are loaded at init, where an error is caught.
class GoturnTracker : public cv::legacy::Tracker {
public:
    void read(const cv::FileNode&) override {}
    void write(cv::FileStorage&) const override {}

protected:
    bool initImpl(const cv::Mat& image, const cv::Rect2d& box) override {
        tracker_ = cv::TrackerGOTURN::create();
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
    cv::Ptr<cv::TrackerGOTURN> tracker_;
};

}  // namespace

void createTracker(AppState& state) {
    const std::string& kind = state.trackerType;
    if (kind == "BOOSTING") {
        state.tracker = cv::legacy::TrackerBoosting::create();
    } else if (kind == "MIL") {
        state.tracker = cv::legacy::TrackerMIL::create();
    } else if (kind == "KCF") {
        state.tracker = cv::legacy::TrackerKCF::create();
    } else if (kind == "TLD") {
        state.tracker = cv::legacy::TrackerTLD::create();
    } else if (kind == "MEDIANFLOW") {
        state.tracker = cv::legacy::TrackerMedianFlow::create();
    } else if (kind == "GOTURN") {
        state.tracker = cv::makePtr<GoturnTracker>();
    }
}

void updateTracker(AppState& state) {
    // The tracker reads the clean working frame of the pass, never the shown picture with
    // the panel and its own box drawn into it.
    try {
        state.trackingOk = state.tracker->update(state.workFrame, state.bbox);
    } catch (const cv::Exception& e) {
        state.trackingOk = false;
        std::cerr << "tirn-video: tracker update failed: " << e.what() << std::endl;
    }
}

}  // namespace app
