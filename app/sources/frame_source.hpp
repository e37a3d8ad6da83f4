// A video's frames read, decoded and scaled on a thread of their own, a few frames ahead of
// the passes that show them.

#ifndef TIRN_VIDEO_FRAME_SOURCE_HPP
#define TIRN_VIDEO_FRAME_SOURCE_HPP

#include <condition_variable>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <thread>

namespace app {

/// Frames read ahead at most, waiting for the passes to take them.
const int FRAMES_AHEAD = 3;

/// After a live source stops sending, how long the worker waits before it opens a network
/// stream again (or, for a camera, reads again).
const int REOPEN_DELAY_MS = 3000;
const int RETRY_DELAY_MS = 100;

/// Longest wait for a network stream to open or to deliver a frame before the read fails.
const int STREAM_TIMEOUT_MS = 5000;

/// Whether `path` names a network stream (rtsp://, http://, https:// and the like).
bool isNetworkStream(const std::string& path);

/// Opens `path` as OpenCV does; a network stream with the timeouts above.
bool openSource(cv::VideoCapture& capture, const std::string& path);

/// How a source is read.
struct SourceMode {
    /// A camera or a network stream: read as fast as it sends, only the newest frame kept.
    bool live = false;
    /// For a network stream, what to open again when it stops sending; empty for none.
    std::string reopenPath;
};

/// Converts a frame as a reader delivers it to 8-bit BGR at `size`. A frame that already is
/// one is handed on without a copy.
void scaleFrame(const cv::Mat& frame, cv::Size size, cv::Mat& scaled);

/// The frames of an open capture, in order, read by a worker thread into a bounded queue.
///
/// The window thread takes them with next() and moves with seek(); the worker touches the
/// capture alone. Every seek increments a serial number: a frame read under an older one is
/// dropped, so the frame after a seek is always the one sought. The worker reads only while
/// the queue has room, so a pass that takes nothing (pause) stops the reading. An empty read
/// is queued as an empty frame, in its place, exactly as the capture gave it.
///
/// A live source is read as fast as it sends, whatever the passes take: only the newest
/// frame waits (the older ones are dropped and counted), so a pass never gets a stale
/// frame and never waits for one (tryNext). A failed read queues an empty frame; then a
/// network stream is opened again after REOPEN_DELAY_MS, one line on standard error each
/// time.
class FrameSource {
  public:
    /// Takes over `capture`, leaving the caller's handle closed, and starts reading it at
    /// `size`. A closed capture is fine: its every read is empty.
    FrameSource(cv::VideoCapture& capture, cv::Size size, SourceMode mode = SourceMode());
    /// Stops the worker and waits for it.
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    /// The next frame of the capture, waiting for it if it is not read yet; an empty image
    /// for an empty read.
    cv::Mat next();

    /// The frame waiting, if one is: false at once when none is. An empty image for a
    /// failed read.
    bool tryNext(cv::Mat& frame);

    /// Frames of a live source dropped unseen, newer ones having arrived.
    long dropped();

    /// From now on, frames from `position` on (frame index, 0 for the first). Frames read
    /// before are dropped.
    void seek(int position);

  private:
    void work();
    void workLive();
    // The next frame of the reader at working size; empty at the end or on a failed read.
    cv::Mat readScaled(cv::Mat& raw);
    // Waits `ms` unless the source is stopped meanwhile; false when it is.
    bool pause(int ms);

    const cv::Size size_;
    const SourceMode mode_;
    cv::VideoCapture capture_;  // the worker's alone

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<cv::Mat> queue_;  // frames read under serial_, oldest first
    long serial_ = 0;            // of the frames the window thread wants
    int seekTo_ = -1;            // position the worker must seek to first; -1 for none
    bool stopping_ = false;      // the worker ends at its next look
    long dropped_ = 0;

    std::thread worker_;  // started once everything above is ready
};

}  // namespace app

#endif  // TIRN_VIDEO_FRAME_SOURCE_HPP
