#include "sources/recorder.hpp"

#include <algorithm>
#include <cctype>

namespace app {

int recordingCodec(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return 0;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (extension == "mp4" || extension == "mov" || extension == "mkv") {
        return cv::VideoWriter::fourcc('m', 'p', '4', 'v');
    }
    if (extension == "avi") return cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
    return 0;
}

Recorder::~Recorder() {
    close();
}

bool Recorder::open(const std::string& path, double fps, cv::Size size, std::string& error) {
    const int codec = recordingCodec(path);
    if (codec == 0) {
        error = "cannot record to " + path + ": the name must end in .mp4, .mov, .mkv or .avi";
        return false;
    }
    // FFmpeg's writer alone: the other back-ends print pages of warnings for a bad path.
    if (!writer_.open(path, cv::CAP_FFMPEG, codec, fps, size, true)) {
        error = "cannot write recording: " + path;
        return false;
    }
    worker_ = std::thread(&Recorder::work, this);
    return true;
}

void Recorder::add(const cv::Mat& picture) {
    cv::Mat copy = picture.clone();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < RECORDING_QUEUE; });
        queue_.push_back(std::move(copy));
    }
    changed_.notify_all();
}

void Recorder::close() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
    writer_.release();
}

void Recorder::work() {
    for (;;) {
        cv::Mat picture;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;  // closing, and everything written
            picture = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();  // room for the window thread
        writer_.write(picture);
    }
}

}  // namespace app
