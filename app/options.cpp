/*
 * Turns the command line into an Options value, or into a request for help or one error message.
 * One set of declarations both drives the CLI11 parser and produces the help text, so the two
 * cannot drift apart. Validators check each value by itself and rewrite some into the form the
 * parser or the program expects. parseOptions then adds the checks that need the raw arguments
 * before parsing or the whole set of values after it. No file, camera or display is touched here:
 * whatever depends on the video or the disk is left to main.
 */
#include "options.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "analysis/analysis.hpp"
#include "tracking/follow.hpp"
#include "tracking/trackers.hpp"

namespace app {

namespace {

// HelpFormatter wraps only the descriptions of options, so this text and FOOTER carry their own
// line breaks and must be kept within 80 columns by hand.
const char* const ABOUT =
    "Plays VIDEO (without it, the default video) or a camera with its background\n"
    "difference, Canny edges or region boxes, and tracks the object dragged over with\n"
    "the mouse.\n";
// Options share a section of the help when they name the same group, so each start-up option
// passes this one constant. The group changes the help alone, not how an option is parsed.
const char* const START_UP =
    "Start-up settings, for demonstrations and measurements (the panel changes them)";
// The exit statuses told here must agree with what main returns. Its -1 for a video that cannot be
// opened is seen by the shell as 255, since only the low eight bits are kept.
const char* const FOOTER =
    "Whole numbers are written in plain digits.\n"
    "Keys: Esc, q or Q end the program, as Quit does, and so does closing the window;\n"
    "space pauses or resumes the video, as \"Pause Video\" does; paused, Right and\n"
    "Left (the keypad's too) show the next and the previous frame; playing, they\n"
    "skip 5 seconds on and back. Other special keys do nothing.\n"
    "Exit status: 0 at the end, 1 when there is no display, an output cannot be\n"
    "written or a thread of the program fails (reading, recording, tracking: the\n"
    "recording is closed and the figures printed all the same), 2 for a mistake on\n"
    "the command line (an output that would replace an input, a pipe or another\n"
    "run's file; a recording of no known extension), 255 when the video cannot be\n"
    "opened. A run refused leaves every file as it was.\n"
    "Ctrl-C, SIGTERM and SIGHUP end the run as Esc does, from its first instruction:\n"
    "this launcher blocks them and starts the program proper, which handles them:\n"
    "../libexec/tirn-video/tirn-video from the launcher's folder. Run that one\n"
    "directly under a debugger or valgrind.";

// Reads plain decimal digits, so that every option reads a number alike: no sign, no
// spaces, no other base. False for anything else; `tooLarge` when the digits overflow.
bool readWhole(const std::string& text, long long& value, bool& tooLarge) {
    // Reset before the first return, so that after a false result the caller can tell text that is
    // not digits (still false) from digits that overflow (true).
    tooLarge = false;
    // strtoll by itself would take leading spaces and a sign and would stop quietly at the first
    // other character. Refusing everything but digits first means "+5", " 5", "-1" and "12x" all
    // fail here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look too large.
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    tooLarge = errno == ERANGE;
    return !tooLarge;
}

// A whole number from `min` to `max`. It rewrites the text in the plain form the library
// converts, which would read a leading 0 as octal.
CLI::Validator wholeNumber(long long min, long long max) {
    // Must be attached with transform(), not check(): the library discards what a check() does to
    // the text, and the rewrite below would be lost. An empty string returned means the value is
    // accepted; any other is the error shown.
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            long long value = 0;
            bool tooLarge = false;
            const std::string range =
                "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
            // A false result has two causes. This branch takes text that is not a number; an
            // overflow goes on to the next line, to be reported as too large.
            if (!readWhole(text, value, tooLarge) && !tooLarge) {
                return "needs " + range + ", not '" + text + "'";
            }
            // An overflow is tested along with the maximum, so the user reads one message whether
            // the number passes this option's limit or that of long long.
            if (tooLarge || value > max) return "'" + text + "' is too large: it takes " + range;
            if (value < min) return "'" + text + "' is too small: it takes " + range;
            // "010" was read as 10 above and goes on as "10"; left alone, the library would
            // convert it to 8.
            text = std::to_string(value);
            return "";
        },
        "", "whole number");
}

// "X,Y,W,H": a box inside the picture, large enough to start a tracker. Empty when the
// text is not one.
cv::Rect readBox(const std::string& text) {
    // Read as long long and narrowed to int only after the range tests below. 4294967300 would
    // otherwise narrow to a harmless-looking 4.
    long long parts[4] = {};
    size_t start = 0;
    for (int i = 0; i < 4; i++) {
        // The last part runs to the end of the text instead of to a comma. A fifth number
        // therefore stays in it: "1,2,3,4,5" gives "4,5" as the last part, which readWhole
        // refuses. A missing number, as in "1,2,3,", gives an empty part and is refused too.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos) return {};
        bool tooLarge = false;
        if (!readWhole(text.substr(start, comma - start), parts[i], tooLarge)) return {};
        start = comma + 1;
    }
    const cv::Rect picture(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
    // A corner equal to the picture's width or height already lies outside, hence >=, while a box
    // may be exactly as wide or as high as the picture, hence >. Negative numbers need no test, as
    // readWhole takes no sign.
    if (parts[0] >= FRAME_WIDTH || parts[1] >= FRAME_HEIGHT || parts[2] > FRAME_WIDTH ||
        parts[3] > FRAME_HEIGHT) {
        return {};
    }
    const cv::Rect box(static_cast<int>(parts[0]), static_cast<int>(parts[1]),
                       static_cast<int>(parts[2]), static_cast<int>(parts[3]));
    // Clipping to the picture leaves a box unchanged only when it lies wholly inside. In a picture
    // 960 wide, 900,0,100,50 is clipped to a width of 60, differs from the original and is
    // refused, though each of its numbers is in range.
    if (box.empty() || (box & picture) != box) return {};
    // The area must exceed the minimum; a box of exactly MIN_SELECTION_AREA pixels is refused, as
    // the validator's "more than" says. An accepted box is thus not empty, which lets an empty one
    // stand for every refusal.
    if (static_cast<long long>(box.width) * box.height <= MIN_SELECTION_AREA) return {};
    return box;
}

// Runs the same readBox that the --track callback uses to store the box, so what is accepted and
// what is stored cannot differ. The text itself is left unchanged.
CLI::Validator boxValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!readBox(text).empty()) return "";
            return "needs X,Y,W,H: a box inside the " + std::to_string(FRAME_WIDTH) + " by " +
                   std::to_string(FRAME_HEIGHT) + " picture of more than " +
                   std::to_string(MIN_SELECTION_AREA) + " pixels, not '" + text + "'";
        },
        "", "box");
}

// A tracker kind in any letter case, rewritten as the program names it.
CLI::Validator kindValidator() {
    // Used with transform(), so that "kcf" is stored as "KCF" and the code after it can compare
    // names exactly.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::string upper = text;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char may hold for bytes outside ASCII.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::string kinds;
            // The list for the error message grows while the names are compared. It is complete
            // only when none matched, which is the one case that uses it.
            for (const std::string& kind : trackerKinds()) {
                if (kind == upper) {
                    text = upper;
                    return "";
                }
                kinds += (kinds.empty() ? "" : ", ") + kind;
            }
            return "needs one of " + kinds + ", not '" + text + "'";
        },
        "", "tracker kind");
}

// An empty string in Options means that the option was not given, and main tests it that way.
// Without this check, --record "" would run without recording and without a word about it.
const CLI::Validator NOT_EMPTY(
    [](std::string& text) { return text.empty() ? std::string("needs a name, not ''") : ""; }, "",
    "not empty");

// Every option of the program, each writing into `options`. A new option is one more call
// here and its field in Options; options that take a value refuse to be given twice.
void declareOptions(CLI::App& cli, Options& options) {
    // A negative camera number means that no camera was asked for. The validator starts at 0, so
    // the command line cannot produce that value.
    cli.add_option("--camera", options.camera,
                   "play camera N (0 for the first) instead of a video, live")
        ->type_name("N")
        ->transform(wholeNumber(0, INT_MAX));
    cli.add_option("--passes", options.passes, "end after N passes of the frame loop, as Esc does")
        ->type_name("N")
        ->transform(wholeNumber(1, LONG_MAX));
    cli.add_option("--save-frame", options.saveFrame,
                   "when the program ends, write the last picture shown to FILE, in the "
                   "format its extension names (.png, .jpg, .bmp, ...); a name that cannot be "
                   "written is refused before the window opens, and a picture that cannot be "
                   "written in full (a full disk) leaves the file as it was")
        ->type_name("FILE")
        ->check(NOT_EMPTY);
    cli.add_flag("--stats", options.stats,
                 "when the program ends, print passes, frames read, seconds, frames read "
                 "per second, the processor time used, the frames of a live source "
                 "dropped unseen and the lines standard output had no room for on standard "
                 "error");
    cli.add_option("--progress", options.progress,
                   "every N passes, print a line on standard error: the frame shown, the "
                   "video's frame count, the share played, the seconds elapsed and left "
                   "(\"tirn-video: frame 300 of 795 (37.7%), 4.1 s elapsed, 6.8 s left\"; "
                   "with no count, \"tirn-video: frame 300, 4.1 s elapsed\"). Without it, a "
                   "--headless run whose standard error is a terminal shows that line "
                   "updated in place a few times a second")
        ->type_name("N")
        ->transform(wholeNumber(1, LONG_MAX));
    cli.add_option("--record", options.record,
                   "record the pictures shown, panel included, one for each frame read, at "
                   "the playback rate, to FILE: .mp4, .mov or .mkv (MPEG-4) or .avi (Motion "
                   "JPEG), encoded by the ffmpeg program; Esc, Quit, Ctrl-C, SIGTERM and SIGHUP "
                   "all end it complete, and a file cut short (a crash, a kill, a full disk, "
                   "an encoder that stops) plays up to its last second or so")
        ->type_name("FILE")
        ->check(NOT_EMPTY);
    cli.add_flag("--overwrite", options.overwrite,
                 "let --record, --track-log and --save-frame replace an existing file of "
                 "another kind (a recording over a picture, say); without it such a name is "
                 "refused before anything is written. No file the video played reads "
                 "(however it is named: file:, subfile:, concat:, pipe:, a picture of its "
                 "sequence), no other output, pipe or device, and no file another run is "
                 "writing is ever replaced; a video named by a list of files or a playlist "
                 "writes no output");

    cli.add_flag("--difference", options.difference,
                 "start with \"Use Background Subtration\" ticked")
        ->group(START_UP);
    cli.add_flag("--canny", options.canny, "start with \"Use Canny Edge\" ticked")->group(START_UP);
    cli.add_flag("--rois", options.rois, "start with \"Detect ROIs\" ticked")->group(START_UP);
    // The upper limit depends on the video, so main checks it once the video is open. The limits
    // here catch only what no video would allow and keep main's conversion to int exact. Zero,
    // which main takes as not given, cannot be typed.
    cli.add_option("--rate", options.rate,
                   "start at this playback rate, from 2 to twice the video's own")
        ->type_name("FPS")
        ->transform(wholeNumber(2, INT_MAX))
        ->group(START_UP);
    // A callback, because the library has no conversion of its own from this text to a cv::Rect.
    // The check runs before it, so readBox succeeds here.
    cli.add_option_function<std::string>(
           "--track", [&options](const std::string& text) { options.track = readBox(text); },
           "track this box of the 960 by 540 picture from the first frame on, as if it had "
           "been dragged over with the mouse")
        ->type_name("X,Y,W,H")
        ->check(boxValidator())
        ->group(START_UP);
    cli.add_option("--tracker", options.tracker,
                   "follow with this kind of tracker: BOOSTING, MIL, KCF (the default), TLD, "
                   "MEDIANFLOW, GOTURN, MOSSE or CSRT, in any letter case. GOTURN needs its "
                   "network files goturn.prototxt and goturn.caffemodel in the folder "
                   "TIRN_GOTURN_DIR names, beside the program or in the current folder")
        ->type_name("KIND")
        ->transform(kindValidator())
        ->group(START_UP);
    cli.add_flag("--no-recovery", options.noRecovery,
                 "start with \"recover when lost\" unticked in the Tracking panel: the "
                 "tracker of the chosen kind alone follows, and a lost object stays lost until "
                 "it finds it again by itself. With it, the chosen one is one of the tracks of "
                 "everyone who moves and is followed as that track: searched for for 10 "
                 "seconds of video when lost, and followed again when the track is found")
        ->group(START_UP);
    cli.add_option("--track-log", options.trackLog,
                   "write the track to FILE as CSV, one row per frame read while a tracker "
                   "runs: frame,time_s,tracker,state,x,y,width,height,update_ms (state: "
                   "following or lost; with recovery, searching while lost and searched for, "
                   "recovered in the frame where it was found again); each frame once, the "
                   "first time it is played, so frames only increase (after a seek back or a "
                   "rewind nothing is written until the video passes the last frame written; a "
                   "seek forward skips frames); each row is flushed as it is written, and a "
                   "full disk ends the file on its last whole row")
        ->type_name("FILE")
        ->check(NOT_EMPTY);

    cli.add_option("--tracks", options.tracks,
                   "follow everyone who moves and write every track to FILE in "
                   "MOTChallenge's format, a row per track seen per frame read: "
                   "frame,id,bb_left,bb_top,bb_width,bb_height,conf,-1,-1,-1 (the frame "
                   "counted from 1, the box in the video's own pixels); each frame once, the "
                   "first time it is played, as for --track-log; no number goes on across a "
                   "seek or a rewind but the chosen person's; each frame's rows are flushed "
                   "together, and a full disk ends the file on its last whole frame")
        ->type_name("FILE")
        ->check(NOT_EMPTY);
    cli.add_flag("--everyone", options.everyone,
                 "start with \"Follow everyone\" ticked in the Tracking panel: everyone who "
                 "moves is followed at once, each with a number, a colour and a trail")
        ->group(START_UP);
    cli.add_flag("--headless", options.headless,
                 "play without a window or a display: read the video once to its end (or "
                 "--passes), a frame a pass, as fast as the machine goes (or on --pass-ms), "
                 "write every output, and end with status 0")
        ->group(START_UP);
    cli.add_option("--pass-ms", options.passMs,
                   "play on a clock that moves MS milliseconds in each pass of the frame loop "
                   "instead of the wall clock, and never wait: the same command reads the same "
                   "frames in the same passes, as fast as the machine goes (for tests and "
                   "measurements)")
        ->type_name("MS")
        ->transform(wholeNumber(1, 1000))
        ->group(START_UP);

    // A name without dashes makes this the positional argument. The empty type name keeps the help
    // from printing a value type beside it.
    cli.add_option("VIDEO", options.video,
                   "the video to play: a file, an image sequence pattern (frame_%04d.png), a "
                   "pipe or a URL (http://, file://, rtsp://, udp://); a source that counts "
                   "no frames is played live, a file served by a server that cannot seek is "
                   "played from its start and opened again to seek; without it, the default "
                   "video")
        ->type_name("")
        ->check(NOT_EMPTY);

    // Keep this loop after the last declaration: it sets the rules of the options that exist when
    // it runs, and one added later would keep the library's defaults. The library gives a flag an
    // expected maximum of 0 values.
    for (CLI::Option* option : cli.get_options()) {
        if (option->get_expected_max() == 0) {
            // A flag means the same however often it is given, and takes no value.
            option->disable_flag_override();
        } else {
            // Kept whole, so that parseOptions can name an option given twice.
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
}

// The first option that takes a value and was given more than once, or null.
const CLI::Option* givenTwice(const CLI::App& cli) {
    // Goes in the order of declaration, not that of the command line: when several options are
    // repeated, the one declared first is named. Flags have a maximum of 0 and are passed over,
    // since repeating them is allowed.
    for (const CLI::Option* option : cli.get_options()) {
        if (option->get_expected_max() > 0 && option->count() > 1) return option;
    }
    return nullptr;
}

// The help made from the options: the usage line first, then what the program does, and
// descriptions wrapped to fit 80 columns.
class HelpFormatter : public CLI::Formatter {
  public:
    // Descriptions start after this column, which leaves 80 - 22 = 58 characters a line for their
    // text.
    static const size_t NAME_WIDTH = 22;
    static const size_t LINE_WIDTH = 80;

    HelpFormatter() {
        column_width(NAME_WIDTH);
        // Makes the usage line of the full help say "[options]", as usageLine does.
        label("OPTIONS", "options");
    }

    std::string make_help(const CLI::App* cli, std::string name,
                          CLI::AppFormatMode mode) const override {
        // Replaces the library's own order of the parts, so a kind of part not named here does not
        // appear in the help.
        std::string text = make_usage(cli, name) + "\n" + make_description(cli) + "\n" +
                           make_positionals(cli) + make_groups(cli, mode) + "\n" + make_footer(cli);
        // The parts end and begin with line breaks of their own: one blank line between.
        for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }

    // Splitting at white space drops any line breaks and repeated spaces of the description. Only
    // breaks are put in; indenting the lines that follow is left to the library's formatter.
    std::string make_option_desc(const CLI::Option* option) const override {
        std::string wrapped;
        size_t lineLength = 0;
        std::istringstream words(option->get_description());
        for (std::string word; words >> word;) {
            // The 1 is the space before the word. With 50 characters on the line, a word of 7
            // still fits (58) and one of 8 starts a new line. A word longer than a whole line is
            // not split but stands on a line of its own.
            if (lineLength > 0 && lineLength + 1 + word.size() > LINE_WIDTH - NAME_WIDTH) {
                wrapped += '\n';
                lineLength = 0;
            } else if (lineLength > 0) {
                wrapped += ' ';
                lineLength++;
            }
            wrapped += word;
            lineLength += word.size();
        }
        return wrapped;
    }
};

// The program's command line, with its help made from the options.
struct CommandLine {
    // The parser keeps references to the fields of `options`, so the two live and die together. A
    // copy of this struct would still write into the options of the original.
    CLI::App cli;
    Options options;

    explicit CommandLine(const std::string& program) : cli(ABOUT, program) {
        cli.set_help_flag("-h,--help", "show this text and exit");
        cli.footer(FOOTER);
        cli.formatter(std::make_shared<HelpFormatter>());
        declareOptions(cli, options);
    }
};

// The first `--name=` with nothing after the '=' before `--`, or null. The parser would take
// the next argument as its value instead, and a file named there would be overwritten.
const char* emptyValue(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // After a bare "--" the arguments are positional, so one that looks like an option there
        // may be the name of a video.
        if (arg == "--") break;
        if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=') return argv[i];
    }
    return nullptr;
}

}  // namespace

// The result holds the parsed options only when every check has passed; on help or an error they
// stay at their defaults, so the caller must look at the status first.
ParseResult parseOptions(int argc, const char* const argv[]) {
    CommandLine line("tirn-video");
    ParseResult result;
    // Has to come before the parse, which would already have taken the next argument: "--record=
    // holiday.mp4" would make the video the file to record to.
    if (const char* empty = emptyValue(argc, argv)) {
        // Drops the final '=', so that "--record=" is reported as "--record".
        const std::string name(empty, std::strlen(empty) - 1);
        result.status = ParseStatus::Error;
        result.error = name + ": needs a value after '=', not ''";
        return result;
    }
    try {
        line.cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler must stand first; in the other
        // order, asking for help would end as an error. Help also comes before the two checks
        // below, which are then not reached.
        result.status = ParseStatus::Help;
        return result;
    } catch (const CLI::ParseError& error) {
        result.status = ParseStatus::Error;
        result.error = error.what();
        return result;
    }
    // Possible only after the parse, which keeps the last value but counts them all: "--passes 3
    // --passes 5" parses, then is refused with "--passes: given 2 times; give it once".
    if (const CLI::Option* option = givenTwice(line.cli)) {
        result.status = ParseStatus::Error;
        result.error = option->get_name() + ": given " + std::to_string(option->count()) +
                       " times; give it once";
        return result;
    }
    // Checked on the finished values: camera 0 counts as given, and a video that is not empty must
    // have been typed, because the default video is filled in later, by main.
    if (line.options.camera >= 0 && !line.options.video.empty()) {
        result.status = ParseStatus::Error;
        result.error = "--camera plays a camera instead of VIDEO: give one or the other";
        return result;
    }
    result.options = line.options;
    return result;
}

// Builds a parser just to print its options and parses nothing, so it can be called whatever
// became of the real command line.
std::string usage(const std::string& program) {
    CommandLine line(program);
    return line.cli.help();
}

// The short form, which main prints under an error message. It is written by hand and must be
// changed along with the positional argument, since it does not follow the declarations.
std::string usageLine(const std::string& program) {
    return "Usage: " + program + " [options] [VIDEO]\nTry '" + program +
           " --help' for more information.\n";
}

}  // namespace app
