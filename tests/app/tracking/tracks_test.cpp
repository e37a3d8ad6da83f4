// Tracking by detection, decision by decision: small scenes of coloured people on a grey
// ground, their detections given frame by frame, and which track holds each person.

#include "tracking/tracks.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "tracking/everyone.hpp"

namespace {

const cv::Size PICTURE(320, 120);
const double FRAME_MS = 100.0;

// A person: its colour and where it is in frame f (an empty box where it is not seen).
struct Person {
    cv::Scalar colour;
    std::function<cv::Rect2d(int)> at;
};

cv::Rect2d walking(double x0, double step, int f) {
    return cv::Rect2d(x0 + step * f, 40, 20, 50);
}

cv::Mat pictureOf(const std::vector<Person>& people, int f) {
    cv::Mat picture(PICTURE, CV_8UC3, cv::Scalar::all(128));
    for (const Person& person : people) {
        const cv::Rect2d box = person.at(f);
        if (!box.empty()) cv::rectangle(picture, cv::Rect(box), person.colour, cv::FILLED);
    }
    return picture;
}

// The confirmed track whose box overlaps `box` most; 0 for none.
int trackOn(const app::Tracks& tracks, const cv::Rect2d& box) {
    int id = 0;
    double best = 0.0;
    for (const app::Track& track : tracks.all()) {
        const double inner = (track.box & box).area();
        if (track.confirmed && inner > best) {
            best = inner;
            id = track.id;
        }
    }
    return id;
}

// Plays `frames` frames of `people`, with the detections `detect` gives for each frame, and
// returns, for each frame and person, the id of the track on them (0 for none).
std::vector<std::vector<int>> play(const std::vector<Person>& people, int frames,
                                   const std::function<std::vector<app::Detection>(int)>& detect,
                                   app::Tracks& tracks) {
    std::vector<std::vector<int>> ids;
    for (int f = 0; f < frames; f++) {
        tracks.update(pictureOf(people, f), detect(f), f * FRAME_MS);
        std::vector<int> row;
        for (const Person& person : people) {
            const cv::Rect2d box = person.at(f);
            row.push_back(box.empty() ? 0 : trackOn(tracks, box));
        }
        ids.push_back(row);
    }
    return ids;
}

// Every person seen, detected where they are.
std::function<std::vector<app::Detection>(int)> everyone(const std::vector<Person>& people) {
    return [people](int f) {
        std::vector<app::Detection> found;
        for (const Person& person : people) {
            if (!person.at(f).empty()) found.push_back({person.at(f), 0.9});
        }
        return found;
    };
}

const cv::Scalar RED(40, 40, 220), BLUE(220, 60, 40), GREEN(40, 200, 60);

}  // namespace

TEST(TracksTest, ANewTrackIsConfirmedAfterThreeMatchesAndKeepsItsNumber) {
    const std::vector<Person> people = {{RED, [](int f) { return walking(10, 6, f); }}};
    app::Tracks tracks;
    const auto ids = play(people, 10, everyone(people), tracks);
    // Tentative for its first two frames, then track 1 for good.
    EXPECT_EQ(ids[0][0], 0);
    EXPECT_EQ(ids[1][0], 0);
    for (int f = 2; f < 10; f++) EXPECT_EQ(ids[f][0], 1) << "frame " << f;
    ASSERT_EQ(tracks.all().size(), 1u);
    EXPECT_EQ(tracks.all()[0].trail.size(), 10u);
    // Its trail holds the last three seconds: 31 frames 100 ms apart.
    for (int f = 10; f < 40; f++)
        tracks.update(pictureOf(people, f), everyone(people)(f), f * FRAME_MS);
    EXPECT_EQ(tracks.all()[0].trail.size(), 31u);
    EXPECT_NEAR(tracks.all()[0].trail.back().x, walking(10, 6, 39).x + 10, 1.0);
}

TEST(TracksTest, TwoPeopleCrossingKeepTheirNumbers) {
    // Red walks right, blue left, on one line: they overlap for a few frames.
    const std::vector<Person> people = {{RED, [](int f) { return walking(40, 12, f); }},
                                        {BLUE, [](int f) { return walking(250, -12, f); }}};
    app::Tracks tracks;
    const auto ids = play(people, 18, everyone(people), tracks);
    const int red = ids[3][0], blue = ids[3][1];
    ASSERT_NE(red, 0);
    ASSERT_NE(blue, 0);
    ASSERT_NE(red, blue);
    for (int f = 3; f < 18; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ids[f][0], red);
        EXPECT_EQ(ids[f][1], blue);
    }
}

TEST(TracksTest, SomeoneHiddenForAFewFramesIsFoundAgainUnderTheSameNumber) {
    const std::vector<Person> people = {{GREEN, [](int f) { return walking(10, 8, f); }}};
    const auto detect = [&people](int f) {
        std::vector<app::Detection> found;
        if (f < 6 || f > 9) found.push_back({people[0].at(f), 0.9});  // behind a pillar
        return found;
    };
    app::Tracks tracks;
    const auto ids = play(people, 16, detect, tracks);
    EXPECT_EQ(ids[5][0], 1);
    // Carried by its prediction while hidden, and taken up again after.
    for (int f = 6; f < 16; f++) EXPECT_EQ(ids[f][0], 1) << "frame " << f;
    EXPECT_EQ(tracks.all().size(), 1u);
}

TEST(TracksTest, TwoWalkingTogetherSeenAsOneRegionKeepTheirTwoTracks) {
    // Side by side, 24 pixels apart; for frames 5 to 7 one region holds both.
    const std::vector<Person> people = {{RED, [](int f) { return walking(10, 6, f); }},
                                        {BLUE, [](int f) { return walking(34, 6, f); }}};
    const auto detect = [&people](int f) {
        if (f < 5 || f > 7) return everyone(people)(f);
        return std::vector<app::Detection>{{people[0].at(f) | people[1].at(f), 0.9}};
    };
    app::Tracks tracks;
    const auto ids = play(people, 14, detect, tracks);
    const int red = ids[4][0], blue = ids[4][1];
    ASSERT_NE(red, blue);
    for (int f = 8; f < 14; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ids[f][0], red);
        EXPECT_EQ(ids[f][1], blue);
    }
}

TEST(TracksTest, ALostTrackEndsAfterItsTimeAndAStrayDetectionNeverBecomesOne) {
    app::TracksSettings settings;
    settings.keepLostMs = 500.0;
    const std::vector<Person> people = {{RED, [](int f) {
                                             return f < 5 ? walking(10, 5, f)
                                                          : cv::Rect2d();  // leaves for good
                                         }}};
    const auto detect = [&people](int f) {
        std::vector<app::Detection> found = everyone(people)(f);
        if (f == 8) found.push_back({cv::Rect2d(250, 10, 20, 50), 0.9});  // one frame only
        if (f == 9) found.push_back({cv::Rect2d(200, 10, 20, 50), 0.3});  // weak
        return found;
    };
    app::Tracks tracks(settings);
    std::vector<size_t> counts;
    for (int f = 0; f < 14; f++) {
        tracks.update(pictureOf(people, f), detect(f), f * FRAME_MS);
        counts.push_back(tracks.all().size());
    }
    EXPECT_EQ(counts[4], 1u);
    EXPECT_EQ(counts[8], 2u);   // the lost one, and the stray one, tentative
    EXPECT_EQ(counts[9], 1u);   // the stray one ended at its first miss; weak ones start none
    EXPECT_EQ(counts[10], 0u);  // 600 ms after it was last seen
    EXPECT_EQ(counts[13], 0u);
}

TEST(TracksTest, TheFilterPredictsAConstantVelocity) {
    const std::vector<Person> people = {{GREEN, [](int f) { return walking(10, 10, f); }}};
    app::Tracks tracks;
    play(people, 8, everyone(people), tracks);
    ASSERT_EQ(tracks.all().size(), 1u);
    // Three frames without a detection: the box goes on at about 10 pixels a frame.
    for (int f = 8; f < 11; f++) tracks.update(pictureOf(people, f), {}, f * FRAME_MS);
    EXPECT_NEAR(tracks.all()[0].box.x, walking(10, 10, 10).x, 6.0);
    EXPECT_NEAR(tracks.all()[0].box.width, 20.0, 2.0);
}

TEST(EveryoneTest, TheTracksFileHasARowPerTrackSeenInMotChallengesFormat) {
    const std::string path = testing::TempDir() + "/everyone-rows.txt";
    app::EveryoneState everyone;
    std::string why;
    ASSERT_TRUE(app::openTracksFile(everyone, path, why)) << why;
    // The tracks of frame 3 (counted from 0): one seen, one carried by its prediction.
    std::promise<std::vector<app::TrackView>> done;
    everyone.pending = done.get_future();
    everyone.pendingFrame = 3;
    done.set_value({{7, cv::Rect2d(10.5, 20, 30, 40.25), true, {}},
                    {9, cv::Rect2d(100, 50, 20, 60), false, {}}});
    app::finishEveryone(everyone);
    EXPECT_EQ(everyone.tracks.size(), 2u);
    everyone.file.reset();
    std::ifstream in(path);
    std::stringstream rows;
    rows << in.rdbuf();
    EXPECT_EQ(rows.str(), "4,7,10.5,20.0,30.0,40.2,1,-1,-1,-1\n");
    EXPECT_FALSE(app::openTracksFile(everyone, "/nonexistent/tracks.txt", why));
    EXPECT_FALSE(why.empty());
}

TEST(TracksTest, SomeoneWhoSlowedWhileHiddenIsFoundAgainByLookNearThePredictedPath) {
    // Green walks right at 12 pixels a frame, slows behind a pillar (frames 6 to 9) and comes
    // out 22 pixels behind where it would have been: its predicted box does not overlap it,
    // but it lies within the filter's uncertainty after four frames unseen, and it looks the
    // same.
    const std::vector<Person> people = {
        {GREEN, [](int f) { return f < 6 ? walking(10, 12, f) : walking(-12, 12, f); }}};
    const auto detect = [&people](int f) {
        std::vector<app::Detection> found;
        if (f < 6 || f > 9) found.push_back({people[0].at(f), 0.9});
        return found;
    };
    app::Tracks tracks;
    const auto ids = play(people, 14, detect, tracks);
    EXPECT_EQ(ids[5][0], 1);
    for (int f = 10; f < 14; f++) EXPECT_EQ(ids[f][0], 1) << "frame " << f;
}
