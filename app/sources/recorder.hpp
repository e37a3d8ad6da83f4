// A recording of the pictures the window shows, written on a thread of its own.

#ifndef TIRN_VIDEO_RECORDER_HPP
#define TIRN_VIDEO_RECORDER_HPP

#include <condition_variable>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <thread>

namespace app {

/// Pictures waiting to be written at most; a pass that would add one more waits.
const int RECORDING_QUEUE = 8;

/// The video writer's four-character code for a file name's extension (.mp4, .mov and .mkv
/// take MPEG-4, .avi Motion JPEG), or 0 for one it has none for.
int recordingCodec(const std::string& path);

/// Writes pictures to a video file in the order given, on a worker thread. The file is
/// complete and playable once close() has run; the destructor closes it too.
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

  private:
    void work();

    cv::VideoWriter writer_;  // the worker's alone once it runs

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<cv::Mat> queue_;
    bool closing_ = false;

    std::thread worker_;
};

}  // namespace app

#endif  // TIRN_VIDEO_RECORDER_HPP
