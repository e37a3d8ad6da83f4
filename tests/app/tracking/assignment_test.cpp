// The optimal assignment: small cases worked by hand, and random matrices against every
// assignment tried in turn.

#include "tracking/assignment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <opencv2/core.hpp>
#include <random>

namespace {

// The objective assignRows minimises: the pairs' costs, half the gate for each row and
// column left out.
double objective(const cv::Mat_<double>& cost, double gate, const std::vector<int>& columnOf) {
    double total = 0.0;
    int paired = 0;
    for (int r = 0; r < cost.rows; r++) {
        if (columnOf[r] < 0) continue;
        total += cost(r, columnOf[r]);
        paired++;
    }
    // A pair takes one row and one column off those left out, so it lowers the sum by the gate and
    // adds its own cost: it pays only when it costs less than the gate. For "more rows" below,
    // pairing the 0.2 gives 0.2 + 0.5 * (3 + 1 - 2) = 1.2, against 2.0 with no pair.
    return total + gate / 2.0 * (cost.rows + cost.cols - 2 * paired);
}

// The least objective over every assignment, pairs under the gate only.
double bruteForce(const cv::Mat_<double>& cost, double gate) {
    std::vector<bool> used(cost.cols, false);
    std::vector<int> columnOf(cost.rows, -1);
    double best = 1e300;
    // Settles row r with the rows before it fixed, then recurses; `used` and `columnOf` are shared
    // by all depths, so each call must leave them as it found them.
    std::function<void(int)> tryRow = [&](int r) {
        if (r == cost.rows) {
            best = std::min(best, objective(cost, gate, columnOf));
            return;
        }
        // Leaving the row out is possible whatever the costs, so `best` is set even when no pair
        // is under the gate.
        columnOf[r] = -1;
        tryRow(r + 1);
        for (int c = 0; c < cost.cols; c++) {
            // A cost equal to the gate is refused too. In "all over the gate", pairing the 0.9 and
            // leaving everything out both come to 1.35, and the expected answer is no pair.
            if (used[c] || !(cost(r, c) < gate)) continue;
            used[c] = true;
            columnOf[r] = c;
            tryRow(r + 1);
            used[c] = false;
            columnOf[r] = -1;
        }
    };
    tryRow(0);
    return best;
}

}  // namespace

TEST(AssignmentTest, SmallCasesWorkedByHand) {
    struct Case {
        const char* name;
        cv::Mat_<double> cost;
        double gate;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"the diagonal", (cv::Mat_<double>(2, 2) << 0.1, 0.5, 0.5, 0.1), 1.0, {0, 1}},
        // Greedy would take 0.1 and be left with 0.9: 0.2 + 0.3 is less.
        {"not greedy", (cv::Mat_<double>(2, 2) << 0.1, 0.2, 0.3, 0.9), 1.0, {1, 0}},
        {"more columns", (cv::Mat_<double>(2, 3) << 0.9, 0.2, 0.8, 0.1, 0.7, 0.6), 1.0, {1, 0}},
        {"more rows", (cv::Mat_<double>(3, 1) << 0.5, 0.2, 0.4), 1.0, {-1, 0, -1}},
        {"over the gate", (cv::Mat_<double>(2, 2) << 0.1, 0.95, 0.95, 0.97), 0.9, {0, -1}},
        {"all over the gate", (cv::Mat_<double>(1, 2) << 0.9, 1.0), 0.9, {-1}},
        {"nothing", cv::Mat_<double>(0, 3), 1.0, {}},
        {"no columns", cv::Mat_<double>(2, 0), 1.0, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::assignRows(c.cost, c.gate), c.expected);
    }
}

TEST(AssignmentTest, RandomMatricesReachTheLeastObjectiveOfEveryAssignment) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int trial = 0; trial < 300; trial++) {
        // Every shape from 1 by 1 to 5 by 6 comes once in 30 trials; the largest has 4051
        // assignments at most, few enough to try them all.
        const int rows = 1 + trial % 5, columns = 1 + (trial / 5) % 6;
        cv::Mat_<double> cost(rows, columns);
        for (double& value : cost) value = uniform(random);
        const double gate = 0.3 + 0.7 * uniform(random);
        SCOPED_TRACE(testing::Message() << trial << ": " << cost << " gate " << gate);
        const std::vector<int> columnOf = app::assignRows(cost, gate);
        // Fatal, since the loop below indexes `columnOf` by row.
        ASSERT_EQ(columnOf.size(), static_cast<size_t>(rows));
        std::vector<bool> used(columns, false);
        for (int r = 0; r < rows; r++) {
            if (columnOf[r] < 0) continue;
            ASSERT_LT(columnOf[r], columns);
            EXPECT_FALSE(used[columnOf[r]]) << "a column given twice";
            used[columnOf[r]] = true;
            EXPECT_LT(cost(r, columnOf[r]), gate);
        }
        // Objectives are compared, not the columns chosen, because different assignments may tie.
        EXPECT_NEAR(objective(cost, gate, columnOf), bruteForce(cost, gate), 1e-9);
    }
}
