#include "sources/video_files.hpp"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

namespace app {

namespace {

// Protocols that read no file of this machine's (a server's, or the name's own bytes).
const char* const READ_NO_FILE[] = {
    "amqp",   "data",  "ffrtmpcrypt", "ffrtmphttp", "ftp",     "gopher", "gophers",
    "http",   "https", "httpproxy",   "icecast",    "ipfs",    "ipns",   "mmsh",
    "mmst",   "rist",  "rtmp",        "rtmpe",      "rtmps",   "rtmpt",  "rtmpte",
    "rtmpts", "rtp",   "rtsp",        "rtsps",      "sctp",    "sftp",   "srt",
    "srtp",   "tcp",   "tls",         "udp",        "udplite", "unix",   "zmq"};

// Protocols whose files are named inside a file or a disc, not in the name.
const char* const UNTOLD[] = {"bluray", "concatf", "hls"};

// The first bytes of the files FFmpeg takes for lists of other files, whatever their names.
const char* const LIST_STARTS[] = {"#EXTM3U", "ffconcat version 1.0"};

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool oneOf(const std::string& word, const char* const* first, const char* const* last) {
    for (; first != last; ++first) {
        if (word == *first) return true;
    }
    return false;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A number field as printf writes it: padded to `width` with zeros or spaces.
struct Field {
    bool zeros = false;
    size_t width = 0;
    long long least = 0;  // the lowest number read
};

// Whether `text` is a number `field` writes: "007" is one of %03d, not of %d nor of %3d.
bool writtenBy(const std::string& text, const Field& field) {
    const size_t digits = text.find_first_not_of(field.zeros ? "0" : " ");
    if (digits == std::string::npos && !field.zeros) return false;
    std::string number = digits == std::string::npos ? "0" : text.substr(digits);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    if (number.size() > 1 && number[0] == '0') return false;
    if (text.size() != std::max(field.width, number.size())) return false;
    return number.size() > 18 || std::stoll(number) >= field.least;
}

// The existing files `prefix`, a number `field` writes and `suffix` name, the field in any
// one part of the path.
void addNumbered(const std::string& prefix, const Field& field, const std::string& suffix,
                 std::vector<std::string>& files) {
    const size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
    const std::string head = prefix.substr(folder.size());
    const size_t end = suffix.find('/');
    const std::string tail = suffix.substr(0, end);
    const std::string rest = end == std::string::npos ? "" : suffix.substr(end);
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= head.size() + tail.size() || !startsWith(name, head) ||
            !endsWith(name, tail)) {
            continue;
        }
        const std::string number =
            name.substr(head.size(), name.size() - head.size() - tail.size());
        const std::string file = folder + name + rest;
        if (writtenBy(number, field) && exists(file)) files.push_back(file);
    }
    closedir(listing);
}

// `%%` as FFmpeg reads it, a `%`.
std::string unescaped(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        plain += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') i++;
    }
    return plain;
}

// Every '%' that opens a field the readers take (%d, %03d, %3d; OpenCV's also %u, %03u)
// stands for the numbers, with the other '%'s read both as they are and as FFmpeg reads them.
void addSequences(const std::string& path, std::vector<std::string>& files) {
    for (size_t at = path.find('%'); at != std::string::npos; at = path.find('%', at + 1)) {
        size_t end = at + 1;
        Field field;
        field.zeros = end < path.size() && path[end] == '0';
        while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) end++;
        if (end >= path.size() || (path[end] != 'd' && path[end] != 'u')) continue;
        const std::string width = path.substr(at + 1, end - at - 1);
        // A width no file name can hold matches none.
        if (width.size() > 3) continue;
        field.width = width.empty() ? 0 : std::stoul(width);
        const std::string prefix = path.substr(0, at), suffix = path.substr(end + 1);
        const auto add = [&](const Field& each) {
            addNumbered(prefix, each, suffix, files);
            if (unescaped(prefix) + unescaped(suffix) != prefix + suffix) {
                addNumbered(unescaped(prefix), each, unescaped(suffix), files);
            }
        };
        add(field);
        // FFmpeg pads a width with zeros where printf pads with spaces.
        if (!field.zeros && field.width > 0) {
            Field padded = field;
            padded.zeros = true;
            add(padded);
        }
    }
}

// FFmpeg's wildcards are `%*`, `%?`, `%[`, `%]`, `%{` and `%}`; the bare characters are names.
void addWildcards(const std::string& path, std::vector<std::string>& files) {
    static const std::string WILD = "*?[]{}";
    std::string pattern;
    bool wild = false;
    for (size_t i = 0; i < path.size(); i++) {
        const char next = i + 1 < path.size() ? path[i + 1] : '\0';
        if (path[i] == '%' && next != '\0' &&
            (next == '%' || WILD.find(next) != std::string::npos)) {
            wild = wild || next != '%';
            pattern += next;
            i++;
        } else {
            if (WILD.find(path[i]) != std::string::npos || path[i] == '\\') pattern += '\\';
            pattern += path[i];
        }
    }
    glob_t found{};
    if (wild && glob(pattern.c_str(), GLOB_BRACE, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; i++) files.push_back(found.gl_pathv[i]);
    }
    globfree(&found);
}

// Whether FFmpeg is asked through OpenCV's variable (`pattern_type;glob`, its pairs
// separated by '|') to take every name for a wildcard pattern, with no '%' to mark it.
bool globsAsked() {
    const char* options = std::getenv("OPENCV_FFMPEG_CAPTURE_OPTIONS");
    const std::string pairs = options != nullptr ? std::string("|") + options + "|" : "";
    return pairs.find("|pattern_type;glob|") != std::string::npos;
}

// OpenCV's picture reader, given one picture FFmpeg cannot read (`shot7.hdr`), plays on
// from it through the pictures numbered after it; any run of digits in the name may count.
void addNumberedAfter(const std::string& path, std::vector<std::string>& files) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t digit = path.find_first_of("0123456789", name);
    if (digit == std::string::npos || !isFile(path) || !cv::haveImageReader(path)) return;
    for (size_t at = digit; at != std::string::npos; at = path.find_first_of("0123456789", at)) {
        size_t end = path.find_first_not_of("0123456789", at);
        if (end == std::string::npos) end = path.size();
        const std::string number = path.substr(at, end - at);
        Field field;
        field.zeros = number.size() > 1 && number[0] == '0';
        field.width = field.zeros ? number.size() : 0;
        field.least = number.size() > 18 ? 0 : std::stoll(number);
        addNumbered(path.substr(0, at), field, path.substr(end), files);
        at = end;
    }
}

bool listOfFiles(const std::string& path) {
    if (!isFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    char start[32] = {};
    in.read(start, sizeof(start) - 1);
    for (const char* list : LIST_STARTS) {
        if (std::strncmp(start, list, std::strlen(list)) == 0) return true;
    }
    return false;
}

// `whole`: the video's name itself, which the frame source and OpenCV's reader take for a
// path, where FFmpeg's fields and wildcards apply under its protocols too.
void addPath(const std::string& path, bool whole, VideoFiles& found) {
    if (path.empty()) return;
    found.files.push_back(path);
    if (listOfFiles(path) && found.untold.empty()) found.untold = path;
    if (path.find('%') != std::string::npos) {
        addSequences(path, found.files);
        addWildcards(path, found.files);
    } else if (whole) {
        addNumberedAfter(path, found.files);
    }
    glob_t matched{};
    if (globsAsked() && glob(path.c_str(), GLOB_BRACE, nullptr, &matched) == 0) {
        for (size_t i = 0; i < matched.gl_pathc; i++) found.files.push_back(matched.gl_pathv[i]);
    }
    globfree(&matched);
}

// FFmpeg's reading of a name: a protocol is the letters, digits, '+', '-' and '.' before a
// ':', or `subfile` before its options; any other name is a path. False when `name` has a
// protocol.
bool addName(const std::string& name, bool whole, VideoFiles& found) {
    const size_t length =
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    if (startsWith(name, "subfile,")) {
        // Its options run up to ",,:"; the rest is the name read.
        const size_t end = name.find(",,:");
        if (end == std::string::npos) {
            if (found.untold.empty()) found.untold = name;
        } else {
            addName(name.substr(end + 3), false, found);
        }
        return false;
    }
    if (length == 0 || length == std::string::npos || name[length] != ':') {
        addPath(name, whole, found);
        return true;
    }
    const std::string scheme = name.substr(0, length), rest = name.substr(length + 1);
    const std::string outer = scheme.substr(0, scheme.find('+'));
    if (scheme == "file") {
        addPath(rest, false, found);
    } else if (scheme == "concat") {
        found.single = false;
        for (size_t start = 0; start <= rest.size();) {
            size_t end = rest.find('|', start);
            if (end == std::string::npos) end = rest.size();
            addName(rest.substr(start, end - start), false, found);
            start = end + 1;
        }
    } else if (scheme == "subfile" || scheme == "cache" || scheme == "async") {
        addName(rest, false, found);
    } else if (outer == "crypto") {
        addName(scheme == outer ? rest : scheme.substr(outer.size() + 1) + ":" + rest, false,
                found);
    } else if (scheme == "pipe") {
        const bool number =
            !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
        found.files.push_back("/dev/fd/" + (number ? rest : std::string("0")));
    } else if (oneOf(outer, std::begin(UNTOLD), std::end(UNTOLD))) {
        // A served playlist names served files.
        const std::string served = scheme.substr(std::min(scheme.size(), outer.size() + 1));
        if (!oneOf(served, std::begin(READ_NO_FILE), std::end(READ_NO_FILE)) &&
            found.untold.empty()) {
            found.untold = name;
        }
    } else if (!oneOf(scheme, std::begin(READ_NO_FILE), std::end(READ_NO_FILE))) {
        addPath(name, whole, found);
        return true;
    }
    return false;
}

}  // namespace

VideoFiles videoFiles(const std::string& video) {
    VideoFiles found;
    // Where FFmpeg cannot open it, OpenCV's reader takes a name with a protocol for a path.
    if (!addName(video, true, found)) addPath(video, true, found);
    return found;
}

}  // namespace app
