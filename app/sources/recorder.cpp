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
    auto shared = std::make_shared<Shared>();
    // FFmpeg's writer alone: the other back-ends print pages of warnings for a bad path.
    if (!shared->writer.open(path, cv::CAP_FFMPEG, codec, fps, size, true)) {
        error = "cannot write recording: " + path;
        return false;
    }
    shared_ = shared;
    worker_.start("recorder", shared_, [shared] { work(*shared); });
    return true;
}

void Recorder::add(const cv::Mat& picture) {
    cv::Mat copy = picture.clone();
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->changed.wait(
            lock, [this] { return shared_->queue.size() < RECORDING_QUEUE || shared_->ended; });
        if (shared_->ended) throw WorkerFailed(shared_->failure);
        shared_->queue.push_back(std::move(copy));
    }
    shared_->changed.notify_all();
}

void Recorder::close() {
    if (!shared_) return;
    // The worker writes what is queued before it ends; a failed one ended already. One that
    // does not end in time keeps the writer, which ends the file when the worker lets it go.
    if (worker_.end(RECORDER_JOIN_LIMIT_MS)) shared_->writer.release();
    shared_.reset();
}

void Recorder::work(Shared& shared) {
    long written = 0;
    for (;;) {
        cv::Mat picture;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.queue.empty(); });
            if (shared.queue.empty()) return;  // stopping, and everything written
            picture = std::move(shared.queue.front());
            shared.queue.pop_front();
        }
        shared.changed.notify_all();  // room for the window thread
        faultPoint("recorder", ++written);
        shared.writer.write(picture);
    }
}

}  // namespace app
