// Covers: a lower panel drawn under cover() sees none of the mouse that belongs to the panel
// above it; the same controls drawn after uncover() see all of it.

#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tirn;

namespace {

const cv::Rect COVER(100, 0, 100, 100);   // the right half of the fixture's image
const cv::Point ON_BUTTON(115, 15);       // on the cover
const cv::Point ON_CHECKBOX(115, 50);     // on the cover
const cv::Point ON_BAR(40, 70);           // on the trackbar, off the cover
const cv::Point ON_BAR_COVERED(150, 70);  // on the trackbar, on the cover
const cv::Point BACK_ON_BAR(60, 70);      // on the trackbar, off the cover, off ON_BAR's value

const unsigned char IDLE = 0x42, HOVERED = 0x52, PRESSED = 0x32;

// What one panel of controls saw in a frame.
struct Seen {
    bool pressed, held, released;  // mouse queries, for all buttons and for the left one
    unsigned char face;            // the button's face
    bool clicked, flipped, slid;   // the button, the check box, the trackbar
};

bool operator==(const Seen& a, const Seen& b) {
    return a.pressed == b.pressed && a.held == b.held && a.released == b.released &&
           a.face == b.face && a.clicked == b.clicked && a.flipped == b.flipped && a.slid == b.slid;
}

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{pressed " << s.pressed << ", held " << s.held << ", released " << s.released
               << ", face 0x" << std::hex << int(s.face) << std::dec << ", clicked " << s.clicked
               << ", flipped " << s.flipped << ", slid " << s.slid << "}";
}

// A button and a check box on the cover, and a trackbar across the whole width, half under
// it. Each panel keeps its own values from frame to frame.
struct Panel {
    bool ticked = false;
    int value = 50;

    Seen draw(cv::Mat& image) {
        Seen seen{};
        seen.pressed = mouse(MOUSE_PRESSED);
        seen.held = mouse(MOUSE_HELD);
        seen.released = mouse(MOUSE_RELEASED);
        EXPECT_EQ(mouse(LEFT_BUTTON, MOUSE_PRESSED), seen.pressed);
        EXPECT_EQ(mouse(LEFT_BUTTON, MOUSE_HELD), seen.held);
        EXPECT_EQ(mouse(LEFT_BUTTON, MOUSE_CLICKED), seen.released);
        seen.clicked = button(image, 110, 10, 60, 30, "B");
        seen.face = pixel(image, 113, 13)[0];
        const bool before = ticked;
        seen.flipped = checkbox(image, 110, 45, "C", &ticked) != before;
        seen.slid = trackbar(image, 0, 55, 200, &value, 0, 100);
        return seen;
    }
};

}  // namespace

TEST_F(KitTest, ACoverGivesTheMouseOverItToThePanelDrawnAfterUncover) {
    using Frame = std::vector<std::pair<int, cv::Point>>;  // events before the frame
    const int DOWN = cv::EVENT_LBUTTONDOWN, UP = cv::EVENT_LBUTTONUP, MOVE = cv::EVENT_MOUSEMOVE;
    struct Case {
        const char* name;
        std::vector<Frame> frames;  // the last one is checked
        Seen under, above;
    };
    //                                  pressed held   released face     clicked flipped slid
    const std::vector<Case> cases = {
        {"press on the cover",
         {{{DOWN, ON_BUTTON}}},
         {false, false, false, IDLE, false, false, false},
         {true, true, false, PRESSED, false, false, false}},
        {"press on the cover, dragged off it onto the trackbar",
         {{{DOWN, ON_BUTTON}}, {{MOVE, ON_BAR}}},
         {false, false, false, IDLE, false, false, false},
         {false, true, false, IDLE, false, false, true}},
        {"quick click on the covered check box",
         {{{DOWN, ON_CHECKBOX}, {UP, ON_CHECKBOX}}},
         {false, false, false, IDLE, false, false, false},
         {true, false, true, IDLE, false, true, false}},
        {"drag begun on the trackbar, passing under the cover",
         {{{DOWN, ON_BAR}}, {{MOVE, ON_BAR_COVERED}}},
         {false, true, false, IDLE, false, false, false},
         {false, true, false, IDLE, false, false, true}},
        {"the same drag, back off the cover",
         {{{DOWN, ON_BAR}}, {{MOVE, ON_BAR_COVERED}}, {{MOVE, BACK_ON_BAR}}},
         {false, true, false, IDLE, false, false, true},
         {false, true, false, IDLE, false, false, true}},
        {"release on the cover of a press begun on the trackbar",
         {{{DOWN, ON_BAR}}, {{UP, ON_BUTTON}}},
         {false, false, false, IDLE, false, false, false},
         {false, false, true, PRESSED, true, false, false}},
        {"cursor resting on the cover",
         {{{MOVE, ON_BUTTON}}},
         {false, false, false, IDLE, false, false, false},
         {false, false, false, HOVERED, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Panel lower, upper;
        Seen under{}, above{};
        cv::Point last;
        for (const Frame& frame : c.frames) {
            for (const auto& [code, at] : frame) {
                event(code, at.x, at.y);
                last = at;
            }
            cover(COVER);
            under = lower.draw(image);
            EXPECT_EQ(mouse(), last) << "the cursor stays true under the cover";
            uncover();
            above = upper.draw(image);
            endFrame();
        }
        EXPECT_EQ(under, c.under);
        EXPECT_EQ(above, c.above);
    }
}

TEST_F(KitTest, ACoverLastsUntilUncoverOrUpdateAndCoversOneAreaOfOneWindow) {
    move(ON_BUTTON.x, ON_BUTTON.y);
    press(ON_BUTTON.x, ON_BUTTON.y);
    const cv::Rect BUTTON(110, 10, 60, 30);
    const auto seen = [&] {
        return std::make_pair(iarea(BUTTON.x, BUTTON.y, BUTTON.width, BUTTON.height),
                              mouse(MOUSE_HELD));
    };
    const std::pair<int, bool> covered(MOUSE_OUTSIDE, false), uncovered(MOUSE_PRESSED, true);

    cover(COVER);
    EXPECT_EQ(seen(), covered);
    cover(cv::Rect(0, 0, 50, 50));  // replaces the first area
    EXPECT_EQ(seen(), uncovered);
    cover(COVER, "another window");
    EXPECT_EQ(seen(), uncovered);
    cover(cv::Rect());  // an empty area covers nothing
    EXPECT_EQ(seen(), uncovered);

    cover(COVER);
    endFrame();
    EXPECT_EQ(iarea(BUTTON.x, BUTTON.y, BUTTON.width, BUTTON.height), MOUSE_PRESSED)
        << "update() ends the cover";
}
