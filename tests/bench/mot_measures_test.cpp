// The measures of multiple-object tracking on cases worked by hand: a truth scored against
// itself, a switch of identity, misses, a broken run, a false track, a box that overlaps its
// person by 0.6, two people crossing.

#include "mot_measures.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using bench::MotBox;

// A person standing at `x` for frames `first` to `last`, under `id`.
std::vector<MotBox> standing(int id, double x, int first, int last) {
    std::vector<MotBox> boxes;
    for (int f = first; f <= last; f++) boxes.push_back({f, id, cv::Rect2d(x, 0, 10, 10)});
    return boxes;
}

std::vector<MotBox> joined(std::vector<MotBox> a, const std::vector<MotBox>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(MotMeasuresTest, ATruthScoredAgainstItselfIsPerfectEverywhere) {
    const std::vector<MotBox> truth =
        joined(joined(standing(1, 0, 1, 6), standing(2, 30, 2, 5)), standing(3, 60, 4, 9));
    const bench::MotScores s = bench::scoreTracks(truth, truth);
    EXPECT_DOUBLE_EQ(s.mota, 1.0);
    EXPECT_DOUBLE_EQ(s.motp, 1.0);
    EXPECT_DOUBLE_EQ(s.idf1, 1.0);
    EXPECT_DOUBLE_EQ(s.hota, 1.0);
    EXPECT_DOUBLE_EQ(s.detA, 1.0);
    EXPECT_DOUBLE_EQ(s.assA, 1.0);
    EXPECT_DOUBLE_EQ(s.locA, 1.0);
    EXPECT_EQ(s.idSwitches, 0);
    EXPECT_EQ(s.fragmentations, 0);
    EXPECT_EQ(s.mostlyTracked, 3);
    EXPECT_EQ(s.mostlyLost, 0);
}

TEST(MotMeasuresTest, CasesWorkedByHand) {
    struct Case {
        const char* name;
        std::vector<MotBox> truth, tracks;
        double mota, motp, idf1, hota, detA, assA;
        int switches, fragmentations, mostlyTracked, mostlyLost;
    };
    // The same box under track 1 for frames 1 and 2, then under track 2.
    const std::vector<MotBox> switched = joined(standing(1, 0, 1, 2), standing(2, 0, 3, 4));
    std::vector<MotBox> partial = standing(1, 0, 1, 4);  // overlap 0.6 in every frame
    for (MotBox& box : partial) box.box.height = 6;
    const Case cases[] = {
        // MOTA 1 - 1/4. IDF1: the best identity holds 2 of 4 and 4 boxes: 2*2/8. HOTA: every
        // box found, each track matched in 2 of its truth's 4 frames: AssA 2/(4+2-2).
        {"a switch", standing(7, 0, 1, 4), switched, 0.75, 1.0, 0.5, std::sqrt(0.5), 1.0, 0.5, 1, 0,
         1, 0},
        // Frames 3 and 4 missed: MOTA 1 - 2/4, IDF1 2*2/(4+2); DetA 2/4, AssA 2/(4+2-2).
        {"misses at the end", standing(7, 0, 1, 4), standing(1, 0, 1, 2), 0.5, 1.0, 2.0 / 3.0, 0.5,
         0.5, 0.5, 0, 0, 0, 0},
        // Frame 2 missed between two matches: one fragmentation, MOTA 1 - 1/3.
        {"a broken run", standing(7, 0, 1, 3), joined(standing(1, 0, 1, 1), standing(1, 0, 3, 3)),
         2.0 / 3.0, 1.0, 0.8, std::sqrt(2.0 / 3.0 * 2.0 / 3.0), 2.0 / 3.0, 2.0 / 3.0, 0, 1, 0, 0},
        // A track on nobody as well: 2 false positives over 2 truths.
        {"a false track", standing(7, 0, 1, 2), joined(standing(1, 0, 1, 2), standing(2, 50, 1, 2)),
         0.0, 1.0, 2.0 / 3.0, std::sqrt(0.5), 0.5, 1.0, 0, 0, 1, 0},
        // Overlap 0.6: matched for CLEAR MOT and IDF1, and by HOTA at the 12 thresholds 0.05
        // to 0.60 of 19, perfectly there.
        {"overlap 0.6", standing(7, 0, 1, 4), partial, 1.0, 0.6, 1.0, 12.0 / 19.0, 12.0 / 19.0,
         12.0 / 19.0, 0, 0, 1, 0},
        // Nothing tracked: every box missed, the person mostly lost.
        {"nothing tracked", standing(7, 0, 1, 4), {}, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bench::MotScores s = bench::scoreTracks(c.truth, c.tracks);
        EXPECT_NEAR(s.mota, c.mota, 1e-9);
        EXPECT_NEAR(s.motp, c.motp, 1e-9);
        EXPECT_NEAR(s.idf1, c.idf1, 1e-9);
        EXPECT_NEAR(s.hota, c.hota, 1e-9);
        EXPECT_NEAR(s.detA, c.detA, 1e-9);
        EXPECT_NEAR(s.assA, c.assA, 1e-9);
        EXPECT_EQ(s.idSwitches, c.switches);
        EXPECT_EQ(s.fragmentations, c.fragmentations);
        EXPECT_EQ(s.mostlyTracked, c.mostlyTracked);
        EXPECT_EQ(s.mostlyLost, c.mostlyLost);
    }
}

TEST(MotMeasuresTest, AMatchOfTheFrameBeforeIsKeptWhileItHolds) {
    // Two tracks on one person, the second a little closer from frame 2 on: CLEAR MOT keeps
    // the first, which still overlaps enough, and counts the other as a false positive.
    std::vector<MotBox> tracks = standing(1, 2, 1, 3);  // overlap 8x10 / 12x10: 0.667
    for (const MotBox& box : standing(2, 0, 2, 3)) tracks.push_back(box);
    const bench::MotScores s = bench::scoreTracks(standing(7, 0, 1, 3), tracks);
    EXPECT_EQ(s.matches, 3);
    EXPECT_EQ(s.idSwitches, 0);
    EXPECT_EQ(s.falsePositives, 2);
}

TEST(MotMeasuresTest, MotFilesAreReadAndTheTruthsLeftOutRowsDropped) {
    const std::string path = testing::TempDir() + "/mot-measures.txt";
    std::ofstream(path) << "1,1,10,20,30,40,1,-1,-1,-1\n2,1,11,21,30,40,0,-1,-1,-1\n\n"
                           "2,2,100.5,50,20,60,1,-1,-1,-1\n";
    std::vector<MotBox> truth, tracks;
    ASSERT_TRUE(bench::readMot(path, true, truth));
    ASSERT_TRUE(bench::readMot(path, false, tracks));
    ASSERT_EQ(truth.size(), 2u);
    EXPECT_EQ(tracks.size(), 3u);
    EXPECT_EQ(truth[1].frame, 2);
    EXPECT_EQ(truth[1].id, 2);
    EXPECT_DOUBLE_EQ(truth[1].box.x, 100.5);
    EXPECT_DOUBLE_EQ(truth[1].box.height, 60);
    std::ofstream(path) << "1,1,10,20\n";
    EXPECT_FALSE(bench::readMot(path, true, truth));
    EXPECT_FALSE(bench::readMot(path + ".none", true, truth));
    std::remove(path.c_str());
}
