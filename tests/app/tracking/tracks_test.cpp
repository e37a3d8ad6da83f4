// Tracking by detection, decision by decision: small scenes of coloured people on a grey
// ground, their detections given frame by frame, and which track holds each person.

#include "tracking/tracks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <opencv2/imgproc.hpp>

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

TEST(EveryoneTest, ATracksRowIsInMotChallengesFormat) {
    app::TrackView track;
    track.id = 7;
    track.box = cv::Rect2d(10.5, 20, 30, 40.25);
    // Frame 3 counted from 0 is MOTChallenge's frame 4; the box to a tenth of a pixel.
    EXPECT_EQ(app::motRow(3, track), "4,7,10.5,20.0,30.0,40.2,1,-1,-1,-1");
    app::EveryoneState everyone;
    std::string why;
    EXPECT_FALSE(app::openTracksFile(everyone, "/nonexistent/tracks.txt", why));
    EXPECT_FALSE(why.empty());
}

TEST(EveryoneTest, AVideoOfMorePixelsThanTheFramesIsFollowedAtTheirsAndShownInItsOwn) {
    const cv::Size frames(960, 540);
    const struct {
        cv::Size video, expected;
    } cases[] = {
        {{768, 576}, {768, 576}},    // fewer pixels than the frames: its own size
        {{480, 270}, {480, 270}},    // never enlarged
        {{1920, 1080}, {960, 540}},  // as many pixels as the frames, its shape kept
        {{3840, 2160}, {960, 540}},  // 4K too
        {{1440, 1080}, {831, 624}},  // 4:3
        {{0, 0}, {960, 540}},        // size unknown: the frames'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::tracksSize(c.video, frames), c.expected) << c.video;
    }
    // Chosen in a 960 by 540 frame of a 1920 by 1080 video, the track is shown and written
    // in the video's pixels: twice the frame's both ways.
    app::EveryoneState everyone;
    everyone.videoSize = cv::Size(1920, 1080);
    const cv::Mat frame(frames, CV_8UC3, cv::Scalar(90, 120, 150));
    app::chooseInEveryone(everyone, frame, cv::Rect2d(100, 100, 40, 80), 0.0);
    ASSERT_EQ(everyone.tracks.size(), 1u);
    EXPECT_EQ(everyone.tracks[0].box, cv::Rect2d(200, 200, 80, 160));
    ASSERT_FALSE(everyone.tracks[0].trail.empty());
    EXPECT_EQ(everyone.tracks[0].trail.back(), cv::Point2d(240, 280));
    app::forgetChosen(everyone);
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

TEST(TracksTest, AChoiceTakesTheTrackTheBoxLiesOnOrStartsOneThere) {
    const std::vector<Person> people = {{RED, [](int f) { return walking(40, 6, f); }},
                                        {BLUE, [](int f) { return walking(200, -6, f); }}};
    app::Tracks tracks;
    const auto ids = play(people, 4, everyone(people), tracks);
    const int blue = ids[3][1];
    ASSERT_NE(blue, 0);
    // A loose box on blue: blue's track, which stays the only one on blue.
    const cv::Rect2d onBlue = walking(200, -6, 3) + cv::Point2d(4, -3);
    EXPECT_EQ(tracks.choose(pictureOf(people, 3), onBlue, 3 * FRAME_MS), blue);
    EXPECT_EQ(tracks.all().size(), 2u);
    ASSERT_NE(tracks.chosen(), nullptr);
    EXPECT_EQ(tracks.chosen()->id, blue);
    // A box on the empty ground: a new track there, numbered at once; blue is not chosen now.
    const cv::Rect2d ground(120, 0, 30, 30);
    const int fresh = tracks.choose(pictureOf(people, 3), ground, 3 * FRAME_MS);
    EXPECT_GT(fresh, blue);
    ASSERT_NE(tracks.chosen(), nullptr);
    EXPECT_EQ(tracks.chosen()->box, ground);
    EXPECT_TRUE(tracks.chosen()->confirmed);
    EXPECT_EQ(std::count_if(tracks.all().begin(), tracks.all().end(),
                            [](const app::Track& t) { return t.chosen; }),
              1);
    tracks.forgetChoice();
    EXPECT_EQ(tracks.chosen(), nullptr);
}

// The chosen one, red, walks right at 6 pixels a frame for 5 frames, chosen at frame 4; in
// frame 5 the detections and another tracker's answer (the cue) are as each case says.
TEST(TracksTest, TheCueStandsInForTheChosenOneOnlyWhereNoDetectionSeesThemAndNoOneElseIs) {
    const cv::Rect2d red5 = walking(40, 6, 5);
    struct Case {
        const char* name;
        std::vector<app::Detection> detections;  // besides blue's, far off and always seen
        bool hidden;                             // red is behind something in frame 5
        cv::Rect2d cue;
        bool taken;
        cv::Rect2d box;  // the chosen track's box after the cue
        double within;   // pixels, for its left side and its width
    };
    const cv::Rect2d region(red5.x - 10, red5.y - 10, red5.width + 40, red5.height + 20);
    const Case cases[] = {
        {"detected: the detection's box stands",
         {{red5, 0.9}},
         false,
         red5 + cv::Point2d(8, 0),
         false,
         red5,
         1e-6},
        {"not detected: the cue on the predicted box", {}, false, red5, true, red5, 1e-6},
        {"not detected: a cue far from the prediction",
         {},
         false,
         red5 + cv::Point2d(60, 0),
         false,
         {},
         0},
        {"not detected: a cue that touches someone else the detector sees",
         {{{90, 40, 20, 30}, 0.9}},
         false,
         red5 + cv::Point2d(6, 0),
         false,
         {},
         0},
        {"hidden: a cue stuck on the ground where red was, unlike red",
         {},
         true,
         walking(40, 6, 4),
         false,
         {},
         0},
        // A weak detection is a loose measure: the box stays about red's own, not the
        // region's 60 pixels, and a cue does not overrule it.
        {"a moving region round red and more, and a cue",
         {{region, 0.3}},
         false,
         red5 + cv::Point2d(8, 0),
         false,
         red5,
         10.0},
        {"a moving region, no cue", {{region, 0.3}}, false, cv::Rect2d(), false, red5, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool hidden = c.hidden;
        const std::vector<Person> people = {
            {RED, [hidden](int f) { return f < 5 || !hidden ? walking(40, 6, f) : cv::Rect2d(); }},
            {BLUE, [](int f) { return walking(250, -2, f); }}};
        app::Tracks tracks;
        play(people, 5, everyone(people), tracks);
        tracks.choose(pictureOf(people, 4), walking(40, 6, 4), 4 * FRAME_MS);
        std::vector<app::Detection> found = c.detections;
        found.push_back({people[1].at(5), 0.9});
        const cv::Mat picture = pictureOf(people, 5);
        tracks.update(picture, found, 5 * FRAME_MS);
        EXPECT_EQ(tracks.cue(picture, c.cue, 5 * FRAME_MS), c.taken);
        ASSERT_NE(tracks.chosen(), nullptr);
        const bool seen = !c.box.empty();
        EXPECT_EQ(tracks.chosen()->missed == 0, seen);
        if (seen) {
            EXPECT_NEAR(tracks.chosen()->box.x, c.box.x, c.within);
            EXPECT_NEAR(tracks.chosen()->box.width, c.box.width, c.within);
        }
    }
}

TEST(TracksTest, TheCueNeverTakesTheChosenOneOntoSomeoneElseSeen) {
    // Blue walks into red's place while red is hidden: a cue on blue is blue's, not red's.
    const std::vector<Person> people = {
        {RED, [](int f) { return f < 5 ? walking(100, 0, f) : cv::Rect2d(); }},
        {BLUE, [](int f) { return walking(160, -10, f); }}};
    app::Tracks tracks;
    play(people, 5, everyone(people), tracks);
    tracks.choose(pictureOf(people, 4), walking(100, 0, 4), 4 * FRAME_MS);
    for (int f = 5; f < 8; f++) {
        const cv::Mat picture = pictureOf(people, f);
        tracks.update(picture, everyone(people)(f), f * FRAME_MS);
        // The tracker drifted with blue as it passed.
        EXPECT_FALSE(tracks.cue(picture, people[1].at(f), f * FRAME_MS)) << "frame " << f;
        ASSERT_NE(tracks.chosen(), nullptr);
        EXPECT_GT(tracks.chosen()->missed, 0);
    }
}

TEST(TracksTest, TheChosenTrackIsKeptWhileLostLongerThanOthers) {
    const std::vector<Person> people = {
        {RED, [](int f) { return f < 5 ? walking(40, 0, f) : cv::Rect2d(); }},
        {BLUE, [](int f) { return f < 5 ? walking(200, 0, f) : cv::Rect2d(); }}};
    app::TracksSettings settings;
    settings.keepLostMs = 1000.0;
    settings.keepChosenMs = 2000.0;
    app::Tracks tracks(settings);
    play(people, 5, everyone(people), tracks);
    const int red = tracks.choose(pictureOf(people, 4), walking(40, 0, 4), 4 * FRAME_MS);
    // Last seen at 400 ms: blue is kept up to 1400 ms, red up to 2400 ms.
    for (int f = 5; f <= 15; f++) tracks.update(pictureOf(people, f), {}, f * FRAME_MS);
    ASSERT_EQ(tracks.all().size(), 1u);
    EXPECT_EQ(tracks.all()[0].id, red);
    for (int f = 16; f <= 24; f++) tracks.update(pictureOf(people, f), {}, f * FRAME_MS);
    EXPECT_EQ(tracks.all().size(), 1u);
    tracks.update(pictureOf(people, 25), {}, 25 * FRAME_MS);
    EXPECT_TRUE(tracks.all().empty());
    EXPECT_EQ(tracks.chosen(), nullptr);
}

TEST(TracksTest, ASeekBackStartsTheTrailsAnewAndLostTracksStillEnd) {
    const std::vector<Person> people = {{RED, [](int f) { return walking(10, 6, f); }}};
    app::TracksSettings settings;
    settings.keepLostMs = 1000.0;
    app::Tracks tracks(settings);
    // Seen from 5 s to 5.9 s of the video, then the video is sought back to 1 s, where no
    // one is seen.
    for (int f = 0; f < 10; f++) {
        tracks.update(pictureOf(people, f), everyone(people)(f), 5000.0 + f * FRAME_MS);
    }
    ASSERT_EQ(tracks.all().size(), 1u);
    ASSERT_EQ(tracks.all()[0].trail.size(), 10u);
    tracks.update(pictureOf(people, 10), {}, 1000.0);
    ASSERT_EQ(tracks.all().size(), 1u);
    EXPECT_EQ(tracks.all()[0].trail.size(), 1u);
    // Lost from the seek on: kept for 1 s of video after it, then ended.
    for (int f = 1; f <= 10; f++) tracks.update(pictureOf(people, 10), {}, 1000.0 + f * FRAME_MS);
    EXPECT_EQ(tracks.all().size(), 1u);
    EXPECT_LE(tracks.all()[0].trail.size(), 31u);
    tracks.update(pictureOf(people, 10), {}, 2100.0);
    EXPECT_TRUE(tracks.all().empty());
}

TEST(TracksTest, AJumpInTheVideoEndsEveryTrackButTheChosenOne) {
    // Red and blue walk apart; blue is chosen at frame 5, then the video goes back to
    // frame 2, where both stand near where they were.
    const std::vector<Person> people = {{RED, [](int f) { return walking(40, 4, f); }},
                                        {BLUE, [](int f) { return walking(200, -4, f); }}};
    app::Tracks tracks;
    const auto ids = play(people, 6, everyone(people), tracks);
    const int red = ids[5][0], blue = ids[5][1];
    ASSERT_NE(red, 0);
    ASSERT_NE(blue, 0);
    EXPECT_EQ(tracks.choose(pictureOf(people, 5), people[1].at(5), 5 * FRAME_MS), blue);

    tracks.jumped();
    ASSERT_EQ(tracks.all().size(), 1u);
    EXPECT_EQ(tracks.all()[0].id, blue);
    EXPECT_TRUE(tracks.all()[0].trail.empty());
    std::vector<int> redAfter, blueAfter;
    for (int f = 2; f < 8; f++) {
        tracks.update(pictureOf(people, f), everyone(people)(f), f * FRAME_MS);
        redAfter.push_back(trackOn(tracks, people[0].at(f)));
        blueAfter.push_back(trackOn(tracks, people[1].at(f)));
    }
    // Red is someone new after the jump, confirmed after three frames under a new number;
    // blue goes on as the chosen one, its trail begun at the jump.
    const int fresh = std::max(red, blue) + 1;
    EXPECT_EQ(redAfter, (std::vector<int>{0, 0, fresh, fresh, fresh, fresh}));
    EXPECT_EQ(blueAfter, std::vector<int>(6, blue));
    ASSERT_NE(tracks.chosen(), nullptr);
    EXPECT_EQ(tracks.chosen()->trail.size(), 6u);
}
