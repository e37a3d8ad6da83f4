// The time of every frame of a video file as its container stores it, read with FFmpeg's
// ffprobe program: the reader's own time stamps are missing for the frames a decoder gives
// back after the end of the file, and its frame numbers are times in a variable-rate file.

#ifndef TIRN_VIDEO_FRAME_TIMES_HPP
#define TIRN_VIDEO_FRAME_TIMES_HPP

#include <functional>
#include <string>
#include <vector>

namespace app {

/// The program that reads a container's frame times, looked for on PATH.
const char* const FRAME_TIMES_PROBE = "ffprobe";

/// Longest wait for the probe; a file it has not read through by then has no table.
const int FRAME_TIMES_LIMIT_MS = 3000;

/// The presentation times, in ms from the first frame, of the frames of the first video
/// stream of the file at `path`, earliest first, as the video reader gives them
/// (CAP_PROP_POS_MSEC). Read from the container's packets, without decoding. Empty when they
/// cannot be had: no probe on PATH, a packet without a time, a probe that fails or takes
/// longer than FRAME_TIMES_LIMIT_MS, or `cancelled` (asked every few ms) answering true.
/// `path` is a file name or a `file:` URL; it is never read as an option or a protocol.
std::vector<double> probeFrameTimes(const std::string& path,
                                    const std::function<bool()>& cancelled = nullptr);

/// Frames whose times lie this close are one time to frameIndexAt.
const double FRAME_TIME_SLACK_MS = 0.5;

/// The probe's output (`-show_entries stream=time_base,start_pts:packet=pts,flags` in its
/// `default=nw=1` form) as frame times; empty when it holds no usable table. A frame whose
/// time repeats the one before (or lies within FRAME_TIME_SLACK_MS of it) is given one
/// between its neighbours: the frames of such a run evenly spaced up to the next frame's
/// time, or, at the end, one step of the frames before apart. Every other time is the
/// container's.
std::vector<double> parseFrameTimes(const std::string& probeOutput);

/// The index in `times` of the frame at `timeMs` (within FRAME_TIME_SLACK_MS); -1 when
/// none is.
long frameIndexAt(const std::vector<double>& times, double timeMs);

}  // namespace app

#endif  // TIRN_VIDEO_FRAME_TIMES_HPP
