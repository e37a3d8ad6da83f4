/*
 * Turns playback figures into progress text and writes it as separate lines or as one line redrawn
 * in place. afterPass() records the frame shown before it picks the mode; finish(), which the
 * destructor also calls, redraws from that record and ends the line. line() reads the playback's
 * current counts through a reference, so the playback must outlive the report.
 */
#include "progress.hpp"

#include "state.hpp"

namespace app {

std::string progressLine(long frame, int frameCount, long framesRead, double elapsedSeconds) {
    char text[160];
    if (frameCount <= 0 || frame > frameCount) {
        std::snprintf(text, sizeof(text), "frame %ld, %.1f s elapsed", frame, elapsedSeconds);
        return text;
    }
    const double share = 100.0 * static_cast<double>(frame) / frameCount;
    const int length = std::snprintf(text, sizeof(text), "frame %ld of %d (%.1f%%), %.1f s elapsed",
                                     frame, frameCount, share, elapsedSeconds);
    if (framesRead > 0) {
        // The rate comes from frames read, not from the position: at frame 600 of 800 with 100
        // read in 5 s, 200 * 5 / 100 gives 10.0 s.
        const double leftSeconds = static_cast<double>(frameCount - frame) * elapsedSeconds /
                                   static_cast<double>(framesRead);
        std::snprintf(text + length, sizeof(text) - length, ", %.1f s left", leftSeconds);
    }
    return text;
}

ProgressReport::ProgressReport(std::FILE* out, const Playback& playback, long everyPasses,
                               bool inPlace, double startMs)
    : out_(out),
      playback_(playback),
      everyPasses_(everyPasses),
      inPlace_(inPlace && everyPasses <= 0),
      startMs_(startMs) {}

ProgressReport::~ProgressReport() {
    finish(steadyNowMs());
}

std::string ProgressReport::line(long frame, double nowMs) const {
    return "tirn-video: " + progressLine(frame, playback_.frameCount, playback_.framesRead,
                                         (nowMs - startMs_) / 1000.0);
}

void ProgressReport::afterPass(long passes, double nowMs) {
    lastFrame_ = playback_.framePosition;
    if (everyPasses_ > 0) {
        if (passes % everyPasses_ == 0) std::fprintf(out_, "%s\n", line(lastFrame_, nowMs).c_str());
        return;
    }
    // A negative shownMs_ lets the first pass write at once; after a write at 1000 ms, the next
    // comes at 1250 or later.
    if (!inPlace_ || (shownMs_ >= 0 && nowMs - shownMs_ < PROGRESS_UPDATE_MS)) return;
    shownMs_ = nowMs;
    rewrite(line(lastFrame_, nowMs));
}

void ProgressReport::finish(double nowMs) {
    if (!inPlace_ || finished_) return;
    finished_ = true;
    rewrite(line(lastFrame_, nowMs));
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressReport::rewrite(const std::string& text) {
    // Spaces over what is left of a longer line before it.
    const int pad = shownLength_ > text.size() ? static_cast<int>(shownLength_ - text.size()) : 0;
    // The empty string padded to width pad gives the spaces: 8 when 52 characters follow 60.
    std::fprintf(out_, "\r%s%*s", text.c_str(), pad, "");
    std::fflush(out_);
    shownLength_ = text.size();
}

}  // namespace app
