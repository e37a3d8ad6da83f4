#include "tracking/assignment.hpp"

#include <algorithm>
#include <limits>

namespace app {

namespace {

// The least-cost perfect matching of a square matrix, row by row (the e-maxx form of the
// Hungarian method, with potentials `u` and `v`). Returns each row's column.
std::vector<int> squareAssignment(const std::vector<std::vector<double>>& a) {
    const int n = static_cast<int>(a.size());
    const double infinity = std::numeric_limits<double>::infinity();
    // 1-based, with row and column 0 as the sentinel.
    std::vector<double> u(n + 1, 0.0), v(n + 1, 0.0);
    std::vector<int> p(n + 1, 0), way(n + 1, 0);
    for (int i = 1; i <= n; i++) {
        p[0] = i;
        int j0 = 0;
        std::vector<double> minv(n + 1, infinity);
        std::vector<bool> used(n + 1, false);
        do {
            used[j0] = true;
            const int i0 = p[j0];
            double delta = infinity;
            int j1 = 0;
            for (int j = 1; j <= n; j++) {
                if (used[j]) continue;
                const double reduced = a[i0 - 1][j - 1] - u[i0] - v[j];
                if (reduced < minv[j]) {
                    minv[j] = reduced;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (int j = 0; j <= n; j++) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> columnOf(n, -1);
    for (int j = 1; j <= n; j++) {
        if (p[j] != 0) columnOf[p[j] - 1] = j - 1;
    }
    return columnOf;
}

}  // namespace

std::vector<int> assignRows(const cv::Mat_<double>& cost, double gate) {
    const int rows = cost.rows, columns = cost.cols;
    std::vector<int> assigned(rows, -1);
    if (rows == 0 || columns == 0) return assigned;
    // Rows, then one "left out" place per column; columns, then one per row, each at half
    // the gate: a pair is worth making only under the gate, and one at or over it is barred
    // by a cost higher than leaving its row and column out.
    const int n = rows + columns;
    const double half = gate / 2.0;
    const double barred = 2.0 * std::abs(gate) + 1.0;
    std::vector<std::vector<double>> square(n, std::vector<double>(n, barred));
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            const double pair = cost(r, c);
            square[r][c] = pair < gate ? pair : barred;
        }
        square[r][columns + r] = half;  // row r left out
    }
    for (int c = 0; c < columns; c++) {
        square[rows + c][c] = half;  // column c left out
        for (int r = 0; r < rows; r++) square[rows + c][columns + r] = 0.0;
    }
    const std::vector<int> columnOf = squareAssignment(square);
    for (int r = 0; r < rows; r++) {
        if (columnOf[r] < columns && cost(r, columnOf[r]) < gate) assigned[r] = columnOf[r];
    }
    return assigned;
}

}  // namespace app
