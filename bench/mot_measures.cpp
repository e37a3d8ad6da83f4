/*
 * Scores tracks against annotated boxes and prints the result as a Markdown table row. A caller
 * reads the annotation with readTruth, passes it with its own boxes to scoreTracks, and formats
 * the MotScores it gets back. The three scorers share that one MotScores, and the box totals must
 * be in it before they run, because the CLEAR and identity shares divide by them. Each scorer
 * regroups the boxes by frame and matches them independently, so a pair matched under one measure
 * need not be matched under another. Every one-to-one matching goes through app::assignRows, which
 * works on costs, so scores to be maximised are turned into costs first.
 */
#include "mot_measures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "tracking/assignment.hpp"

namespace bench {

namespace {

// The overlap at which CLEAR MOT and IDF1 count a match.
const double MATCH_OVERLAP = 0.5;

// The boxes of each frame, in frame order.
using Frames = std::map<int, std::vector<const MotBox*>>;

// The groups hold pointers into `boxes`, so that vector must outlive the result and not be resized
// meanwhile. A frame without boxes has no entry, so callers must look frames up with find and
// handle a missing one.
Frames byFrame(const std::vector<MotBox>& boxes) {
    Frames frames;
    for (const MotBox& box : boxes) frames[box.frame].push_back(&box);
    return frames;
}

// Identities, each given a dense index from 0.
std::map<int, int> indexIds(const std::vector<MotBox>& boxes) {
    std::map<int, int> index;
    // The first pass only collects the distinct ids; the second numbers them in ascending order.
    // Ids 7, 3, 7 give 3 -> 0 and 7 -> 1, which makes them usable as matrix rows and columns.
    for (const MotBox& box : boxes) index.emplace(box.id, 0);
    int next = 0;
    for (auto& entry : index) entry.second = next++;
    return index;
}

// The pairs of the assignment that maximises the sum of `score`, as many as there can be.
std::vector<int> maximise(const cv::Mat_<double>& score) {
    // Subtracting from the largest score turns the best pair into cost 0 and keeps every cost at
    // or above zero: scores 3 and 1 become costs 0 and 2, under a gate of 7. Pairs of score 0 can
    // be made too, so callers must tolerate or filter them.
    double top = 0.0;
    for (const double value : score) top = std::max(top, value);
    cv::Mat_<double> cost(score.rows, score.cols);
    for (int r = 0; r < score.rows; r++) {
        for (int c = 0; c < score.cols; c++) cost(r, c) = top - score(r, c);
    }
    // With every cost under the gate, as many pairs as can be are made.
    return app::assignRows(cost, 2.0 * top + 1.0);
}

// Walks the frames in ascending order, since both the kept matches and the switches depend on what
// earlier frames matched. Adds to the counters in `scores`, which must start at zero.
void scoreClear(const std::vector<MotBox>& truth, const std::vector<MotBox>& tracks,
                MotScores& scores) {
    const Frames truthFrames = byFrame(truth), trackFrames = byFrame(tracks);
    std::set<int> frames;
    for (const auto& entry : truthFrames) frames.insert(entry.first);
    for (const auto& entry : trackFrames) frames.insert(entry.first);
    std::map<int, int> lastMatched;    // truth id to the track it was last matched to
    std::map<int, int> matchedBefore;  // truth id to the track matched in the frame before
    // A run grows only in frames where the truth has a box, so frames in which it is absent count
    // neither as lost nor as a break.
    std::map<int, std::vector<bool>> matchedRuns;  // truth id: matched, frame by frame
    double overlaps = 0.0;
    const std::vector<const MotBox*> none;
    // Frames come from both sides, so a frame with tracks but no truth still yields its false
    // positives.
    for (const int frame : frames) {
        const auto t = truthFrames.find(frame), h = trackFrames.find(frame);
        const std::vector<const MotBox*>& truths = t == truthFrames.end() ? none : t->second;
        const std::vector<const MotBox*>& hypotheses = h == trackFrames.end() ? none : h->second;
        std::vector<int> pairOf(truths.size(), -1);
        std::vector<bool> taken(hypotheses.size(), false);
        // A match of the frame before is kept while it holds.
        for (size_t i = 0; i < truths.size(); i++) {
            const auto before = matchedBefore.find(truths[i]->id);
            if (before == matchedBefore.end()) continue;
            for (size_t j = 0; j < hypotheses.size(); j++) {
                // A track already kept by an earlier truth cannot be taken twice.
                if (taken[j] || hypotheses[j]->id != before->second) continue;
                if (overlap(truths[i]->box, hypotheses[j]->box) >= MATCH_OVERLAP) {
                    pairOf[i] = static_cast<int>(j);
                    taken[j] = true;
                }
                // The search ends at the first free box with the remembered id; if its overlap has
                // dropped too low, the truth joins the general assignment below.
                break;
            }
        }
        // The rest by the least total distance (1 - overlap).
        std::vector<size_t> rows, columns;
        for (size_t i = 0; i < truths.size(); i++) {
            if (pairOf[i] < 0) rows.push_back(i);
        }
        for (size_t j = 0; j < hypotheses.size(); j++) {
            if (!taken[j]) columns.push_back(j);
        }
        cv::Mat_<double> distance(static_cast<int>(rows.size()), static_cast<int>(columns.size()));
        for (size_t r = 0; r < rows.size(); r++) {
            for (size_t c = 0; c < columns.size(); c++) {
                const double o = overlap(truths[rows[r]]->box, hypotheses[columns[c]]->box);
                // Under the match overlap a pair is barred; the gate lies just above 0.5.
                distance(static_cast<int>(r), static_cast<int>(c)) =
                    o >= MATCH_OVERLAP ? 1.0 - o : 1.0;
            }
        }
        // An overlap of exactly 0.5 costs 0.5 and must stay eligible, hence the tiny margin on the
        // gate; barred pairs cost 1.0 and lie well above it.
        const std::vector<int> assigned = app::assignRows(distance, 1.0 - MATCH_OVERLAP + 1e-9);
        for (size_t r = 0; r < rows.size(); r++) {
            if (assigned[r] < 0) continue;
            const int j = static_cast<int>(columns[static_cast<size_t>(assigned[r])]);
            pairOf[rows[r]] = j;
            taken[static_cast<size_t>(j)] = true;
            const int id = truths[rows[r]]->id;
            // Compared before lastMatched is updated further down, otherwise no switch would show.
            // Only new pairs need the test, as a kept pair has the same track id as before. The
            // memory survives gaps: matched to 4, lost, then matched to 9 counts one switch, while
            // a return to 4 counts none.
            const auto last = lastMatched.find(id);
            if (last != lastMatched.end() && last->second != hypotheses[j]->id) {
                scores.idSwitches++;
            }
        }
        // Rebuilt from this frame's pairs alone, so a truth that goes unmatched here loses its
        // priority in the next frame.
        matchedBefore.clear();
        for (size_t i = 0; i < truths.size(); i++) {
            const int id = truths[i]->id;
            matchedRuns[id].push_back(pairOf[i] >= 0);
            if (pairOf[i] < 0) {
                scores.misses++;
                continue;
            }
            const MotBox& hypothesis = *hypotheses[static_cast<size_t>(pairOf[i])];
            scores.matches++;
            overlaps += overlap(truths[i]->box, hypothesis.box);
            lastMatched[id] = hypothesis.id;
            matchedBefore[id] = hypothesis.id;
        }
        for (size_t j = 0; j < hypotheses.size(); j++) scores.falsePositives += taken[j] ? 0 : 1;
    }
    for (const auto& entry : matchedRuns) {
        const std::vector<bool>& run = entry.second;
        const long matched = std::count(run.begin(), run.end(), true);
        // The run is never empty, because an entry is created only by pushing a value into it.
        const double share = static_cast<double>(matched) / static_cast<double>(run.size());
        if (share >= 0.8) {
            scores.mostlyTracked++;
        } else if (share < 0.2) {
            scores.mostlyLost++;
        } else {
            scores.partlyTracked++;
        }
        // Breaks between the first match and the last.
        const auto first = std::find(run.begin(), run.end(), true);
        // The base of the reverse iterator points one past the last match. For the run 0 1 1 0 1 0
        // the loop covers positions 1 to 3 and finds one break; the loss at the end is not
        // counted. A run without a match leaves `first` at the end and skips the loop.
        const auto last = std::find(run.rbegin(), run.rend(), true).base();
        for (auto at = first; at != run.end() && at + 1 < last; ++at) {
            if (*at && !*(at + 1)) scores.fragmentations++;
        }
    }
    // With 10 truths, 2 misses, 1 false positive and 1 switch this gives 0.6. Enough false
    // positives push it below zero.
    scores.mota =
        scores.truths > 0
            ? 1.0 - static_cast<double>(scores.misses + scores.falsePositives + scores.idSwitches) /
                        scores.truths
            : 0.0;
    scores.motp = scores.matches > 0 ? overlaps / scores.matches : 0.0;
}

// Counts for each truth and track the box pairs that overlap enough, then pairs whole identities
// so that the total count is greatest. Unlike CLEAR, one track may serve only one truth for the
// entire sequence.
void scoreIdentities(const std::vector<MotBox>& truth, const std::vector<MotBox>& tracks,
                     MotScores& scores) {
    const std::map<int, int> truthIds = indexIds(truth), trackIds = indexIds(tracks);
    cv::Mat_<double> together = cv::Mat_<double>::zeros(static_cast<int>(truthIds.size()),
                                                        static_cast<int>(trackIds.size()));
    const Frames truthFrames = byFrame(truth), trackFrames = byFrame(tracks);
    for (const auto& entry : truthFrames) {
        const auto h = trackFrames.find(entry.first);
        if (h == trackFrames.end()) continue;
        for (const MotBox* g : entry.second) {
            for (const MotBox* t : h->second) {
                if (overlap(g->box, t->box) >= MATCH_OVERLAP) {
                    together(truthIds.at(g->id), trackIds.at(t->id)) += 1.0;
                }
            }
        }
    }
    double idTruePositives = 0.0;
    const std::vector<int> paired = maximise(together);
    for (int r = 0; r < together.rows; r++) {
        // An identity paired with one it never overlapped adds 0, so such forced pairs do no harm.
        if (paired[r] >= 0) idTruePositives += together(r, paired[r]);
    }
    const double all = static_cast<double>(scores.truths + scores.hypotheses);
    // With 10 truth boxes, 8 track boxes and 6 in common, IDF1 is 12 / 18 = 0.667, precision 0.75
    // and recall 0.6.
    scores.idf1 = all > 0 ? 2.0 * idTruePositives / all : 0.0;
    scores.idPrecision = scores.hypotheses > 0 ? idTruePositives / scores.hypotheses : 0.0;
    scores.idRecall = scores.truths > 0 ? idTruePositives / scores.truths : 0.0;
}

// Takes two passes over the frames: the first measures how well each pair of identities fits over
// the whole sequence, the second uses that to match boxes within each frame.
void scoreHota(const std::vector<MotBox>& truth, const std::vector<MotBox>& tracks,
               MotScores& scores) {
    const std::map<int, int> truthIds = indexIds(truth), trackIds = indexIds(tracks);
    const int g = static_cast<int>(truthIds.size()), h = static_cast<int>(trackIds.size());
    const Frames truthFrames = byFrame(truth), trackFrames = byFrame(tracks);
    std::set<int> frames;
    for (const auto& entry : truthFrames) frames.insert(entry.first);
    for (const auto& entry : trackFrames) frames.insert(entry.first);
    const std::vector<const MotBox*> none;
    const auto boxesAt = [&none](const Frames& of, int frame) -> const std::vector<const MotBox*>& {
        const auto found = of.find(frame);
        return found == of.end() ? none : found->second;
    };
    const auto similarity = [](const std::vector<const MotBox*>& a,
                               const std::vector<const MotBox*>& b) {
        cv::Mat_<double> s(static_cast<int>(a.size()), static_cast<int>(b.size()));
        for (size_t i = 0; i < a.size(); i++) {
            for (size_t j = 0; j < b.size(); j++) {
                s(static_cast<int>(i), static_cast<int>(j)) = overlap(a[i]->box, b[j]->box);
            }
        }
        return s;
    };
    // How well each truth and track go together over the whole sequence.
    cv::Mat_<double> potential = cv::Mat_<double>::zeros(g, h);
    std::vector<double> truthCount(g, 0.0), trackCount(h, 0.0);
    const double eps = std::numeric_limits<double>::epsilon();
    for (const int frame : frames) {
        const auto& a = boxesAt(truthFrames, frame);
        const auto& b = boxesAt(trackFrames, frame);
        const cv::Mat_<double> s = similarity(a, b);
        std::vector<double> rowSum(a.size(), 0.0), columnSum(b.size(), 0.0);
        for (int i = 0; i < s.rows; i++) {
            for (int j = 0; j < s.cols; j++) {
                rowSum[i] += s(i, j);
                columnSum[j] += s(i, j);
            }
        }
        for (int i = 0; i < s.rows; i++) {
            for (int j = 0; j < s.cols; j++) {
                // Each overlap is weighed against its rivals in the frame. A truth overlapping two
                // tracks by 0.6 and 0.2, with no other truth near, gives them 0.75 and 0.25. The
                // test below avoids 0 / 0 where nothing overlaps.
                const double denominator = rowSum[i] + columnSum[j] - s(i, j);
                if (denominator > eps) {
                    potential(truthIds.at(a[i]->id), trackIds.at(b[j]->id)) +=
                        s(i, j) / denominator;
                }
            }
        }
        for (const MotBox* box : a) truthCount[truthIds.at(box->id)] += 1.0;
        for (const MotBox* box : b) trackCount[trackIds.at(box->id)] += 1.0;
    }
    cv::Mat_<double> alignment(g, h);
    for (int i = 0; i < g; i++) {
        for (int j = 0; j < h; j++) {
            // A truth of 10 boxes and a track of 8 with potential 6 align at 6 / 12 = 0.5. The
            // divisor stays positive: every indexed identity has a box, and the potential cannot
            // exceed either count.
            alignment(i, j) = potential(i, j) / (truthCount[i] + trackCount[j] - potential(i, j));
        }
    }
    const int alphas = 19;
    std::vector<double> tp(alphas, 0.0), fn(alphas, 0.0), fp(alphas, 0.0), loc(alphas, 0.0);
    // Each threshold's counts in a matrix of its own (a copy of a cv::Mat shares its data).
    std::vector<cv::Mat_<double>> matchCounts;
    for (int k = 0; k < alphas; k++) matchCounts.push_back(cv::Mat_<double>(g, h, 0.0));
    for (const int frame : frames) {
        const auto& a = boxesAt(truthFrames, frame);
        const auto& b = boxesAt(trackFrames, frame);
        const cv::Mat_<double> s = similarity(a, b);
        cv::Mat_<double> score(s.rows, s.cols);
        for (int i = 0; i < s.rows; i++) {
            for (int j = 0; j < s.cols; j++) {
                // The alignment steers a box towards the track that suits its truth over the whole
                // sequence, even if another overlaps slightly more here.
                score(i, j) = alignment(truthIds.at(a[i]->id), trackIds.at(b[j]->id)) * s(i, j);
            }
        }
        // The matching is made once per frame; the thresholds below only drop pairs from it.
        const std::vector<int> paired = maximise(score);
        for (int k = 0; k < alphas; k++) {
            const double alpha = 0.05 * (k + 1);
            int matched = 0;
            for (int i = 0; i < s.rows; i++) {
                // The epsilon keeps an overlap equal to the threshold from being lost to rounding.
                // This test also removes the zero-score pairs that maximise may make.
                if (paired[i] < 0 || !(s(i, paired[i]) >= alpha - eps)) continue;
                matched++;
                loc[k] += s(i, paired[i]);
                matchCounts[k](truthIds.at(a[i]->id), trackIds.at(b[paired[i]]->id)) += 1.0;
            }
            tp[k] += matched;
            fn[k] += static_cast<double>(a.size()) - matched;
            fp[k] += static_cast<double>(b.size()) - matched;
        }
    }
    double hota = 0.0, detA = 0.0, assA = 0.0, locA = 0.0;
    for (int k = 0; k < alphas; k++) {
        double association = 0.0;
        for (int i = 0; i < g; i++) {
            for (int j = 0; j < h; j++) {
                const double m = matchCounts[k](i, j);
                // Each of the m matches is worth m / (union of both identities' boxes), hence the
                // square. With m = 6 and counts 10 and 8 the term is 36 / 12 = 3, and dividing by
                // 6 true positives gives 0.5.
                if (m > 0) association += m * m / std::max(1.0, truthCount[i] + trackCount[j] - m);
            }
        }
        const double ass = association / std::max(1.0, tp[k]);
        const double det = tp[k] / std::max(1.0, tp[k] + fn[k] + fp[k]);
        // The root is taken at each threshold before averaging, so the final HOTA is generally not
        // the root of the averaged detA and assA.
        hota += std::sqrt(det * ass);
        detA += det;
        assA += ass;
        // A threshold without any match contributes 1 here, as both sides fall back to the same
        // floor.
        locA += std::max(1e-10, loc[k]) / std::max(1e-10, tp[k]);
    }
    scores.hota = hota / alphas;
    scores.detA = detA / alphas;
    scores.assA = assA / alphas;
    scores.locA = locA / alphas;
}

}  // namespace

// On a malformed row `boxes` keeps the rows read before it, so its content counts only when the
// result is true.
bool readMot(const std::string& path, bool truth, std::vector<MotBox>& boxes) {
    std::ifstream in(path);
    if (!in) return false;
    boxes.clear();
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With commas turned into spaces, stream extraction splits the fields. Seven must parse;
        // whatever follows them on the line is ignored.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        MotBox box;
        double conf = 1.0;
        if (!(fields >> box.frame >> box.id >> box.box.x >> box.box.y >> box.box.width >>
              box.box.height >> conf)) {
            return false;
        }
        if (truth && conf == 0.0) continue;
        boxes.push_back(box);
    }
    return true;
}

// The totals are set first because the scorers divide by them.
MotScores scoreTracks(const std::vector<MotBox>& truth, const std::vector<MotBox>& tracks) {
    MotScores scores;
    scores.truths = static_cast<int>(truth.size());
    scores.hypotheses = static_cast<int>(tracks.size());
    scoreClear(truth, tracks, scores);
    scoreIdentities(truth, tracks, scores);
    scoreHota(truth, tracks, scores);
    return scores;
}

bool readTruth(const std::string& path, int frameLimit, const char* program,
               std::vector<MotBox>& truth, int& lastFrame) {
    if (!readMot(path, true, truth) || truth.empty()) {
        std::fprintf(stderr, "%s: cannot read the annotation %s\n", program, path.c_str());
        return false;
    }
    lastFrame = 0;
    for (const MotBox& box : truth) lastFrame = std::max(lastFrame, box.frame);
    // A limit beyond the annotation changes nothing: with a last frame of 600, a limit of 1000
    // leaves 600 and a limit of 100 gives 100.
    if (frameLimit > 0) lastFrame = std::min(lastFrame, frameLimit);
    truth.erase(std::remove_if(truth.begin(), truth.end(),
                               [&](const MotBox& box) { return box.frame > lastFrame; }),
                truth.end());
    return true;
}

// The columns must stay in step, in number and order, with the values motTableRow prints.
std::string motTableHead(const std::string& first) {
    return "| " + first +
           " | MOTA | MOTP | IDF1 | HOTA | DetA | AssA | ID switches | fragmentations | mostly "
           "tracked | mostly lost | false positives | misses |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
}

// The buffer bounds the row at 255 characters, so labels need to stay short.
std::string motTableRow(const std::string& label, const MotScores& s) {
    char row[256];
    std::snprintf(
        row, sizeof row,
        "| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %d | %d | %d | %d | %d | %d |\n",
        label.c_str(), 100 * s.mota, 100 * s.motp, 100 * s.idf1, 100 * s.hota, 100 * s.detA,
        100 * s.assA, s.idSwitches, s.fragmentations, s.mostlyTracked, s.mostlyLost,
        s.falsePositives, s.misses);
    return row;
}

}  // namespace bench
