#include "sources/frame_source.hpp"

#include <chrono>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace app {

bool isNetworkStream(const std::string& path) {
    const size_t scheme = path.find("://");
    return scheme != std::string::npos && scheme > 0 && path.find('/') > scheme;
}

bool openSource(cv::VideoCapture& capture, const std::string& path) {
    if (!isNetworkStream(path)) return capture.open(path);
    // Without a limit a stream that stops sending holds a read for good.
    return capture.open(path, cv::CAP_ANY,
                        {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, STREAM_TIMEOUT_MS,
                         cv::CAP_PROP_READ_TIMEOUT_MSEC, STREAM_TIMEOUT_MS});
}

// The video readers deliver 8-bit BGR, but OpenCV's image-sequence reader hands pictures
// on as they are stored (grey, with transparency, 16-bit, floating point), and it is the
// reader of .hdr pictures and of files FFmpeg refuses. Every analysis and the tracker
// expect 8-bit BGR.
static const cv::Mat& asEightBitBgr(const cv::Mat& frame, cv::Mat& converted) {
    if (frame.type() == CV_8UC3) return frame;
    double scale = 1.0;
    if (frame.depth() == CV_16U) scale = 1.0 / 256.0;
    if (frame.depth() == CV_32F || frame.depth() == CV_64F) scale = 255.0;
    cv::Mat eightBit;
    frame.convertTo(eightBit, CV_8U, scale);
    if (eightBit.channels() == 3) {
        converted = eightBit;
    } else if (eightBit.channels() == 4) {
        cv::cvtColor(eightBit, converted, cv::COLOR_BGRA2BGR);
    } else {
        cv::Mat grey;
        cv::extractChannel(eightBit, grey, 0);
        cv::cvtColor(grey, converted, cv::COLOR_GRAY2BGR);
    }
    return converted;
}

void scaleFrame(const cv::Mat& frame, cv::Size size, cv::Mat& scaled) {
    if (frame.type() == CV_8UC3 && frame.size() == size) {
        scaled = frame;
        return;
    }
    cv::Mat converted;
    cv::resize(asEightBitBgr(frame, converted), scaled, size, 0, 0, cv::INTER_LINEAR);
}

// A cv::VideoCapture copy shares its reader: the caller's handle is closed, so that only the
// worker's remains.
FrameSource::FrameSource(cv::VideoCapture& capture, cv::Size size, SourceMode mode)
    : size_(size), mode_(std::move(mode)), capture_(capture) {
    capture.release();
    worker_ = std::thread(mode_.live ? &FrameSource::workLive : &FrameSource::work, this);
}

FrameSource::~FrameSource() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

cv::Mat FrameSource::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty(); });
    cv::Mat frame = queue_.front();
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();  // room for the worker
    return frame;
}

bool FrameSource::tryNext(cv::Mat& frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    frame = queue_.front();
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
}

long FrameSource::dropped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

void FrameSource::seek(int position) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serial_++;
        seekTo_ = position;
        queue_.clear();
    }
    changed_.notify_all();
}

cv::Mat FrameSource::readScaled(cv::Mat& raw) {
    // A new image for each frame, since the window thread keeps the one it took; `raw` is
    // the reader's buffer, kept from frame to frame unless the frame is handed on as read.
    cv::Mat scaled;
    capture_ >> raw;
    if (!raw.empty()) scaleFrame(raw, size_, scaled);
    if (scaled.data == raw.data) raw = cv::Mat();
    return scaled;
}

void FrameSource::work() {
    cv::Mat raw;
    for (;;) {
        long serial = 0;
        int seekTo = -1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(
                lock, [this] { return stopping_ || seekTo_ >= 0 || queue_.size() < FRAMES_AHEAD; });
            if (stopping_) return;
            serial = serial_;
            std::swap(seekTo, seekTo_);
        }
        if (seekTo >= 0) capture_.set(cv::CAP_PROP_POS_FRAMES, seekTo);

        // Read and scaled outside the lock: the window thread takes frames meanwhile.
        const cv::Mat scaled = readScaled(raw);

        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A seek came while this frame was read: it belongs to the old position.
            if (serial != serial_) continue;
            queue_.push_back(scaled);
        }
        changed_.notify_all();
    }
}

bool FrameSource::pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void FrameSource::workLive() {
    cv::Mat raw;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        const cv::Mat scaled = readScaled(raw);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const cv::Mat& unseen : queue_) dropped_ += unseen.empty() ? 0 : 1;
            queue_.clear();
            queue_.push_back(scaled);
        }
        changed_.notify_all();
        if (!scaled.empty()) continue;

        // The source stopped sending: a camera is read again soon, a stream opened again.
        if (mode_.reopenPath.empty()) {
            if (!pause(RETRY_DELAY_MS)) return;
            continue;
        }
        if (!pause(REOPEN_DELAY_MS)) return;
        std::fprintf(stderr, "tirn-video: the stream stopped; opening it again: %s\n",
                     mode_.reopenPath.c_str());
        capture_.release();
        openSource(capture_, mode_.reopenPath);
    }
}

}  // namespace app
