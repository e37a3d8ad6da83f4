// What is played: the source as opened, its rate and frame count, and where playing stands.

#ifndef TIRN_VIDEO_PLAYBACK_HPP
#define TIRN_VIDEO_PLAYBACK_HPP

#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "sources/frame_source.hpp"

namespace app {

/// Rate used when a video's own rate is missing, zero or unusable.
const int FALLBACK_FPS = 25;

/// Highest rate taken from a video. Above it a frame would be due in every pass anyway;
/// such rates come from containers without one (a raw MJPEG stream reports 1 200 000).
const int MAX_FPS = 1000;

/// The source and where playing it stands.
struct Playback {
    cv::VideoCapture capture;             ///< the video as opened; the source takes it over
    SourceMode sourceMode;                ///< how the source is read: a file, or live
    std::unique_ptr<FrameSource> source;  ///< the video's frames at working size, read ahead

    int fps = 0;                ///< playback rate the rate control shows, frames per second
    int fpsMax = 0;             ///< upper end of the rate control
    int startFps = 0;           ///< the rate control's value for the video's own pace
    double videoFps = 0;        ///< the video's own rate, exactly (29.97 stays 29.97)
    int framePosition = 0;      ///< frames read since the start, the last rewind or seek
    int frameCount = 0;         ///< frame count the video reports; 0 or negative when unknown
    long framesRead = 0;        ///< frames read in the whole run, for the figures at the end
    double frameTimeMs = 0.0;   ///< time in the video of the frame read last
    double liveStartMs = -1;    ///< the clock's time at a live source's first frame; -1 before
    double recordingFps = 0;    ///< the rate the recording was opened at; 0 before a picture
    long picturesRecorded = 0;  ///< pictures given to the recording
    bool pauseVideo = false;
    bool stepPending = false;  ///< paused, the next pass reads one frame all the same
};

/// Opens the video at `path`: a file, an image sequence pattern, a pipe or a URL. False
/// when it cannot be opened.
///
/// A source is told by what it can do, not by its name: it is read live when it is no
/// regular file and either counts no frames or refuses a seek to its start (a pipe, a
/// camera, an RTSP, UDP or MPEG-TS stream, MJPEG over HTTP); anything else is a file, played
/// frame by frame and seekable, whatever its name (`http://host/video.mp4`, `file:///...`).
/// A live URL is opened again when it stops sending. A file served without byte ranges is
/// opened again for each seek, read on from its start: found out here, or at the first seek
/// back that lands on no frame or a later one.
///
/// An image sequence pattern (`name%03d.png`) is read picture by picture by the frame source
/// (SourceMode::pictures), which takes pictures of any size, from its lowest number on (any
/// number, not only 0 or 1), and skips those it cannot read, naming them. It plays the
/// pictures numbered without a gap: a gap ends the sequence, and one line on standard error
/// says so and how many pictures follow it unplayed. False when no picture matches or none
/// of them is a picture.
bool openVideo(Playback& playback, const std::string& path);

/// Whether `path` is a numbered-picture pattern: one printf integer field (%d, %03d, %3d).
/// Only the file name counts: a '%' in the folder is part of its name.
bool isImageSequence(const std::string& path);

/// Digits a picture number has at most, and so the widest field a pattern may give.
const int MAX_PICTURE_NUMBER_WIDTH = 9;

/// Whether `path` is a pattern whose field is wider than MAX_PICTURE_NUMBER_WIDTH
/// (`f_%0999999999d.png`): no picture can match it, and the command line is mistaken.
bool imageSequenceTooWide(const std::string& path);

/// The numbers of the pictures in the pattern's folder that `pattern` names, lowest first.
std::vector<long> imageSequenceNumbers(const std::string& pattern);

/// The pictures of the pattern, lowest number first, each with the pattern's folder.
std::vector<std::string> imageSequenceFiles(const std::string& pattern);

/// Opens camera `index`, read live. False when it cannot be opened.
bool openCamera(Playback& playback, int index);

/// Reads rate and frame count of the open video and starts reading it ahead at `size`. The
/// video must be open, again before each call: the source takes it over.
void startPlayback(Playback& playback, cv::Size size);

/// The frames per second the video is played at: its own rate exactly while the rate
/// control shows the value it started with, else the control's value.
double playbackFps(const Playback& playback);

/// Plays on from frame `position` (0 for the first): the source seeks there.
void seekPlayback(Playback& playback, int position);

/// Seconds the arrows skip while the video plays.
const int SKIP_SECONDS = 5;

/// Paused, shows the frame `frames` after the one shown (before it when negative) at the
/// next pass, read at once: the next one by reading on, any other by an exact seek. Playing,
/// skips `frames` times SKIP_SECONDS instead. Neither goes before the first frame or past the
/// last the video counts, and a live source does neither.
void stepFrames(Playback& playback, int frames);

/// How many times the recording takes the picture of the frame just read: once for a file.
/// A live source's recording keeps its real length: the picture fills the recording's frames
/// due by the frame's arrival (repeated when the source is slower than the recording's rate,
/// skipped when it is faster). Counts them as given.
long picturesToRecord(Playback& playback);

/// The rate control's value for a rate the video reports: truncated toward zero; missing,
/// zero, unusable rates and rates above MAX_FPS give FALLBACK_FPS.
int playbackRate(double reportedFps);

/// The frame count the program uses for a count the video reports: truncated toward zero,
/// kept within the range of an int.
int reportedFrameCount(double reportedCount);

}  // namespace app

#endif  // TIRN_VIDEO_PLAYBACK_HPP
