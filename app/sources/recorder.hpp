// A recording of the pictures the window shows, handed on a thread of its own to the ffmpeg
// program, which encodes it in a process of its own.

#ifndef TIRN_VIDEO_RECORDER_HPP
#define TIRN_VIDEO_RECORDER_HPP

#include <sys/types.h>

#include <deque>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "threads/process.hpp"
#include "threads/worker.hpp"

namespace app {

/// Pictures waiting to be written at most; a pass that would add one more waits.
const int RECORDING_QUEUE = 8;

/// How long a wait for the encoder (for room in the queue, for the end of the file) goes on
/// while it shows no progress (it takes no picture, reads and writes nothing and its file
/// does not grow): then it is taken to have stopped, the wait gives up and the encoder is
/// ended. Short, so that a stopped encoder never holds the window, Esc or a stop signal for
/// long.
const int RECORDER_STALL_MS = 250;

/// How long an encoder given up has to end on SIGTERM before it is killed.
const int RECORDER_KILL_GRACE_MS = 100;

/// The longest wait for the encoder however it moves.
const int RECORDER_WAIT_LIMIT_MS = 3000;

/// The program that encodes recordings, looked for on PATH.
const char* const RECORDING_ENCODER = "ffmpeg";

/// Seconds of video between two pictures that can be decoded on their own. A file cut
/// short (the program killed, the machine stopped) plays up to the last of them written.
const double RECORDING_KEY_INTERVAL_S = 0.5;

/// The encoder's codec for a file name's extension: "mpeg4" for .mp4, .mov and .mkv,
/// "mjpeg" (Motion JPEG) for .avi, in any letter case; empty for another one.
std::string recordingCodec(const std::string& path);

/// The words of the system for the first error `messages` (the encoder's) names ("No space
/// left on device"), or their last line when they name none; empty for none.
std::string encoderReason(const std::string& messages);

/// Writes pictures to a video file in the order given. A thread hands them to the encoder,
/// a process of its own that writes each picture to the disk within about
/// RECORDING_KEY_INTERVAL_S of video and ends the file when its input ends: the file stays
/// playable even when this process is killed. close() waits for the end of the file; the
/// destructor closes too. A file that cannot be written in full stops the recording: add()
/// then returns false and writeError() says why. When the thread fails otherwise, add()
/// raises WorkerFailed and the file is still ended with what was written. An encoder that
/// stops taking pictures (stopped, hung, or busy in a loop) is given up after
/// RECORDER_STALL_MS: add() then returns false, and writeError() says so. A recording whose
/// encoder has not ended the file when close() gives up waiting has failed too: writeError()
/// says how many of the pictures it had taken. An encoder given up is ended (SIGTERM to its
/// process group, SIGKILL after RECORDER_KILL_GRACE_MS) by the time close() returns; with
/// this process killed outright, a keeper (startKeeper) ends one that then stops.
class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Creates `path` for pictures of `size` (8-bit, three channels) at `fps`. False, with
    /// `error` saying why, when its extension names no container recorded to, the file
    /// cannot be created or the encoder cannot be started.
    bool open(const std::string& path, double fps, cv::Size size, std::string& error);

    /// Queues a copy of `picture` (the size given to open) to be written. False, queuing
    /// nothing, once the recording stopped on a write error.
    bool add(const cv::Mat& picture);

    /// Writes what is queued, ends the file and stops the thread. Safe to call twice.
    void close();

    /// What the thread failed on, "recorder: ..."; empty while it writes.
    std::string failure() const { return worker_.failure(); }

    /// "cannot write recording: FILE: reason" once the file could not be written in full
    /// (a full disk), up to and including close(); empty while it could.
    std::string writeError() const;

  private:
    // Everything the thread touches; the thread keeps it alive.
    struct Shared : WorkerShared {
        ~Shared();
        std::string path;
        int frames = -1;    // the encoder's input; the thread's alone once it runs
        int messages = -1;  // what the encoder says, in memory
        pid_t encoder = -1;
        std::deque<cv::Mat> queue;
        long given = 0;          // under `mutex`: pictures queued in all
        long taken = 0;          // under `mutex`: pictures the thread took for the encoder
        std::string writeError;  // under `mutex`
        bool givenUp = false;    // under `mutex`: the encoder stalled; the thread ends it
    };

    // Waits with `lock` held until `done` holds, or until the encoder shows no progress for
    // RECORDER_STALL_MS, or RECORDER_WAIT_LIMIT_MS in all; whether `done` holds.
    template <typename Done>
    bool waitForEncoder(std::unique_lock<std::mutex>& lock, Done done);
    // "cannot write recording: FILE: " and `reason`, with the pictures the encoder took.
    std::string stalled(const std::string& reason) const;

    static void work(Shared& shared);
    // Writes `size` bytes to the encoder; 0, an errno, or ECANCELED once it is given up.
    static int writeToEncoder(Shared& shared, const uchar* data, size_t size);
    static void endEncoder(Shared& shared, int writeErrno);

    std::shared_ptr<Shared> shared_;
    Worker worker_;
    Keeper keeper_;
    std::string writeError_;  // kept by close()
};

}  // namespace app

#endif  // TIRN_VIDEO_RECORDER_HPP
