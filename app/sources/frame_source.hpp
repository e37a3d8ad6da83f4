// A video's frames read, decoded and scaled on a thread of their own, a few frames ahead of
// the passes that show them.

#ifndef TIRN_VIDEO_FRAME_SOURCE_HPP
#define TIRN_VIDEO_FRAME_SOURCE_HPP

#include <deque>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "threads/worker.hpp"

namespace app {

/// Frames read ahead at most, waiting for the passes to take them.
const int FRAMES_AHEAD = 3;

/// Longest wait of a pass for a file's next frame: a source that stalls (a pipe whose writer
/// stopped, a server that stops sending) leaves the window answering, and Esc seen within
/// this wait.
const int FRAME_WAIT_MS = 100;

/// The same for the first frame of a run, which comes after the file's frame times are read
/// (FRAME_TIMES_LIMIT_MS at most) and which the window first shows.
const int FIRST_FRAME_WAIT_MS = 3000;

/// After a live source stops sending, how long the worker waits before it opens a network
/// stream again (or, for a camera, reads again).
const int REOPEN_DELAY_MS = 3000;
const int RETRY_DELAY_MS = 100;

/// Seeks moved back, at most, when the reader lands after the time sought; then from the
/// start.
const int MAX_SEEK_TRIES = 6;

/// Longest wait for a network stream to open or to deliver a frame before the read fails.
const int STREAM_TIMEOUT_MS = 5000;

/// Whether `path` is a URL (rtsp://, http://, file:// and the like): opened with the
/// timeouts below, and opened again when it is read live and stops sending.
bool isNetworkStream(const std::string& path);

/// Opens `path` as OpenCV does; a network stream with the timeouts above.
bool openSource(cv::VideoCapture& capture, const std::string& path);

/// How a source is read.
struct SourceMode {
    /// A camera or a network stream: read as fast as it sends, only the newest frame kept.
    bool live = false;
    /// For a network stream, what to open again when it stops sending; for a served file,
    /// what to open again for a seek the reader cannot make; empty for none.
    std::string reopenPath;
    /// Whether the reader can seek in the file. One that cannot (a file served without
    /// ranges) is read in order like any file; a seek opens `reopenPath` again and reads on
    /// from its start to the position sought. A served file that seemed to seek when opened
    /// (the reader seeked within what it held) is read so from its first seek that fails.
    bool seekable = true;
    /// For a file, the name whose container's frame times the reader reads before its first
    /// frame (probeFrameTimes); empty for none.
    std::string timesPath;
    /// For a numbered-picture sequence, its pictures in order: they are read in place of the
    /// capture, picture n at n frame periods, each shown for one period. A picture that
    /// cannot be read (damaged, empty, gone) is skipped, with one line on standard error
    /// naming it, and the next one takes its turn.
    std::vector<std::string> pictures;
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
/// Each frame comes with its time in the video, in ms. The reader's own time stamp is
/// taken where it moves forward. FFmpeg's reader gives none (0) for the frames its decoder
/// hands back after the end of a file (the last frames, as many as it has threads), and none
/// that can be told from the first frame's right after a seek. For a file named in
/// `SourceMode::timesPath`, the worker first reads the time of every frame from the
/// container (probeFrameTimes), and a frame is known by its number: the one its stamp names
/// in that table (the one after the frame before where the stamp names that frame again),
/// else the one after the frame before, else, right after a seek in a file of
/// constant rate, the reader's own frame number. Its time is the table's. Without a table
/// (no probe, a stream, a table the stamps disagree with), a frame without a stamp is timed
/// one frame period at the rate given after the frame before, or by the reader's frame
/// number at that rate right after a seek.
///
/// A live source is read as fast as it sends, whatever the passes take: only the newest
/// frame waits (the older ones are dropped and counted), so a pass never gets a stale
/// frame and never waits for one (tryNext). A failed read queues an empty frame; then a
/// network stream is opened again after REOPEN_DELAY_MS, one line on standard error each
/// time.
///
/// When the worker fails (an error it could not handle), next() raises WorkerFailed and
/// failure() says what happened; the destructor never waits for a blocked read for more than
/// WORKER_JOIN_LIMIT_MS.
class FrameSource {
  public:
    /// Takes over `capture`, leaving the caller's handle closed, and starts reading it at
    /// `size`; `fps` is the rate that times frames without a time stamp. A closed capture is
    /// fine: its every read is empty.
    FrameSource(cv::VideoCapture& capture, cv::Size size, SourceMode mode = SourceMode(),
                double fps = 25.0);
    /// Stops the worker and waits for it, for a limited time.
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    /// The next frame of the capture, waiting for it if it is not read yet; an empty image
    /// for an empty read. `timeMs`, when given, receives its time in the video; `lengthMs`
    /// how long the frame lasts where the container's times say (up to the next frame's
    /// time), else 0.
    cv::Mat next(double* timeMs = nullptr, double* lengthMs = nullptr);

    /// The next frame as next() gives it, waiting for it at most `waitMs`: false when none
    /// came by then (a pipe or stream that stalls), so that the caller can go on.
    bool nextWithin(int waitMs, cv::Mat& frame, double* timeMs = nullptr,
                    double* lengthMs = nullptr);

    /// The frame waiting, if one is: false at once when none is. An empty image for a
    /// failed read.
    bool tryNext(cv::Mat& frame, double* timeMs = nullptr);

    /// Frames of a live source dropped unseen, newer ones having arrived.
    long dropped();

    /// From now on, frames from `position` on (0 for the first). Frames read before are
    /// dropped. A position is a time: the position times the nominal frame length (1 / the
    /// rate given), so that in a variable-rate file, whose reported rate and count are
    /// averages, a seek lands on the frame shown at that time; in a file of constant rate
    /// that is frame `position`, the last ones included. The reader's own seek is a guess
    /// checked by the frame it lands on: one after the frame sought, or one that cannot be
    /// told, moves it back, then frames are read on up to the one sought.
    void seek(int position);

    /// What the worker failed on, "frame reader: ..."; empty while it reads.
    std::string failure() const { return worker_.failure(); }

  private:
    struct Frame {
        cv::Mat image;
        double timeMs = 0.0;
        long index = -1;        // its number from the first frame; -1 where it cannot be told
        double lengthMs = 0.0;  // up to the next frame's time where known; else 0
    };
    // Everything the worker touches; the worker keeps it alive.
    struct Shared : WorkerShared {
        Shared(cv::VideoCapture& taken, cv::Size size, SourceMode mode, double fps)
            : size(size), mode(std::move(mode)), periodMs(1000.0 / fps), capture(taken) {}
        const cv::Size size;
        const SourceMode mode;
        const double periodMs;
        cv::VideoCapture capture;  // the worker's alone
        // The worker's alone:
        double lastTimeMs = -1.0;   // the time of the frame read before; -1 after a seek
        long nextIndex = 0;         // the number of the frame read next; -1 when unknown
        std::vector<double> times;  // every frame's time from the container; empty for none
        bool constantRate = true;   // whether the frames are one nominal period apart
        size_t nextPicture = 0;     // of a picture sequence, the one read next
        std::vector<bool> said;     // of a picture sequence, those said to be skipped
        std::deque<Frame> queue;    // frames read under serial, oldest first
        long serial = 0;            // of the frames the window thread wants
        int seekTo = -1;            // position the worker must seek to first; -1 for none
        long dropped = 0;
        long framesRead = 0;  // the worker's
        // The worker's: false from a failed seek on, as for a file that cannot seek.
        bool seekable = mode.seekable;
    };

    static void work(Shared& shared);
    static void workLive(Shared& shared);
    // Reads the container's frame times when the mode names a file.
    static void readTimes(Shared& shared);
    // The next frame of the reader at working size; empty at the end or on a failed read.
    static Frame readScaled(Shared& shared, cv::Mat& raw);
    // The next picture of a sequence that can be read, at working size; empty after the last.
    static Frame readPicture(Shared& shared);
    // Gives the frame just read its number and time.
    static void stamp(Shared& shared, Frame& frame);
    // The first frame at the time of `position`, its position times the nominal frame
    // length; empty past the end. Gives up early when another seek or a stop comes.
    static Frame seekFrame(Shared& shared, int position, long serial, cv::Mat& raw);
    static bool seekCancelled(Shared& shared, long serial);
    // The first frame at `wantedMs` or after, read from the start of the file opened again.
    static Frame reopenedFrame(Shared& shared, double wantedMs, long serial, cv::Mat& raw);
    // Waits `ms` unless the source is stopped meanwhile; false when it is.
    static bool pause(Shared& shared, int ms);
    // Takes the front frame; the lock is held.
    cv::Mat take(double* timeMs, double* lengthMs = nullptr);

    std::shared_ptr<Shared> shared_;
    Worker worker_;  // started once everything above is ready
};

}  // namespace app

#endif  // TIRN_VIDEO_FRAME_SOURCE_HPP
