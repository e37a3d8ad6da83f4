// A recording of the pictures the window shows, written on a thread of its own.

#ifndef TIRN_VIDEO_RECORDER_HPP
#define TIRN_VIDEO_RECORDER_HPP

#include <deque>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "threads/worker.hpp"

namespace app {

/// Pictures waiting to be written at most; a pass that would add one more waits.
const int RECORDING_QUEUE = 8;

/// How long closing waits for the pictures queued to be written.
const int RECORDER_JOIN_LIMIT_MS = 3000;

/// The video writer's four-character code for a file name's extension (.mp4, .mov and .mkv
/// take MPEG-4, .avi Motion JPEG), or 0 for one it has none for.
int recordingCodec(const std::string& path);

/// Writes pictures to a video file in the order given, on a worker thread. The file is
/// complete and playable once close() has run; the destructor closes it too. When the worker
/// fails, add() raises WorkerFailed and close() still ends the file with what was written.
class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Creates `path` for pictures of `size` at `fps`. False, with `error` saying why, when
    /// its extension names no container the writer has or the file cannot be written.
    bool open(const std::string& path, double fps, cv::Size size, std::string& error);

    /// Queues a copy of `picture` (the size given to open) to be written.
    void add(const cv::Mat& picture);

    /// Writes what is queued, ends the file and stops the worker. Safe to call twice.
    void close();

    /// What the worker failed on, "recorder: ..."; empty while it writes.
    std::string failure() const { return worker_.failure(); }

  private:
    // Everything the worker touches; the worker keeps it alive.
    struct Shared : WorkerShared {
        cv::VideoWriter writer;  // the worker's alone once it runs
        std::deque<cv::Mat> queue;
    };

    static void work(Shared& shared);

    std::shared_ptr<Shared> shared_;
    Worker worker_;
};

}  // namespace app

#endif  // TIRN_VIDEO_RECORDER_HPP
