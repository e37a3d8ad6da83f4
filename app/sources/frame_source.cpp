#include "sources/frame_source.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sources/frame_times.hpp"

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
FrameSource::FrameSource(cv::VideoCapture& capture, cv::Size size, SourceMode mode, double fps)
    : shared_(std::make_shared<Shared>(capture, size, std::move(mode), fps)) {
    capture.release();
    const bool live = shared_->mode.live;
    worker_.start("frame reader", shared_,
                  [shared = shared_, live] { live ? workLive(*shared) : work(*shared); });
}

FrameSource::~FrameSource() {
    worker_.end();
}

cv::Mat FrameSource::take(double* timeMs, double* lengthMs) {
    Frame frame = shared_->queue.front();
    shared_->queue.pop_front();
    if (timeMs != nullptr) *timeMs = frame.timeMs;
    if (lengthMs != nullptr) *lengthMs = frame.lengthMs;
    return frame.image;
}

cv::Mat FrameSource::next(double* timeMs, double* lengthMs) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->changed.wait(lock, [this] { return !shared_->queue.empty() || shared_->ended; });
    if (shared_->queue.empty()) {
        throw WorkerFailed(shared_->failure.empty() ? "frame reader: ended" : shared_->failure);
    }
    cv::Mat frame = take(timeMs, lengthMs);
    lock.unlock();
    shared_->changed.notify_all();  // room for the worker
    return frame;
}

bool FrameSource::nextWithin(int waitMs, cv::Mat& frame, double* timeMs, double* lengthMs) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                   [this] { return !shared_->queue.empty() || shared_->ended; })) {
        return false;
    }
    if (shared_->queue.empty()) {
        throw WorkerFailed(shared_->failure.empty() ? "frame reader: ended" : shared_->failure);
    }
    frame = take(timeMs, lengthMs);
    lock.unlock();
    shared_->changed.notify_all();  // room for the worker
    return true;
}

bool FrameSource::tryNext(cv::Mat& frame, double* timeMs) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (shared_->queue.empty()) {
        if (!shared_->failure.empty()) throw WorkerFailed(shared_->failure);
        return false;
    }
    frame = take(timeMs);
    lock.unlock();
    shared_->changed.notify_all();
    return true;
}

long FrameSource::dropped() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->dropped;
}

void FrameSource::seek(int position) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->serial++;
        shared_->seekTo = position;
        shared_->queue.clear();
    }
    shared_->changed.notify_all();
}

FrameSource::Frame FrameSource::readScaled(Shared& shared, cv::Mat& raw) {
    // A new image for each frame, since the window thread keeps the one it took; `raw` is
    // the reader's buffer, kept from frame to frame unless the frame is handed on as read.
    if (!shared.mode.pictures.empty()) return readPicture(shared);
    Frame frame;
    shared.capture >> raw;
    if (raw.empty()) return frame;
    faultPoint("source", ++shared.framesRead);
    scaleFrame(raw, shared.size, frame.image);
    if (frame.image.data == raw.data) raw = cv::Mat();
    stamp(shared, frame);
    return frame;
}

FrameSource::Frame FrameSource::readPicture(Shared& shared) {
    const std::vector<std::string>& pictures = shared.mode.pictures;
    shared.said.resize(pictures.size());
    Frame frame;
    while (shared.nextPicture < pictures.size()) {
        const size_t number = shared.nextPicture++;
        // As stored (grey, 16-bit, with transparency): converted when scaled.
        cv::Mat raw;
        try {
            raw = cv::imread(pictures[number], cv::IMREAD_UNCHANGED);
        } catch (const cv::Exception&) {
            raw = cv::Mat();
        }
        if (raw.empty()) {
            if (!shared.said[number]) {
                std::fprintf(stderr,
                             "tirn-video: a picture of the sequence cannot be read; it "
                             "is skipped: %s\n",
                             pictures[number].c_str());
                shared.said[number] = true;
            }
            continue;
        }
        faultPoint("source", ++shared.framesRead);
        scaleFrame(raw, shared.size, frame.image);
        frame.index = static_cast<long>(number);
        frame.timeMs = static_cast<double>(number) * shared.periodMs;
        frame.lengthMs = shared.periodMs;
        return frame;
    }
    return frame;
}

void FrameSource::stamp(Shared& shared, Frame& frame) {
    // Readers without time stamps answer 0 or repeat the last one. A 0 is a stamp only for
    // the first frame.
    const double stamp = shared.capture.get(cv::CAP_PROP_POS_MSEC);
    const bool stamped = stamp > shared.lastTimeMs && (stamp > 0 || shared.nextIndex == 0);
    std::vector<double>& times = shared.times;
    long index = shared.nextIndex;
    if (stamped && !times.empty()) {
        index = frameIndexAt(times, stamp);
        // A stamp the frame before had too names that frame; this one follows it.
        if (index >= 0 && index < shared.nextIndex) index = shared.nextIndex;
        // The container and the reader disagree: the reader's own stamps are trusted.
        if (index < 0) {
            times.clear();
            index = shared.nextIndex;
        }
    }
    // Right after a seek; the reader's number counts frames only at a constant rate.
    if (index < 0 && shared.constantRate) {
        index = std::max(0L, static_cast<long>(shared.capture.get(cv::CAP_PROP_POS_FRAMES)) - 1);
    }
    if (index >= 0 && index < static_cast<long>(times.size())) {
        frame.timeMs = times[static_cast<size_t>(index)];
        if (index + 1 < static_cast<long>(times.size())) {
            frame.lengthMs = times[static_cast<size_t>(index) + 1] - frame.timeMs;
        }
    } else if (stamped) {
        frame.timeMs = stamp;
    } else if (shared.lastTimeMs >= 0) {
        frame.timeMs = shared.lastTimeMs + shared.periodMs;
    } else {
        frame.timeMs = static_cast<double>(std::max(0L, index)) * shared.periodMs;
    }
    frame.index = index;
    shared.nextIndex = index >= 0 ? index + 1 : -1;
    shared.lastTimeMs = frame.timeMs;
}

void FrameSource::readTimes(Shared& shared) {
    if (shared.mode.timesPath.empty()) return;
    std::vector<double> times = probeFrameTimes(shared.mode.timesPath, [&shared] {
        std::lock_guard<std::mutex> lock(shared.mutex);
        return shared.stopping;
    });
    // A frame a quarter period off the nominal grid makes the rate variable.
    const double slackMs = std::min(1.0, shared.periodMs / 4.0);
    for (size_t i = 0; i < times.size() && shared.constantRate; i++) {
        shared.constantRate =
            std::abs(times[i] - static_cast<double>(i) * shared.periodMs) <= slackMs;
    }
    shared.times = std::move(times);
}

FrameSource::Frame FrameSource::reopenedFrame(Shared& shared, double wantedMs, long serial,
                                              cv::Mat& raw) {
    shared.capture.release();
    openSource(shared.capture, shared.mode.reopenPath);
    shared.lastTimeMs = -1.0;
    shared.nextIndex = 0;
    Frame frame = readScaled(shared, raw);
    while (!frame.image.empty() && frame.timeMs < wantedMs - shared.periodMs / 2.0) {
        if (seekCancelled(shared, serial)) break;
        frame = readScaled(shared, raw);
    }
    return frame;
}

bool FrameSource::seekCancelled(Shared& shared, long serial) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.stopping || serial != shared.serial;
}

// The reader seeks to a frame number it derives from frame times and the nominal rate: exact
// in a file of constant rate, seconds off in a variable-rate one. Where it lands is checked
// by the frame's number where the container's times are known, else by its time: a landing
// after the frame sought, on a frame that cannot be told, or past the end short of the
// count, moves the seek back; one before it reads on up to the frame sought.
FrameSource::Frame FrameSource::seekFrame(Shared& shared, int position, long serial, cv::Mat& raw) {
    if (!shared.mode.pictures.empty()) {
        shared.nextPicture = static_cast<size_t>(position);
        return readPicture(shared);
    }
    const double wantedMs = position * shared.periodMs;
    const double slackMs = shared.periodMs / 2.0;
    if (!shared.seekable) return reopenedFrame(shared, wantedMs, serial, raw);
    const std::vector<double>& times = shared.times;
    const long wanted =
        std::lower_bound(times.begin(), times.end(), wantedMs - slackMs) - times.begin();
    const bool counted = times.empty() ? position < shared.capture.get(cv::CAP_PROP_FRAME_COUNT)
                                       : wanted < static_cast<long>(times.size());
    // The table is dropped when the reader disagrees with it, even in the middle of a seek.
    const auto past = [&](const Frame& frame) {
        return times.empty() ? frame.timeMs > wantedMs + slackMs
                             : frame.index < 0 || frame.index > wanted;
    };
    int target = position;
    Frame frame;
    for (int tries = 0;; tries++) {
        shared.capture.set(cv::CAP_PROP_POS_FRAMES, target);
        shared.lastTimeMs = -1.0;
        shared.nextIndex = target == 0 ? 0 : -1;
        frame = readScaled(shared, raw);
        const bool ended = frame.image.empty();
        if (target == 0 || (ended && !counted) || (!ended && !past(frame))) break;
        // Back in proportion to the overshoot; from the start when that does not work.
        const bool told = !ended && frame.index >= 0 && frame.timeMs > 0;
        const int back = told ? static_cast<int>(target * wantedMs / frame.timeMs) : target / 2;
        target = tries < MAX_SEEK_TRIES ? std::min(back, target - 1) : 0;
    }
    // A server without byte ranges takes a seek back to the start once what the reader holds
    // of the file is gone, and then gives nothing or a later frame: from now on the file is
    // opened again for a seek.
    if (target == 0 && !shared.mode.reopenPath.empty() && (frame.image.empty() || past(frame))) {
        shared.seekable = false;
        return reopenedFrame(shared, wantedMs, serial, raw);
    }
    const auto before = [&](const Frame& frame) {
        return times.empty() ? frame.timeMs < wantedMs - slackMs : frame.index < wanted;
    };
    while (!frame.image.empty() && before(frame)) {
        if (seekCancelled(shared, serial)) break;
        frame = readScaled(shared, raw);
    }
    return frame;
}

void FrameSource::work(Shared& shared) {
    readTimes(shared);
    cv::Mat raw;
    for (;;) {
        long serial = 0;
        int seekTo = -1;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] {
                return shared.stopping || shared.seekTo >= 0 || shared.queue.size() < FRAMES_AHEAD;
            });
            if (shared.stopping) return;
            serial = shared.serial;
            std::swap(seekTo, shared.seekTo);
        }
        // Read and scaled outside the lock: the window thread takes frames meanwhile.
        const Frame frame =
            seekTo >= 0 ? seekFrame(shared, seekTo, serial, raw) : readScaled(shared, raw);

        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            // A seek came while this frame was read: it belongs to the old position.
            if (serial != shared.serial) continue;
            shared.queue.push_back(frame);
        }
        shared.changed.notify_all();
    }
}

bool FrameSource::pause(Shared& shared, int ms) {
    std::unique_lock<std::mutex> lock(shared.mutex);
    return !shared.changed.wait_for(lock, std::chrono::milliseconds(ms),
                                    [&] { return shared.stopping; });
}

void FrameSource::workLive(Shared& shared) {
    cv::Mat raw;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (shared.stopping) return;
        }
        const Frame frame = readScaled(shared, raw);
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            for (const Frame& unseen : shared.queue) shared.dropped += unseen.image.empty() ? 0 : 1;
            shared.queue.clear();
            shared.queue.push_back(frame);
        }
        shared.changed.notify_all();
        if (!frame.image.empty()) continue;

        // The source stopped sending: a camera is read again soon, a stream opened again.
        if (shared.mode.reopenPath.empty()) {
            if (!pause(shared, RETRY_DELAY_MS)) return;
            continue;
        }
        if (!pause(shared, REOPEN_DELAY_MS)) return;
        std::fprintf(stderr, "tirn-video: the stream stopped; opening it again: %s\n",
                     shared.mode.reopenPath.c_str());
        shared.capture.release();
        openSource(shared.capture, shared.mode.reopenPath);
    }
}

}  // namespace app
