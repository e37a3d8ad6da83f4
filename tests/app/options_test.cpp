// The command line.

#include "options.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Puts the program name in front at index 0, as main would receive it, so a test lists just what
// the user types: parse({"--passes", "30"}) hands app::parseOptions a count of 3. The vector is
// taken by value, so the insertion leaves a caller's table of cases unchanged. No null pointer
// follows the last argument here, so the parser has to go by the count.
app::ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tirn-video");
    return app::parseOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(OptionsTest, ReadsTheVideoAndTheOptions) {
    // An empty command line is valid and gives Run. The defaults checked below double as "not
    // given" marks: 0 for passes and progress is a value the parser refuses when typed, so the two
    // cannot be confused.
    const app::ParseResult none = parse({});
    EXPECT_EQ(none.status, app::ParseStatus::Run);
    EXPECT_TRUE(none.options.video.empty());
    EXPECT_EQ(none.options.passes, 0);
    EXPECT_FALSE(none.options.stats);
    EXPECT_EQ(none.options.progress, 0);
    // The mark for no camera has to be negative, because 0 is a real camera number, accepted
    // further down. Typing --camera -1 is an error.
    EXPECT_EQ(none.options.camera, -1);
    EXPECT_TRUE(none.options.record.empty());

    const app::ParseResult all = parse(
        {"--passes", "30", "--save-frame", "out.png", "--stats", "--progress", "10", "clip.mov"});
    EXPECT_EQ(all.status, app::ParseStatus::Run);
    EXPECT_EQ(all.options.video, "clip.mov");
    EXPECT_EQ(all.options.passes, 30);
    EXPECT_EQ(all.options.saveFrame, "out.png");
    EXPECT_TRUE(all.options.stats);
    EXPECT_EQ(all.options.progress, 10);

    // A camera stands in for the video, so this line parses without VIDEO. Giving both is refused
    // in MistakesSayWhatWasWrong.
    const app::ParseResult live = parse({"--camera", "0", "--record", "run.mkv"});
    EXPECT_EQ(live.status, app::ParseStatus::Run);
    EXPECT_EQ(live.options.camera, 0);
    EXPECT_EQ(live.options.record, "run.mkv");

    // A value may be joined to its option with an equals sign. After a bare -- the next argument
    // is the video even though it begins with a dash, and its space is kept because it is one
    // argument.
    const app::ParseResult joined = parse({"--passes=7", "--", "-odd name.mov"});
    EXPECT_EQ(joined.status, app::ParseStatus::Run);
    EXPECT_EQ(joined.options.passes, 7);
    EXPECT_EQ(joined.options.video, "-odd name.mov");
}

TEST(OptionsTest, ReadsTheStartUpSettings) {
    const app::ParseResult none = parse({});
    EXPECT_FALSE(none.options.difference || none.options.canny || none.options.rois);
    // 0 lies below the smallest rate accepted, 2, so it can stand for a rate that was not given.
    EXPECT_EQ(none.options.rate, 0);
    // cv::Rect counts as empty when its width or height is not positive, which no accepted --track
    // box has, so an empty box means that none was asked for.
    EXPECT_TRUE(none.options.track.empty());

    const app::ParseResult all = parse(
        {"--difference", "--canny", "--rois", "--rate", "20", "--track=400,200,60,120", "x.mov"});
    ASSERT_EQ(all.status, app::ParseStatus::Run) << all.error;
    EXPECT_TRUE(all.options.difference && all.options.canny && all.options.rois);
    EXPECT_EQ(all.options.rate, 20);
    // The four numbers are left, top, width and height, not two corners: 400,200,60,120 reaches to
    // x = 460 and y = 320.
    EXPECT_EQ(all.options.track, cv::Rect(400, 200, 60, 120));
    EXPECT_EQ(all.options.video, "x.mov");

    // The largest box: the whole picture.
    EXPECT_EQ(parse({"--track", "0,0,960,540"}).options.track, cv::Rect(0, 0, 960, 540));
}

TEST(OptionsTest, TheTrackerKindIsReadInAnyLetterCase) {
    EXPECT_EQ(parse({}).options.tracker, "KCF");
    struct Case {
        const char* given;
        const char* kind;
    };
    // Whatever case is typed, the option holds the upper-case name, so code that uses it can
    // compare with one spelling.
    const Case cases[] = {{"CSRT", "CSRT"},
                          {"csrt", "CSRT"},
                          {"MedianFlow", "MEDIANFLOW"},
                          {"goturn", "GOTURN"},
                          {"boosting", "BOOSTING"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const app::ParseResult result = parse({"--tracker", c.given});
        ASSERT_EQ(result.status, app::ParseStatus::Run) << result.error;
        EXPECT_EQ(result.options.tracker, c.kind);
    }
    // Apart from letter case the match is exact: a longer word, an empty one, a leading space and
    // an inner space are all refused.
    for (const char* wrong : {"KCFX", "", " KCF", "MEDIAN FLOW"}) {
        SCOPED_TRACE(wrong);
        const app::ParseResult result = parse({"--tracker", wrong});
        EXPECT_EQ(result.status, app::ParseStatus::Error);
        EXPECT_NE(result.error.find("--tracker"), std::string::npos) << result.error;
        // The message lists the kinds in this order and with these separators, so adding or moving
        // a kind means changing this string too.
        EXPECT_NE(result.error.find("BOOSTING, MIL, KCF, TLD, MEDIANFLOW, GOTURN, MOSSE, CSRT"),
                  std::string::npos)
            << result.error;
    }
}

TEST(OptionsTest, NumbersAreReadAsPlainDigitsAlike) {
    // Leading zeros are decimal, not octal.
    EXPECT_EQ(parse({"--passes", "010"}).options.passes, 10);
    EXPECT_EQ(parse({"--progress=0012"}).options.progress, 12);
    // Read as octal, this box would be 8,16,24,32. Its 768 pixels would pass the size check, so
    // the mistake would show in the numbers alone and not as an error.
    EXPECT_EQ(parse({"--track", "010,020,030,040"}).options.track, cv::Rect(10, 20, 30, 40));
    // The largest value of a 64-bit long. One more is refused as too large in
    // MistakesSayWhatWasWrong.
    EXPECT_EQ(parse({"--passes", "9223372036854775807"}).options.passes, LONG_MAX);
    EXPECT_EQ(parse({"--rate", "2"}).options.rate, 2);

    // A sign, a space on either side or another base is refused by every option.
    for (const char* option : {"--passes", "--progress", "--rate"}) {
        // A bare strtol would skip the blank and accept the sign in the first two, and would stop
        // quietly at the first odd character in the others, reading 1 from 1e3. The parser must
        // therefore check both the start and the end of the text.
        for (const char* value : {"+3", " 3", "3 ", "0x10", "3.0", "1e3"}) {
            SCOPED_TRACE(std::string(option) + " '" + value + "'");
            const app::ParseResult result = parse({option, value});
            EXPECT_EQ(result.status, app::ParseStatus::Error);
            EXPECT_NE(result.error.find("whole number"), std::string::npos) << result.error;
        }
    }
    for (const char* box :
         {"+10,10,50,50", " 10,10,50,50", "10,10,50,50 ", "10, 10,50,50", "0x10,10,50,50"}) {
        SCOPED_TRACE(box);
        EXPECT_EQ(parse({"--track", box}).status, app::ParseStatus::Error);
    }
}

TEST(OptionsTest, MistakesSayWhatWasWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* said;  // part of the error
    };
    // The limits are tried one step outside: 9223372036854775808 is one past a 64-bit long, and
    // 2147483648 one past a 32-bit int, so the rate has the smaller range. A repeated option is
    // refused even when both values agree, and the joined and separate spellings count together. A
    // box of 10 by 10 has exactly 100 pixels, which is not more than 100.
    const std::vector<Case> cases = {
        {{"--passes", "99999999999999999999"}, "--passes: '99999999999999999999' is too large"},
        {{"--passes", "9223372036854775808"}, "too large"},
        {{"--rate", "2147483648"}, "too large"},
        {{"--passes", "0"}, "--passes: '0' is too small"},
        {{"--rate", "1"}, "from 2 to"},
        {{"--passes", "3", "--passes", "4"}, "--passes: given 2 times"},
        {{"--save-frame=a.png", "--save-frame", "b.png"}, "--save-frame: given 2 times"},
        {{"--track", "1,1,50,50", "--track", "2,2,50,50"}, "--track: given 2 times"},
        {{"--rate=5", "--rate=5"}, "given 2 times"},
        {{"a.mov", "b.mov"}, "b.mov"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--track", "10,10,10,10"}, "more than 100 pixels"},
        {{""}, "VIDEO"},
        {{"--camera", "1", "clip.mov"}, "give one or the other"},
        {{"--camera", "-1"}, "--camera"},
        {{"--record", ""}, "--record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const app::ParseResult result = parse(c.args);
        EXPECT_EQ(result.status, app::ParseStatus::Error);
        EXPECT_NE(result.error.find(c.said), std::string::npos) << result.error;
    }

    // A flag given twice means what it means once.
    const app::ParseResult twice = parse({"--stats", "--canny", "--stats"});
    EXPECT_EQ(twice.status, app::ParseStatus::Run) << twice.error;
    EXPECT_TRUE(twice.options.stats);
}

TEST(OptionsTest, HelpIsMadeFromTheOptionsAndFitsTheTerminal) {
    const std::string help = app::usage("tirn-video");
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // first line of the help.
    EXPECT_EQ(help.rfind("Usage: tirn-video [options] [VIDEO]\n", 0), 0u) << help;
    for (const char* name :
         {"-h,--help", "--passes N", "--save-frame FILE", "--stats", "--progress N", "--difference",
          "--canny", "--rois", "--rate FPS", "--track X,Y,W,H", "VIDEO"}) {
        // The newline and two blanks in front, with the blank behind, make the name open its own
        // entry; a mention inside another option's description does not count.
        EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // getline drops the newline, so the 80 counts just the characters shown.
        EXPECT_LE(line.size(), 80u) << line;
    }
    // Three newlines in a row would be two blank lines together.
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos) << help;
}

TEST(OptionsTest, HelpWinsAndMistakesAreRefused) {
    EXPECT_EQ(parse({"-h"}).status, app::ParseStatus::Help);
    EXPECT_EQ(parse({"x.mov", "--help"}).status, app::ParseStatus::Help);

    // Each inner list is a whole command line. For the boxes, the picture is 960 by 540: 940 + 30
    // = 970 passes its right edge and 520 + 40 = 560 its bottom. The sides -20 and -20 multiply to
    // 400, so a check of the area alone would let them through; the sign has to be checked as
    // well.
    const std::vector<std::vector<const char*>> wrong = {{"--bogus"},
                                                         {"-x"},
                                                         {"--passes"},
                                                         {"--passes", "0"},
                                                         {"--passes", "-3"},
                                                         {"--passes", "2x"},
                                                         {"--passes", "99999999999999999999"},
                                                         {"--save-frame"},
                                                         {"--stats=1"},
                                                         {"--difference=0"},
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
                                                         {""},
                                                         // Empty values: the parser would take
                                                         // the next argument for them.
                                                         {"--record=", "victim.mp4"},
                                                         {"--track-log=", "victim.mov"},
                                                         {"--save-frame=", "victim.png"}};
    for (const auto& args : wrong) {
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        const app::ParseResult result = parse(args);
        EXPECT_EQ(result.status, app::ParseStatus::Error);
        // Just the presence of a message is checked here; the wording is pinned in
        // MistakesSayWhatWasWrong.
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(OptionsTest, TheProgramsManualShowsTheHelpAsItIs) {
    std::ifstream file(TIRN_SOURCE_DIR "/docs/program.md");
    ASSERT_TRUE(file.is_open());
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string text = readme.str();
    // The opening fence is part of the search, so a mention of the usage line elsewhere in the
    // manual is not taken for the help block.
    const size_t start = text.find("```\nUsage: tirn-video ");
    ASSERT_NE(start, std::string::npos) << "no help block in docs/program.md";
    // The three backquotes and the newline make 4 characters. Searching from start itself would
    // find the opening fence again and give an empty block.
    const size_t end = text.find("```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    // With start at 100 and end at 900, the text compared begins at 104 and is 796 long. It keeps
    // the newline before the closing fence, so the help must end with one too.
    EXPECT_EQ(text.substr(start + 4, end - start - 4), app::usage("tirn-video"))
        << "paste the output of tirn-video --help into docs/program.md";
}
