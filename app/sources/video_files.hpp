// The files a video's name makes the video libraries read, told from the name alone.

#ifndef TIRN_VIDEO_VIDEO_FILES_HPP
#define TIRN_VIDEO_VIDEO_FILES_HPP

#include <string>
#include <vector>

namespace app {

/// What reading the video named `video` may read, as far as its name tells.
struct VideoFiles {
    /// Every file it may read, the name itself (as a path) first.
    std::vector<std::string> files;
    /// Whether the name leads to one file, under any wrappers (`subfile:`, `cache:`), rather
    /// than to a list of them (`concat:`).
    bool single = true;
    /// The part of the name whose files cannot be told without reading it as the library
    /// would (a list of files, a playlist); empty when every file is known.
    std::string untold;
};

/// The files the video named `video` may read, whoever of the frame source, FFmpeg or
/// OpenCV's picture reader opens it; found without opening anything but folders (listed)
/// and the named file's first bytes.
///
/// FFmpeg's protocols are followed as FFmpeg parses them, nested in any order: `file:`
/// (dropped alone: `file:///abs/v.mp4` is `/abs/v.mp4`), each `|`-separated part of
/// `concat:`, `subfile:` and `subfile,,start,N,end,M,,:`, `cache:`, `async:`, `crypto:`
/// and `crypto+`, and `pipe:N` (the file on descriptor N, stdin for `pipe:`). A network
/// protocol (`hls+http:` too) and `data:` read no file here; `concatf:`, `hls`, `bluray:`
/// and a local playlist or list file (`#EXTM3U`, `ffconcat version 1.0`) are untold. A name
/// of no protocol FFmpeg knows is a path.
///
/// Each path counts with every existing file it may stand for: the numbered pictures of one
/// `%d`, `%0Nd`, `%Nd` or `%0Nu` field anywhere in the path (FFmpeg takes `%%` for a `%`,
/// OpenCV's reader the first `%` for the field; a `%i`, `%x` or a field with other flags is
/// read by none and is a name), the files of FFmpeg's `%*`, `%?`, `%[..%]` and `%{..%}`
/// wildcards, and, for a picture OpenCV reads named with a number (`shot7.hdr`), the
/// pictures numbered on from it, which OpenCV's reader plays where FFmpeg cannot. Where
/// OPENCV_FFMPEG_CAPTURE_OPTIONS asks FFmpeg for `pattern_type;glob`, the files of the
/// path's bare wildcards (`pic*.png`) too.
VideoFiles videoFiles(const std::string& video);

}  // namespace app

#endif  // TIRN_VIDEO_VIDEO_FILES_HPP
