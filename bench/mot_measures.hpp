// The measures of multiple-object tracking, by their standard definitions: CLEAR MOT
// (Bernardin and Stiefelhagen 2008), IDF1 (Ristani et al. 2016) and HOTA (Luiten et al.
// 2021), matching boxes by their overlap (IoU) as MOTChallenge does.

#ifndef TIRN_BENCH_MOT_MEASURES_HPP
#define TIRN_BENCH_MOT_MEASURES_HPP

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "tracking/boxes.hpp"
namespace bench {

/// One box of one identity in one frame, as a row of MOTChallenge's files has it.
struct MotBox {
    int frame = 0;  ///< counted from 1
    int id = 0;
    cv::Rect2d box;
};

using app::overlap;

/// The rows of a file in MOTChallenge's format
/// (`frame,id,bb_left,bb_top,bb_width,bb_height,conf,x,y,z`); for a ground truth
/// (`truth` true), the rows with `conf` 0, which evaluations leave out, are left out. False
/// when the file cannot be read or a row is not of that format.
bool readMot(const std::string& path, bool truth, std::vector<MotBox>& boxes);

/// The truth of the annotation at `path` for a benchmark named `program`, up to frame
/// `frameLimit` (0: all of it); `lastFrame` receives its last frame. False, with a line on
/// standard error, when it cannot be read or holds nothing.
bool readTruth(const std::string& path, int frameLimit, const char* program,
               std::vector<MotBox>& truth, int& lastFrame);

/// The measures of a set of tracks against the truth, every share from 0 to 1.
struct MotScores {
    // CLEAR MOT, a truth matched at overlap 0.5 or more, a match kept from the frame before
    // while it holds.
    int truths = 0;          ///< boxes of the truth
    int hypotheses = 0;      ///< boxes of the tracks
    int matches = 0;         ///< pairs matched
    int misses = 0;          ///< boxes of the truth left unmatched (false negatives)
    int falsePositives = 0;  ///< boxes of the tracks left unmatched
    int idSwitches = 0;      ///< a truth matched to another track than it was last matched to
    int fragmentations = 0;  ///< a truth's matched run broken, between its first and last match
    int mostlyTracked = 0;   ///< identities matched in 80% of their frames or more
    int partlyTracked = 0;
    int mostlyLost = 0;  ///< identities matched in less than 20% of their frames
    double mota = 0.0;   ///< 1 - (misses + false positives + switches) / truths
    double motp = 0.0;   ///< the mean overlap of the pairs matched
    // IDF1: the best one-to-one matching of whole identities.
    double idf1 = 0.0;
    double idPrecision = 0.0;
    double idRecall = 0.0;
    // HOTA, averaged over the overlaps 0.05 to 0.95.
    double hota = 0.0;
    double detA = 0.0;  ///< detection accuracy
    double assA = 0.0;  ///< association accuracy
    double locA = 0.0;  ///< localisation accuracy
};

/// Scores `tracks` against `truth`.
MotScores scoreTracks(const std::vector<MotBox>& truth, const std::vector<MotBox>& tracks);

/// The head of a Markdown table of scores, its first column named `first`, two lines.
std::string motTableHead(const std::string& first);

/// The row of `scores` in that table, the shares in percent.
std::string motTableRow(const std::string& label, const MotScores& scores);

}  // namespace bench

#endif  // TIRN_BENCH_MOT_MEASURES_HPP
