// The soak's input stream, played into a real program state one pass per event, as the
// program sees it when the events come a few passes apart.

#include "input.hpp"

#include <opencv2/highgui.hpp>
#include <tirn/tirn.hpp>

#include "video_fixture.hpp"

namespace {

// The screen around the picture, as the soak's virtual display gives it.
const cv::Rect REACHABLE(-320, -60, 1600, 900);
const cv::Rect PICTURE(0, 0, 960, 540);

class SoakInputTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        openOn(writeNumberedVideo("soak", 30, 25));
        pass();
    }

    // Plays `event` into the program state; false when the program ended.
    bool play(const soak::Event& event) {
        const bool left = event.button == 1;
        switch (event.kind) {
            case soak::Event::Move:
                move(event.at);
                break;
            case soak::Event::Press:
                this->event(left ? cv::EVENT_LBUTTONDOWN : cv::EVENT_MBUTTONDOWN, event.at);
                break;
            case soak::Event::Release:
                this->event(left ? cv::EVENT_LBUTTONUP : cv::EVENT_MBUTTONUP, event.at);
                break;
            default:
                break;
        }
        // In the window, events arrive only in the key wait of a full pass.
        app::PassOutcome outcome;
        do outcome = pass();
        while (outcome == app::PassOutcome::EndedEarly);
        return outcome != app::PassOutcome::Quit;
    }
};

}  // namespace

TEST_F(SoakInputTest, ThePanelStaysInStepNothingEndsTheProgramAndEveryControlIsUsed) {
    // Every control is used by the two streams together.
    int kinds[soak::KINDS] = {};
    bool moved = false, folded = false, paused = false;
    bool switched[3] = {};
    bool slid[3] = {};
    for (const uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        openOn(writeNumberedVideo("soak", 30, 25));  // the source takes the video over
        soak::ShadowPanel shadow;
        soak::InputGenerator input(seed, shadow, REACHABLE);
        const int startThresholds[3] = {state.analysis.cannyLowThreshold,
                                        state.analysis.cannyHighThreshold, state.playback.fps};
        for (int action = 0; action < 150; action++) {
            soak::ActionKind kind;
            for (const soak::Event& event : input.next(&kind)) {
                if (event.kind == soak::Event::Press) {
                    ASSERT_TRUE(PICTURE.contains(event.at)) << event.at;
                }
                if (event.kind == soak::Event::Move || event.kind == soak::Event::Release) {
                    ASSERT_TRUE(REACHABLE.contains(event.at)) << event.at;
                }
                ASSERT_TRUE(play(event)) << "action " << action << " ended the program";
                moved |= state.panels.settingsWindow.x != 10 || state.panels.settingsWindow.y != 50;
                folded |= state.panels.settingsWindow.minimized;
                paused |= state.playback.pauseVideo;
                switched[0] |= state.analysis.useBackgroundSubtraction;
                switched[1] |= state.analysis.useCannyEdge;
                switched[2] |= state.analysis.detectRois;
                slid[0] |= state.analysis.cannyLowThreshold != startThresholds[0];
                slid[1] |= state.analysis.cannyHighThreshold != startThresholds[1];
                slid[2] |= state.playback.fps != startThresholds[2];
            }
            kinds[kind]++;
            // The shadow has taken the whole action as it was made.
            const app::MovableWindow& real = state.panels.settingsWindow;
            const app::MovableWindow& shadowed = shadow.panel();
            ASSERT_EQ(cv::Point(shadowed.x, shadowed.y), cv::Point(real.x, real.y))
                << "action " << action;
            ASSERT_EQ(shadowed.minimized, real.minimized) << "action " << action;
        }
    }
    for (int kind = 0; kind < soak::KINDS; kind++) {
        EXPECT_GT(kinds[kind], 0) << soak::actionName(kind);
    }
    EXPECT_TRUE(moved) << "the panel was never dragged";
    EXPECT_TRUE(folded) << "the panel was never folded";
    EXPECT_TRUE(paused) << "the video was never paused";
    EXPECT_TRUE(switched[0] && switched[1] && switched[2]);
    EXPECT_TRUE(slid[0] && slid[1] && slid[2]);
}

TEST_F(SoakInputTest, AReleaseOverQuitIsSeenBeforeItIsSent) {
    soak::ShadowPanel shadow;
    const cv::Point quit(145, 355);  // the middle of Quit, the panel at its start place
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        shadow.press(quit, button);  // pressed on Quit: let go there, it quits
        EXPECT_TRUE(shadow.releaseQuits(quit, button));
        EXPECT_FALSE(shadow.releaseQuits({145, 300}, button));  // on the pause check box's row
        shadow.release({145, 300}, button);
    }

    // The program's window gives a press to the control it began on: a selection begun on
    // the picture and let go over Quit quits nothing.
    shadow.press({600, 355}, 1);
    shadow.move(quit);
    EXPECT_FALSE(shadow.releaseQuits(quit, 1));
    shadow.release(quit, 1);

    // Folded, the same place is only the picture.
    shadow.placeAt({10, 50}, true);
    shadow.press(quit, 1);
    EXPECT_FALSE(shadow.releaseQuits(quit, 1));
    shadow.release(quit, 1);
    shadow.placeAt({10, 50}, false);

    // Asking changes nothing: the same release is still seen as Quit, and the real program
    // state agrees.
    shadow.press(quit, 1);
    EXPECT_TRUE(shadow.releaseQuits(quit, 1));
    EXPECT_TRUE(shadow.releaseQuits(quit, 1));
    press(quit);
    pass();
    release(quit);
    EXPECT_EQ(pass(), app::PassOutcome::Quit);
    tirn::resetBlocks();  // Quit leaves the panel's blocks open
}

TEST(SoakInputStreamTest, ThousandsOfActionsNeverLetGoOverQuit) {
    // A second panel takes the stream event by event, as the program does, and is asked
    // before each release whether it would end the program.
    soak::ShadowPanel shadow, witness;
    soak::InputGenerator input(7, shadow, REACHABLE);
    int releases = 0;
    for (int action = 0; action < 1000; action++) {
        for (const soak::Event& event : input.next()) {
            switch (event.kind) {
                case soak::Event::Move:
                    witness.move(event.at);
                    break;
                case soak::Event::Press:
                    witness.press(event.at, event.button);
                    break;
                case soak::Event::Release:
                    ASSERT_FALSE(witness.releaseQuits(event.at, event.button))
                        << "action " << action << " at " << event.at;
                    witness.release(event.at, event.button);
                    releases++;
                    break;
                default:
                    break;
            }
        }
    }
    EXPECT_GT(releases, 500);
}

TEST(SoakKeysTest, OnlyPlainKeysThatEndNothing) {
    for (const std::string& key : soak::plainKeys()) {
        SCOPED_TRACE(key);
        EXPECT_NE(key, "Escape");
        EXPECT_NE(key, "Tab");
        EXPECT_NE(key, "q");
        EXPECT_NE(key, "Q");
        EXPECT_EQ(key.find('+'), std::string::npos);  // no combination with a modifier
    }
    EXPECT_GT(soak::plainKeys().size(), 50u);
}
