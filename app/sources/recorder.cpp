#include "sources/recorder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "threads/process.hpp"

namespace app {

namespace {

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// The encoder's command line: raw pictures on its standard input, the file at `path`.
// Every packet reaches the file as it is made; MPEG-4 files are written in fragments that
// each begin with a key picture, so that what reached the disk plays without an ending.
std::vector<std::string> encoderArguments(const std::string& path, const std::string& codec,
                                          double fps, cv::Size size) {
    char rate[32], dimensions[32], keys[16];
    std::snprintf(rate, sizeof rate, "%.17g", fps);  // exact: 29.97... is read as 30000/1001
    std::snprintf(dimensions, sizeof dimensions, "%dx%d", size.width, size.height);
    std::snprintf(keys, sizeof keys, "%d",
                  std::max(1, static_cast<int>(std::lround(fps * RECORDING_KEY_INTERVAL_S))));
    std::vector<std::string> arguments = {RECORDING_ENCODER,
                                          "-hide_banner",
                                          "-nostdin",
                                          "-loglevel",
                                          "error",
                                          "-f",
                                          "rawvideo",
                                          "-pix_fmt",
                                          "bgr24",
                                          "-video_size",
                                          dimensions,
                                          "-framerate",
                                          rate,
                                          "-i",
                                          "pipe:0",
                                          "-c:v",
                                          codec,
                                          "-q:v",
                                          "3",
                                          "-g",
                                          keys,
                                          "-flush_packets",
                                          "1"};
    const std::string extension = lowerExtension(path);
    if (extension == "mp4" || extension == "mov") {
        arguments.insert(arguments.end(),
                         {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"});
    }
    // "file:": a name with a colon is no protocol; the file was created, and is replaced.
    arguments.insert(arguments.end(), {"-y", "file:" + path});
    return arguments;
}

// Starts the encoder with `arguments`, reading `input` and writing its messages to
// `messages`, in a process group of its own: a Ctrl-C at the terminal reaches this program,
// which ends the recording, not the encoder, which would cut it. 0 or an errno.
int startEncoder(const std::vector<std::string>& arguments, int input, int messages, pid_t& pid) {
    ProgramStreams streams;
    streams.input = input;
    streams.error = messages;
    return startProgram(arguments, streams, pid);
}

// How often a write the encoder does not take looks whether the encoder was given up.
const int ENCODER_LOOK_MS = 20;

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    if (lseek(fd, 0, SEEK_SET) != 0) return text;
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

}  // namespace

std::string recordingCodec(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == "mp4" || extension == "mov" || extension == "mkv") return "mpeg4";
    if (extension == "avi") return "mjpeg";
    return "";
}

std::string encoderReason(const std::string& messages) {
    // The encoder words its errors "what: reason", the reason in the system's own words.
    size_t first = std::string::npos;
    std::string reason;
    for (int error = 1; error < 134; error++) {
        const std::string words = std::strerror(error);
        const size_t at = messages.find(words);
        if (at < first) {
            first = at;
            reason = words;
        }
    }
    if (!reason.empty()) return reason;
    const size_t end = messages.find_last_not_of("\r\n ");
    if (end == std::string::npos) return "";
    const size_t start = messages.find_last_of('\n', end);
    return messages.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

Recorder::Shared::~Shared() {
    if (frames >= 0) ::close(frames);
    if (messages >= 0) ::close(messages);
}

Recorder::~Recorder() {
    close();
}

bool Recorder::open(const std::string& path, double fps, cv::Size size, std::string& error) {
    const std::string codec = recordingCodec(path);
    if (codec.empty()) {
        error = "cannot record to " + path + ": the name must end in .mp4, .mov, .mkv or .avi";
        return false;
    }
    // Opened here, so that a name that cannot be written is found before the run starts;
    // an existing file is left whole until the encoder has started and replaces it.
    bool created = true;
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0 && errno == EEXIST) {
        created = false;
        file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (file < 0) {
        error = "cannot write recording: " + path + ": " + std::strerror(errno);
        return false;
    }
    ::close(file);
    const auto fail = [&](const std::string& why) {
        if (created) unlink(path.c_str());
        error = why;
        return false;
    };

    auto shared = std::make_shared<Shared>();
    shared->path = path;
    int ends[2];
    shared->messages = memfd_create("encoder messages", MFD_CLOEXEC);
    if (shared->messages < 0 || pipe2(ends, O_CLOEXEC) != 0) {
        return fail("cannot write recording: " + path + ": " + std::strerror(errno));
    }
    shared->frames = ends[1];
    // Writes never block the thread for long: it must see that the encoder was given up.
    fcntl(shared->frames, F_SETFL, O_NONBLOCK);
    const int started = startEncoder(encoderArguments(path, codec, fps, size), ends[0],
                                     shared->messages, shared->encoder);
    ::close(ends[0]);
    if (started != 0) {
        return fail(std::string("cannot record to ") + path + ": the program " + RECORDING_ENCODER +
                    " (Debian package ffmpeg) is needed: " + std::strerror(started));
    }
    shared_ = shared;
    worker_.start("recorder", shared_, [shared] { work(*shared); });
    // Killed outright, this process leaves the encoder to end the file, and to its keeper
    // should it not. Without a keeper the recording goes on all the same.
    KeeperLimits limits;
    limits.stallMs = RECORDER_STALL_MS;
    limits.limitMs = RECORDER_WAIT_LIMIT_MS;
    limits.graceMs = RECORDER_KILL_GRACE_MS;
    startKeeper(shared_->encoder, path, limits, keeper_);
    return true;
}

template <typename Done>
bool Recorder::waitForEncoder(std::unique_lock<std::mutex>& lock, Done done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point moved = start;
    long taken = shared_->taken;
    // Processor time is no sign of progress: an encoder caught in a loop uses all it gets.
    long long transferred = programTransfers(shared_->encoder);
    off_t size = -1;
    while (!done()) {
        shared_->changed.wait_for(lock, std::chrono::milliseconds(20));
        struct stat info {};
        const off_t nowSize = stat(shared_->path.c_str(), &info) == 0 ? info.st_size : 0;
        const long long nowTransferred = programTransfers(shared_->encoder);
        if (shared_->taken != taken || nowSize != size || nowTransferred != transferred) {
            taken = shared_->taken;
            size = nowSize;
            transferred = nowTransferred;
            moved = Clock::now();
        }
        if (Clock::now() - moved > std::chrono::milliseconds(RECORDER_STALL_MS) ||
            Clock::now() - start > std::chrono::milliseconds(RECORDER_WAIT_LIMIT_MS)) {
            return done();
        }
    }
    return true;
}

std::string Recorder::stalled(const std::string& reason) const {
    return "cannot write recording: " + shared_->path + ": " + reason + " (it took " +
           std::to_string(shared_->taken) + " of the " + std::to_string(shared_->given) +
           " pictures)";
}

bool Recorder::add(const cv::Mat& picture) {
    cv::Mat copy = picture.clone();
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        const bool room = waitForEncoder(
            lock, [this] { return shared_->queue.size() < RECORDING_QUEUE || shared_->ended; });
        if (!room) {
            // The thread, in a write the encoder does not take, ends the encoder.
            shared_->writeError =
                stalled(std::string(RECORDING_ENCODER) + " stopped taking pictures");
            shared_->givenUp = true;
            lock.unlock();
            shared_->changed.notify_all();
            return false;
        }
        if (shared_->ended) {
            if (!shared_->writeError.empty()) return false;
            throw WorkerFailed(shared_->failure);
        }
        shared_->queue.push_back(std::move(copy));
        shared_->given++;
    }
    shared_->changed.notify_all();
    return true;
}

void Recorder::close() {
    if (!shared_) return;
    // The thread writes what is queued and waits for the encoder to end the file; a failed
    // one did so already. One that does not end while it moves is given up, and the
    // recording has failed: the thread ends the encoder, and no process of it outlives this
    // one.
    worker_.stop();
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        ended = !shared_->givenUp && waitForEncoder(lock, [this] { return shared_->ended; });
        if (!ended && shared_->writeError.empty()) {
            shared_->writeError = stalled(std::string(RECORDING_ENCODER) +
                                          " had not ended the file when the run ended; it "
                                          "may be cut short");
        }
        shared_->givenUp = !ended;
    }
    shared_->changed.notify_all();
    // An encoder stuck in the kernel (a disk that does not answer) may outlast SIGKILL: the
    // thread waiting for it is then left behind.
    worker_.end(ended ? WORKER_JOIN_LIMIT_MS : RECORDER_KILL_GRACE_MS + WORKER_JOIN_LIMIT_MS);
    endKeeper(keeper_);
    writeError_ = writeError();
    shared_.reset();
}

std::string Recorder::writeError() const {
    if (!shared_) return writeError_;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->writeError;
}

void Recorder::work(Shared& shared) {
    // A write to an encoder that ended fails with EPIPE; the signal would end the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    long written = 0;
    int writeErrno = 0;
    try {
        for (;;) {
            cv::Mat picture;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                shared.changed.wait(lock, [&] { return shared.stopping || !shared.queue.empty(); });
                if (shared.queue.empty()) break;  // stopping, and everything written
                picture = std::move(shared.queue.front());
                shared.queue.pop_front();
            }
            shared.changed.notify_all();  // room for the window thread
            faultPoint("recorder", ++written);
            writeErrno = writeToEncoder(shared, picture.data, picture.total() * picture.elemSize());
            if (writeErrno != 0) break;
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                shared.taken++;
            }
            shared.changed.notify_all();  // the encoder moves
        }
    } catch (...) {
        endEncoder(shared, 0);
        throw;
    }
    endEncoder(shared, writeErrno);
}

int Recorder::writeToEncoder(Shared& shared, const uchar* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(shared.frames, data, size);
        if (written >= 0) {
            data += written;
            size -= static_cast<size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errno;
        pollfd room = {shared.frames, POLLOUT, 0};
        poll(&room, 1, ENCODER_LOOK_MS);
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.givenUp) return ECANCELED;
    }
    return 0;
}

// Closes the encoder's input, so that it ends the file, and waits for it; one given up
// meanwhile is ended. An encoder that failed (a full disk) or a write it did not take is
// the recording's write error; the one who gave it up said why already.
void Recorder::endEncoder(Shared& shared, int writeErrno) {
    ::close(shared.frames);
    shared.frames = -1;
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        while (!programEnded(shared.encoder) && !shared.givenUp) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(ENCODER_LOOK_MS));
        }
        if (shared.givenUp) {
            lock.unlock();
            endProgram(shared.encoder, RECORDER_KILL_GRACE_MS);
            return;
        }
    }
    int status = 0;
    while (waitpid(shared.encoder, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended && writeErrno == 0) return;
    std::string reason = ended ? "" : encoderReason(readAll(shared.messages));
    if (reason.empty()) {
        reason = WIFSIGNALED(status) ? std::string(RECORDING_ENCODER) + " was killed"
                 : !ended            ? std::string(RECORDING_ENCODER) + " failed"
                                     : std::strerror(writeErrno);
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.writeError = "cannot write recording: " + shared.path + ": " + reason;
}

}  // namespace app
