// The program as a process: its command line, its messages and its exit status.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "program_run.hpp"
#include "video_fixture.hpp"

// Tests the built program from the outside: runProgram starts it with a chosen environment and
// arguments, and the checks read its exit status, its two output streams and the files it leaves.
// Small videos written by the fixture serve as input, and file names of their own keep parallel
// test processes apart. Many runs remove DISPLAY and QT_QPA_PLATFORM, so that coming too far shows
// up as a different status or message; others use Qt's offscreen platform to play without a
// screen. A finished run is expected to give 0, a refused display or unwritable picture 1, and a
// command line mistake 2.
TEST(ProgramTest, AVideoThatCannotBeOpenedEndsBeforeAnyWindow) {
    // Without a display a window would abort the process: status 255 shows none was made.
    const ProgramRun run = runProgram("-u DISPLAY -u QT_QPA_PLATFORM", "/nonexistent/clip.mov");
    // An exit status has 8 bits, so -1 arrives here as 255. An abort could not be taken for it:
    // runProgram reports a signal as 1000 plus its number, 1006 for SIGABRT.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Error opening video stream or file\n");
    EXPECT_NE(run.err.find("cannot open video: /nonexistent/clip.mov"), std::string::npos);
}

TEST(ProgramTest, WithoutADisplayItSaysHowToRunAndEndsWithStatus1) {
    const ProgramRun run = runProgram("-u DISPLAY -u QT_QPA_PLATFORM", "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;

    // Here DISPLAY is set but no server is expected at :987. A check that only looked for the
    // variable would let this run through, so the display must really be tried, and the message
    // must name it.
    const ProgramRun unreachable = runProgram("-u QT_QPA_PLATFORM DISPLAY=:987", "");
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_NE(unreachable.err.find(":987"), std::string::npos) << unreachable.err;
}

TEST(ProgramTest, EveryQtPlatformIsCheckedOrRefusedBeforeAnyWindow) {
    // Qt ends the process (status 134) when its platform cannot start: each of these must
    // be found first and end with status 1.
    struct Case {
        // Handed to env as it stands: "-u NAME" removes a variable, NAME=value sets one, and what
        // is not named is inherited from the test's own environment.
        const char* environment;
        // A part of the expected message, searched for with its case.
        const char* said;
    };
    // The xcb:nograb row shows that options after the colon do not hide the platform's name from
    // the check. "ayland" leaves out the first letter so that both Wayland and wayland match. The
    // bogus row leaves DISPLAY as it is, because the name alone must be enough to refuse it.
    const Case refused[] = {
        {"-u DISPLAY QT_QPA_PLATFORM=xcb", "DISPLAY is not set"},
        {"QT_QPA_PLATFORM=xcb:nograb DISPLAY=:987", ":987"},
        // Without Qt's wayland platform, or with no compositor at the name.
        {"-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland", "wayland"},
        {"-u DISPLAY WAYLAND_DISPLAY=/nonexistent/wayland-9 QT_QPA_PLATFORM=wayland", "ayland"},
        {"-u DISPLAY QT_QPA_PLATFORM=linuxfb", "QT_QPA_PLATFORM=linuxfb is not one of"},
        {"QT_QPA_PLATFORM=bogus", "QT_QPA_PLATFORM=bogus is not one of"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.environment);
        const ProgramRun run = runProgram(c.environment, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }

    // Platforms that need no display are trusted, whatever the case of their name.
    const std::string video = writeNumberedVideo("platforms", 5, 100);
    // The capital M and the option after the colon are the points under test. One pass lets the
    // run end by itself, so status 0 means the platform started and the video played.
    for (const char* platform : {"offscreen", "Minimal", "offscreen:fontconfig"}) {
        SCOPED_TRACE(platform);
        const ProgramRun run = runProgram(std::string("-u DISPLAY QT_QPA_PLATFORM=") + platform,
                                          "--passes 1 " + video);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

TEST(ProgramTest, HelpGoesToStandardOutputAndMistakesToStandardError) {
    const ProgramRun help = runProgram("", "--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the text.
    EXPECT_EQ(help.out.rfind("Usage: tirn-video", 0), 0u);
    EXPECT_EQ(help.err, "");

    const ProgramRun wrong = runProgram("", "--frobnicate");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("tirn-video: ", 0), 0u) << wrong.err;
    EXPECT_NE(wrong.err.find("--frobnicate"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("Usage: tirn-video [options] [VIDEO]"), std::string::npos);
    EXPECT_NE(wrong.err.find("tirn-video --help"), std::string::npos) << wrong.err;
}

TEST(ProgramTest, PlaysForTheAskedPassesSavesThePictureAndPrintsItsFigures) {
    const std::string video = writeNumberedVideo("program", 20, 100);
    const std::string picture = testing::TempDir() + "/last-" + std::to_string(getpid()) + ".png";
    // A picture left by an earlier run would let the test pass without anything being saved.
    std::remove(picture.c_str());
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen",
                   "--pass-ms 20 --passes 5 --stats --save-frame " + picture + " " + video);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // A frame at rate 100 lasts 10 ms and a pass 20 ms, so a frame is due in every pass: 5 passes
    // read frames 0 to 4, which is why the saved picture must show index 4.
    EXPECT_NE(run.err.find("tirn-video stats: 5 passes, 5 frames read"), std::string::npos)
        << run.err;
    const cv::Mat saved = cv::imread(picture);
    // imread gives an empty Mat instead of an error, and cutting a region out of that would throw,
    // so the test stops here.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.size(), cv::Size(960, 540));
    // A frame in every pass of 20 ms at rate 100; measured right of the panel.
    EXPECT_EQ(frameIndexOf(saved(cv::Rect(480, 270, 480, 270))), 4);
}

TEST(ProgramTest, APictureThatCannotBeWrittenIsRefusedBeforeAnyWindow) {
    const std::string folder = testing::TempDir() + "/pictures-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    // A folder with a valid picture extension: it passes the check of the name and can fail only
    // for being a folder.
    mkdir((folder + "/folder.png").c_str(), 0755);
    struct Case {
        std::string path;
        const char* why;
    };
    // The folder's own path has no extension, and that is the reason expected for it, so the
    // extension is judged before the kind of target. The last row has a good extension and fails
    // only on its missing parent.
    const std::vector<Case> cases = {
        {folder + "/lastframe", "no extension"},
        {folder, "no extension"},
        {folder + "/folder.png", "it is a folder"},
        {folder + "/last.xyz", "no picture writer for the extension .xyz"},
        {folder + "/last.exr", "no picture writer for the extension .exr"},  // no 8-bit EXR
        {folder + "/missing/last.png", "no such folder"},
    };
    // Without a display a window would end the run otherwise: status 1 and no display
    // message show the picture was checked first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramRun run =
            runProgram("-u DISPLAY -u QT_QPA_PLATFORM", "--save-frame " + c.path);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write picture: " + c.path + ": " + c.why), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("display"), std::string::npos) << run.err;
    }

    if (geteuid() != 0) {  // the superuser may write anywhere
        const std::string locked = folder + "/locked";
        // Mode 0555 lets the folder be entered and listed but no file be created in it, so the
        // path is well formed and only the permission is wrong.
        mkdir(locked.c_str(), 0555);
        const ProgramRun run =
            runProgram("-u DISPLAY -u QT_QPA_PLATFORM", "--save-frame " + locked + "/last.png");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write in the folder"), std::string::npos) << run.err;
    }
}

TEST(ProgramTest, APictureOnADeviceIsRefusedBeforeTheRunExceptOnDevNull) {
    // A device could hold the end of the run, or fail only then.
    const std::string full = scratchPath("full", ".png");
    // symlink fails when the name is taken, so a link left by an earlier run must go first. remove
    // deletes the link itself, not the device it points to.
    std::remove(full.c_str());
    // The link gives the device a name ending in .png, so the extension cannot be the reason for
    // refusal. /dev/full can be opened but fails on writing, an error that would otherwise come
    // only after the run.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const std::string video = writeNumberedVideo("full", 20, 100);
    const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen",
                                      "--passes 3 --stats --save-frame " + full + " " + video);
    std::remove(full.c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--save-frame: " + full + " is a pipe, a device or a socket"),
              std::string::npos)
        << run.err;
    // The statistics belong to a run that took place, so their absence shows that the refusal came
    // before playing.
    EXPECT_EQ(run.err.find("tirn-video stats"), std::string::npos) << run.err;

    const ProgramRun nowhere = runProgram("QT_QPA_PLATFORM=offscreen",
                                          "--passes 3 --stats --track-log /dev/null " + video);
    EXPECT_EQ(nowhere.status, 0) << nowhere.err;
}

TEST(ProgramTest, ProgressPrintsALineEveryNPassesOnStandardError) {
    const std::string video = writeNumberedVideo("progress", 20, 100);
    // With a line every 3 passes, 7 passes must give lines at 3 and 6 only.
    const ProgramRun run =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 7 --progress 3 " + video);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string mark = "tirn-video: frame ";
    const size_t three = run.err.find(mark);
    ASSERT_NE(three, std::string::npos) << run.err;
    // Starting one character after the first match keeps find from returning that match again.
    const size_t six = run.err.find(mark, three + 1);
    ASSERT_NE(six, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(mark, six + 1), std::string::npos) << run.err;  // none at 7
    EXPECT_NE(run.err.find(" of 20 (", three), std::string::npos) << run.err;

    // runProgram sends standard error to a file, where no progress is expected unless it is asked
    // for.
    const ProgramRun quiet = runProgram("QT_QPA_PLATFORM=offscreen", "--passes 7 " + video);
    EXPECT_EQ(quiet.err.find(mark), std::string::npos) << quiet.err;
}

TEST(ProgramTest, StartUpSettingsTickTheSwitchesSetTheRateAndStartATracker) {
    const std::string video = writeNumberedVideo("settings", 20, 100);
    const std::string picture =
        testing::TempDir() + "/settings-" + std::to_string(getpid()) + ".png";
    // A corner far from the panel and the tracked box: flat frames have no edges, and the
    // first frame is all background, so both make it black; the plain picture is grey.
    auto corner = [&](const std::string& arguments) {
        // The runs share one picture path, so without this a run that saved nothing would be
        // judged by the picture of the run before.
        std::remove(picture.c_str());
        const ProgramRun run = runProgram("QT_QPA_PLATFORM=offscreen",
                                          arguments + " --save-frame " + picture + " " + video);
        EXPECT_EQ(run.status, 0) << run.err;
        const cv::Mat saved = cv::imread(picture);
        return saved.empty() ? cv::Vec3b(1, 2, 3) : saved.at<cv::Vec3b>(500, 900);
    };
    const cv::Vec3b black(0, 0, 0);
    const cv::Vec3b firstGrey(frameGrey(0), frameGrey(0), frameGrey(0));
    EXPECT_EQ(corner("--passes 1"), firstGrey);
    EXPECT_EQ(corner("--passes 1 --canny"), black);
    EXPECT_EQ(corner("--passes 1 --canny --rois"), firstGrey);  // regions win over edges
    EXPECT_EQ(corner("--passes 1 --difference"), black);

    // Passes of 10 ms: rate 50 reads every second pass, the video's own 100 every pass.
    const ProgramRun slower = runProgram("QT_QPA_PLATFORM=offscreen",
                                         "--pass-ms 10 --passes 7 --stats --rate 50 " + video);
    // Seven passes start at 0, 10, ... 60 ms and a frame at rate 50 lasts 20 ms, so frames are
    // read at 0, 20, 40 and 60 ms: four.
    EXPECT_NE(slower.err.find("7 passes, 4 frames read"), std::string::npos) << slower.err;
    const ProgramRun tooFast =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 7 --rate 201 " + video);
    EXPECT_EQ(tooFast.status, 2);
    EXPECT_NE(tooFast.err.find("--rate must lie between 2 and 200"), std::string::npos)
        << tooFast.err;

    const ProgramRun tracked =
        runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 --track 20,10,40,30 " + video);
    EXPECT_EQ(tracked.status, 0) << tracked.err;
    // The line on standard output shows that the box given as x, y, width and height started a
    // tracker without any mouse selection.
    EXPECT_EQ(tracked.out.rfind("Tracking init\n", 0), 0u) << tracked.out;
}

TEST(ProgramTest, TheTrackerKindIsChosenAtStartUp) {
    const std::string video = writeNumberedVideo("kinds", 10, 100);
    // The kind is written in small letters here and in capitals in the list below and in other
    // tests, so its case must not matter.
    const ProgramRun csrt = runProgram("QT_QPA_PLATFORM=offscreen",
                                       "--passes 3 --tracker csrt --track 20,10,40,30 " + video);
    EXPECT_EQ(csrt.status, 0) << csrt.err;
    EXPECT_EQ(csrt.out.rfind("Tracking init\n", 0), 0u) << csrt.out;

    const ProgramRun unknown = runProgram("QT_QPA_PLATFORM=offscreen", "--tracker siam " + video);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("BOOSTING, MIL, KCF, TLD, MEDIANFLOW, GOTURN, MOSSE, CSRT"),
              std::string::npos)
        << unknown.err;

    // Without its network files GOTURN is refused and KCF follows.
    const ProgramRun goturn =
        runProgram("QT_QPA_PLATFORM=offscreen TIRN_GOTURN_DIR=/nonexistent",
                   "--passes 3 --tracker goturn --track 20,10,40,30 " + video);
    // Missing network files are no mistake of the command line: unlike the unknown name above,
    // which ends with 2, this run plays on with another tracker and ends with 0.
    EXPECT_EQ(goturn.status, 0) << goturn.err;
    EXPECT_NE(goturn.err.find("GOTURN needs its network files"), std::string::npos) << goturn.err;
    EXPECT_NE(goturn.err.find("staying with KCF"), std::string::npos) << goturn.err;
    EXPECT_EQ(goturn.out.rfind("Tracking init\n", 0), 0u) << goturn.out;
}

TEST(ProgramTest, TheDefaultVideoExistsAndPlays) {
    cv::VideoCapture capture(TIRN_DEFAULT_VIDEO);
    ASSERT_TRUE(capture.isOpened()) << TIRN_DEFAULT_VIDEO;
    EXPECT_GE(capture.get(cv::CAP_PROP_FPS), 1.0);
    EXPECT_GE(capture.get(cv::CAP_PROP_FRAME_COUNT), 100);
    cv::Mat frame;
    // The rate and the frame count do not prove that the pictures can be decoded; reading one
    // does.
    EXPECT_TRUE(capture.read(frame));
    EXPECT_FALSE(frame.empty());
}

TEST(ProgramTest, APatternWiderThanAnyPictureNumberIsAMistakeOfTheCommandLine) {
    const std::string folder = scratchPath("wide", "");
    mkdir(folder.c_str(), 0755);
    // The first width is 999999999 after its zero flag, which would ask for a file name of about a
    // billion characters; the second, 10, is just over the limit of 9.
    for (const char* field : {"%0999999999d", "%10d"}) {
        SCOPED_TRACE(field);
        const std::string pattern = folder + "/f_" + field + ".png";
        // The stall limit is 20 seconds instead of 90, so a run stuck on building the name is
        // ended soon and fails with STATUS_TIMED_OUT in place of 2.
        const ProgramRun run =
            runProgram("QT_QPA_PLATFORM=offscreen", "--passes 3 '" + pattern + "'", 20);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("the number's width is more than 9 digits"), std::string::npos)
            << run.err;
    }
}

TEST(ProgramTest, AHeadlessRunNeedsNoDisplayReadsTheVideoOnceAndWritesEveryOutput) {
    const std::string video = writeSquareVideo("headless", 30, 25, {300, 200}, {4, 0});
    const std::string log = scratchPath("headless", ".csv");
    const std::string picture = scratchPath("headless", ".png");
    std::remove(picture.c_str());
    // No --passes is given: the run has to stop by itself at the end of the video, or runProgram
    // would go on waiting for it.
    const ProgramRun run =
        runProgram("-u DISPLAY -u QT_QPA_PLATFORM",
                   "--headless --stats --track 300,200,80,80 --tracker MOSSE --track-log " + log +
                       " --save-frame " + picture + " " + video);
    EXPECT_EQ(run.status, 0) << run.err;
    // The comma and space before the number keep a larger one such as 130 from matching.
    EXPECT_NE(run.err.find(", 30 frames read,"), std::string::npos) << run.err;
    // The header, and a row for every frame after the one the box was learnt from.
    const std::string rows = slurp(log);
    // 30 line ends are 1 for the header and 29 for frames 2 to 30.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 30) << rows;
    // This also proves that the picture was written, since an unreadable one has size 0 by 0.
    EXPECT_EQ(cv::imread(picture).size(), cv::Size(960, 540));
}

TEST(ProgramTest, TwoHeadlessRunsSideBySideEachWriteTheirOwnOutputs) {
    const std::string first = writeNumberedVideo("side-a", 40, 25);
    const std::string second = writeSquareVideo("side-b", 25, 25, {100, 100}, {3, 2});
    const std::string logA = scratchPath("side-a", ".csv"), logB = scratchPath("side-b", ".csv");
    const std::string err = scratchPath("side", ".err");
    // Builds the command only. runProgram waits for its program to end, so two at once have to be
    // started by one shell, each with an error file of its own, told apart by the suffix in name.
    const auto run = [&](const std::string& video, const std::string& log, const char* name) {
        return "env -u DISPLAY -u QT_QPA_PLATFORM " TIRN_VIDEO_BINARY
               " --headless --stats --track 100,100,80,80 --tracker MOSSE --track-log " +
               log + " " + video + " >/dev/null 2>" + err + name;
    };
    // Both programs start in the background and are then waited for in turn, so neither status is
    // lost. They are joined in one number: 1 and 2 would give 1 * 16 + 2 = 18, and two good runs
    // give 0.
    const std::string both = "sh -c '" + run(first, logA, ".a") + " & " + run(second, logB, ".b") +
                             " & wait %1; a=$?; wait %2; b=$?; exit $((a * 16 + b))'";
    EXPECT_EQ(std::system(both.c_str()), 0) << slurp(err + ".a") << slurp(err + ".b");
    EXPECT_NE(slurp(err + ".a").find(", 40 frames read,"), std::string::npos) << slurp(err + ".a");
    EXPECT_NE(slurp(err + ".b").find(", 25 frames read,"), std::string::npos) << slurp(err + ".b");
    const std::string a = slurp(logA), b = slurp(logB);
    // As for a single run, the header makes up for the frame the box was learnt from: 40 frames
    // give 1 + 39 lines, and the 25 of the other video 1 + 24. Rows mixed into the wrong log would
    // break both counts.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 40);
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 25);
}

TEST(ProgramTest, EveryonesTracksAreWrittenInTheVideosOwnPixels) {
    // The pedestrian sample clip is 768 by 576; the synthetic clip that stands in for it
    // without opencv-doc shows no people.
    cv::VideoCapture sample(TIRN_DEFAULT_VIDEO);
    if (sample.get(cv::CAP_PROP_FRAME_WIDTH) != 768 ||
        sample.get(cv::CAP_PROP_FRAME_HEIGHT) != 576) {
        GTEST_SKIP() << "needs the people of the pedestrian sample clip";
    }
    const std::string tracks = scratchPath("everyone", ".txt");
    // No video is named, so the program plays its default one, the clip whose size was checked
    // above.
    const ProgramRun run =
        runProgram("-u DISPLAY -u QT_QPA_PLATFORM", "--headless --passes 40 --tracks " + tracks);
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(tracks);
    int rows = 0;
    cv::Rect2d all;
    for (std::string line; std::getline(in, line); rows++) {
        int frame = 0, id = 0;
        double x, y, w, h, conf, a, b, c;
        // sscanf returns how many fields it filled. Anything but 10 stops the test, before values
        // that were never set are used.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &frame, &id,
                              &x, &y, &w, &h, &conf, &a, &b, &c),
                  10)
            << line;
        EXPECT_GE(frame, 1);
        EXPECT_LE(frame, 40);
        EXPECT_GE(id, 1);
        // Grows to the smallest rectangle around the boxes so far; only its right and bottom edges
        // are tested below.
        all |= cv::Rect2d(x, y, w, h);
    }
    // With at most 40 frames, more than 40 rows means that some frame holds at least two people.
    EXPECT_GT(rows, 40) << "several people in 40 frames";
    // Someone walks near the right edge of the clip's 768 columns, which would be column 940
    // of the program's picture.
    EXPECT_GT(all.x + all.width, 700.0);
    // The bound leaves 12 columns for a box reaching past the edge at 768. The program's picture
    // is 960 wide, 1.25 times the clip, so column 752 would be written as 940 and fail here if the
    // boxes were not scaled back.
    EXPECT_LT(all.x + all.width, 780.0);
    EXPECT_LT(all.y + all.height, 576.0 + 10.0);
}
