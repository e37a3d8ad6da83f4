// How far a run is, on standard error: a line every so many passes, or one line updated in
// place on a terminal.

#ifndef TIRN_VIDEO_PROGRESS_HPP
#define TIRN_VIDEO_PROGRESS_HPP

#include <cstdio>
#include <string>

#include "sources/playback.hpp"

namespace app {

/// Least time between two updates of the line kept in place, in ms.
const double PROGRESS_UPDATE_MS = 250.0;

/// "frame 300 of 795 (37.7%), 4.1 s elapsed, 6.8 s left": `frame` is the number from 1 of
/// the frame shown, out of the `frameCount` the video reports, and the time left is what the
/// frames still to come take at the rate of the `framesRead` in `elapsedSeconds`. What
/// cannot be known is left out: with no count (0 or negative) or a frame past it (a count
/// that was wrong), the count, the share and the time left ("frame 300, 4.1 s elapsed");
/// with nothing read yet, the time left.
std::string progressLine(long frame, int frameCount, long framesRead, double elapsedSeconds);

/// Writes the progress of `playback` to `out`: with `everyPasses` above 0, a line each that
/// many passes; else, when `inPlace`, one line rewritten in place (a carriage return) at most
/// every PROGRESS_UPDATE_MS and ended with the figures of the last pass and a newline by
/// finish() or the destructor, however the run ends (the rewind at the end of a video
/// included); else nothing. Times are the steady clock's, in ms.
class ProgressReport {
  public:
    ProgressReport(std::FILE* out, const Playback& playback, long everyPasses, bool inPlace,
                   double startMs);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    /// After full pass number `passes`, at `nowMs`.
    void afterPass(long passes, double nowMs);

    /// The run has ended at `nowMs`; the second time, nothing.
    void finish(double nowMs);

  private:
    std::string line(long frame, double nowMs) const;
    void rewrite(const std::string& text);

    std::FILE* out_;
    const Playback& playback_;
    long everyPasses_;
    bool inPlace_;
    double startMs_;
    double shownMs_ = -1.0;  // when the line in place was last written; -1 for never
    size_t shownLength_ = 0;
    long lastFrame_ = 0;  // the frame shown in the last pass
    bool finished_ = false;
};

}  // namespace app

#endif  // TIRN_VIDEO_PROGRESS_HPP
