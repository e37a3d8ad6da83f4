// The program in its window, with its default tracker, follows the person chosen across a
// crossing: another person walks in front of them, hides them, and walks on.

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "video_fixture.hpp"

namespace {

const cv::Size PICTURE(960, 540);
const cv::Size PERSON(40, 90);
const int FRAMES = 100;

// Where the chosen one is in `frame`: walking right along the street.
cv::Rect chosenAt(int frame) {
    return {200 + 5 * frame, 250, PERSON.width, PERSON.height};
}
// The other walks left, in front, and covers the chosen one around frame 40.
cv::Rect otherAt(int frame) {
    return {840 - 8 * frame, 245, PERSON.width + 10, PERSON.height + 10};
}

void drawPerson(cv::Mat& picture, const cv::Rect& body, cv::Scalar coat, cv::Scalar legs) {
    const cv::Rect top(body.x, body.y, body.width, body.height / 2);
    const cv::Rect bottom(body.x, body.y + body.height / 2, body.width,
                          body.height - body.height / 2);
    cv::rectangle(picture, top, coat, cv::FILLED);
    cv::rectangle(picture, bottom, legs, cv::FILLED);
    cv::circle(picture, {body.x + body.width / 2, body.y - 8}, 9, cv::Scalar(120, 150, 200),
               cv::FILLED);
}

std::string writeCrossing() {
    const std::string path = scratchPath("crossing", ".avi");
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, PICTURE);
    // A paved street: tiles of two greys, the same in every frame.
    cv::Mat street(PICTURE, CV_8UC3);
    for (int y = 0; y < PICTURE.height; y++) {
        for (int x = 0; x < PICTURE.width; x++) {
            const uchar grey = static_cast<uchar>(((x / 24 + y / 24) % 2) ? 118 : 134);
            street.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    }
    for (int frame = 0; frame < FRAMES; frame++) {
        cv::Mat picture = street.clone();
        drawPerson(picture, chosenAt(frame), {40, 40, 190}, {150, 70, 30});
        drawPerson(picture, otherAt(frame), {60, 160, 60}, {40, 190, 210});
        writer.write(picture);
    }
    return path;
}

std::vector<std::vector<std::string>> rowsOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double common = (a & b).area();
    return common / (a.area() + b.area() - common);
}

}  // namespace

TEST(CrossingTest, TheDefaultTrackerWithRecoveryKeepsTheChosenPersonAcrossACrossing) {
    const std::string video = writeCrossing();
    const std::string log = scratchPath("crossing", ".csv");
    const cv::Rect start = chosenAt(0);
    const std::string box = std::to_string(start.x) + "," + std::to_string(start.y) + "," +
                            std::to_string(start.width) + "," + std::to_string(start.height);
    // Every frame read in order, one a pass; the window is the program's own.
    const ProgramRun run =
        runProgram("", "--pass-ms 40 --passes " + std::to_string(FRAMES - 2) +
                           " --progress 10 --track " + box + " --track-log " + log + " " + video);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Tracking init"), run.out.rfind("Tracking init"))
        << "a restart printed as a selection:\n"
        << run.out;

    const std::vector<std::vector<std::string>> rows = rowsOf(log);
    ASSERT_GT(rows.size(), 80u);
    int onChosen = 0, onOther = 0;
    for (const std::vector<std::string>& row : rows) {
        ASSERT_EQ(row.size(), 9u);
        const int frame = std::stoi(row[0]);
        const bool shown = row[3] == "following" || row[3] == "recovered";
        const cv::Rect2d at(std::stod(row[4]), std::stod(row[5]), std::stod(row[6]),
                            std::stod(row[7]));
        if (shown && overlap(at, chosenAt(frame)) >= 0.3) onChosen++;
        if (shown && overlap(at, otherAt(frame)) >= 0.3 && overlap(at, chosenAt(frame)) < 0.3) {
            onOther++;
        }
    }
    // The last second: the box is on the chosen one again, past the crossing.
    for (size_t i = rows.size() - 25; i < rows.size(); i++) {
        const int frame = std::stoi(rows[i][0]);
        const cv::Rect2d at(std::stod(rows[i][4]), std::stod(rows[i][5]), std::stod(rows[i][6]),
                            std::stod(rows[i][7]));
        SCOPED_TRACE("frame " + rows[i][0] + " " + rows[i][3]);
        EXPECT_TRUE(rows[i][3] == "following" || rows[i][3] == "recovered");
        EXPECT_GE(overlap(at, chosenAt(frame)), 0.3);
    }
    EXPECT_GT(onChosen, static_cast<int>(rows.size()) * 8 / 10);
    EXPECT_LT(onOther, 5);
}
