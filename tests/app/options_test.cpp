// The command line.

#include "options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

app::ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tirn-video");
    return app::parseOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(OptionsTest, ReadsTheVideoAndTheOptions) {
    const app::ParseResult none = parse({});
    EXPECT_EQ(none.status, app::ParseStatus::Run);
    EXPECT_TRUE(none.options.video.empty());
    EXPECT_EQ(none.options.passes, 0);
    EXPECT_FALSE(none.options.stats);
    EXPECT_EQ(none.options.progress, 0);

    const app::ParseResult all = parse(
        {"--passes", "30", "--save-frame", "out.png", "--stats", "--progress", "10", "clip.mov"});
    EXPECT_EQ(all.status, app::ParseStatus::Run);
    EXPECT_EQ(all.options.video, "clip.mov");
    EXPECT_EQ(all.options.passes, 30);
    EXPECT_EQ(all.options.saveFrame, "out.png");
    EXPECT_TRUE(all.options.stats);
    EXPECT_EQ(all.options.progress, 10);

    const app::ParseResult joined = parse({"--passes=7", "--", "-odd name.mov"});
    EXPECT_EQ(joined.status, app::ParseStatus::Run);
    EXPECT_EQ(joined.options.passes, 7);
    EXPECT_EQ(joined.options.video, "-odd name.mov");
}

TEST(OptionsTest, ReadsTheStartUpSettings) {
    const app::ParseResult none = parse({});
    EXPECT_FALSE(none.options.difference || none.options.canny || none.options.rois);
    EXPECT_EQ(none.options.rate, 0);
    EXPECT_TRUE(none.options.track.empty());

    const app::ParseResult all = parse(
        {"--difference", "--canny", "--rois", "--rate", "20", "--track=400,200,60,120", "x.mov"});
    ASSERT_EQ(all.status, app::ParseStatus::Run) << all.error;
    EXPECT_TRUE(all.options.difference && all.options.canny && all.options.rois);
    EXPECT_EQ(all.options.rate, 20);
    EXPECT_EQ(all.options.track, cv::Rect(400, 200, 60, 120));
    EXPECT_EQ(all.options.video, "x.mov");

    // The largest box: the whole picture.
    EXPECT_EQ(parse({"--track", "0,0,960,540"}).options.track, cv::Rect(0, 0, 960, 540));
}

TEST(OptionsTest, HelpWinsAndMistakesAreRefused) {
    EXPECT_EQ(parse({"-h"}).status, app::ParseStatus::Help);
    EXPECT_EQ(parse({"x.mov", "--help"}).status, app::ParseStatus::Help);

    const std::vector<std::vector<const char*>> wrong = {{"--bogus"},
                                                         {"-x"},
                                                         {"--passes"},
                                                         {"--passes", "0"},
                                                         {"--passes", "-3"},
                                                         {"--passes", "2x"},
                                                         {"--passes", "99999999999999999999"},
                                                         {"--save-frame"},
                                                         {"--stats=1"},
                                                         {"--progress"},
                                                         {"--progress", "0"},
                                                         {"--canny=1"},
                                                         {"--rate"},
                                                         {"--rate", "0"},
                                                         {"--rate", "fast"},
                                                         {"--track", "1,2,30"},
                                                         {"--track", "1,2,30,40,5"},
                                                         {"--track", "1;2;30;40"},
                                                         {"--track", "a,b,c,d"},
                                                         {"--track", "10,10,10,10"},  // 100 px
                                                         {"--track", "10,10,-20,-20"},
                                                         {"--track", "-1,0,30,40"},
                                                         {"--track", "940,0,30,40"},
                                                         {"--track", "0,520,30,40"},
                                                         {"a.mov", "b.mov"},
                                                         {""}};
    for (const auto& args : wrong) {
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        const app::ParseResult result = parse(args);
        EXPECT_EQ(result.status, app::ParseStatus::Error);
        EXPECT_FALSE(result.error.empty());
    }
}
