/*
 * Keeps a text file that ends on a whole frame: opening empties it and counts the header's bytes,
 * and each frame flushed in full adds to that count, the length a failed write is cut back to.
 */
#include "tracking/rows_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace app {

bool openRowsFile(RowsFile& file, const std::string& path, const std::string& what,
                  const std::string& header, std::string& why) {
    auto out = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!out->is_open()) {
        why = std::strerror(errno);
        return false;
    }
    *out << header << std::flush;
    if (!*out) {
        why = "cannot write to it";
        return false;
    }
    // Reset only once the header is written, so a failed open leaves `file` unchanged.
    file = RowsFile();
    file.out = out;
    file.path = path;
    file.what = what;
    file.bytes = static_cast<long>(header.size());
    return true;
}

bool takesFrame(const RowsFile& file, int frame) {
    return file.out != nullptr && frame > file.lastFrame;
}

void writeFrameRows(RowsFile& file, int frame, const std::string& rows) {
    if (!takesFrame(file, frame)) return;
    // Set before the rows are looked at, so a frame without rows also counts as written.
    file.lastFrame = frame;
    if (rows.empty()) return;
    errno = 0;
    *file.out << rows << std::flush;
    if (*file.out) {
        file.bytes += static_cast<long>(rows.size());
        return;
    }
    std::fprintf(stderr, "tirn-video: cannot write %s: %s: %s\n", file.what.c_str(),
                 file.path.c_str(), errno != 0 ? std::strerror(errno) : "write failed");
    // Let go before the cut, as closing the stream may still push out buffered rows; a null `out`
    // makes takesFrame refuse later frames.
    file.out.reset();
    file.failed = true;
    // Rows cut short are taken back: the file ends on its last whole frame (a device, which
    // cannot be cut, keeps what it took).
    const int cut = truncate(file.path.c_str(), file.bytes);
    static_cast<void>(cut);
}

}  // namespace app
