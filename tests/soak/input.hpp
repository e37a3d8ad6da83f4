// The soak's stream of real input: seeded random mouse and key actions on the program's
// picture, made so that none of them ends the program (no Esc, no release over Quit) or
// touches anything but the picture (presses only inside it).

#ifndef TIRN_TESTS_SOAK_INPUT_HPP
#define TIRN_TESTS_SOAK_INPUT_HPP

#include <cstdint>
#include <opencv2/core.hpp>
#include <random>
#include <string>
#include <vector>

#include "shadow_panel.hpp"

namespace soak {

/// One input event, at picture coordinates, and how long to leave the program after it.
struct Event {
    enum Kind { Move, Press, Release, Key, Wait };
    Kind kind = Wait;
    cv::Point at;     ///< Move, Press, Release
    int button = 1;   ///< Press, Release: 1 left, 2 middle (the right one opens a menu)
    std::string key;  ///< Key: an xdotool key name
    int pauseMs = 0;  ///< after the event
};

/// The kinds of action, in the order of the counts kept for the summary.
enum ActionKind { SelectionDrag, ControlClick, PanelDrag, TrackbarDrag, KeyPress, Idle, KINDS };

/// Name of an action kind, for the summary.
const char* actionName(int kind);

/// Plain keys the program may get: letters and digits (no q or Q, the Quit button's
/// shortcut), arrows, space, Return, BackSpace and a few signs. No Escape, no Tab (it would
/// move the focus to the window's toolbar) and no modifier combinations (the window's own
/// shortcuts).
const std::vector<std::string>& plainKeys();

/// A seeded random stream of actions. Each action is applied to `panel` as it is made, so
/// the panel stays in step with the program that gets the same events.
class InputGenerator {
  public:
    /// `reachable`: where the cursor can go, at picture coordinates (the screen around the
    /// picture); points beyond it are pulled onto its edge.
    InputGenerator(uint32_t seed, ShadowPanel& panel, cv::Rect reachable);

    /// The events of the next action, and its kind.
    std::vector<Event> next(ActionKind* kind = nullptr);

    /// Ticks the three analysis switches of the panel at its start place, so that every
    /// picture the analyses need has been made once.
    std::vector<Event> warmUp();

    /// A selection drag with the left button from the picture, clear of the panels, to
    /// anywhere the cursor can go, of every size a tracker takes.
    std::vector<Event> selection();

    /// A small selection clear of the panel. It replaces whatever tracker runs, whose
    /// memory grows with the box it follows, by a small one: memory is compared in this
    /// state.
    std::vector<Event> settle();

  private:
    int uniform(int low, int high);  // both ends included
    bool chance(double p);
    cv::Point inPicture();
    cv::Point reachablePoint(cv::Rect area);
    cv::Point clampReachable(cv::Point at) const;
    int button();

    // Builders; each returns false when the action cannot be made now (a control lies
    // outside the picture), having changed nothing.
    bool selectionDrag(std::vector<Event>& out);
    bool controlClick(std::vector<Event>& out);
    bool panelDrag(std::vector<Event>& out);
    bool trackbarDrag(std::vector<Event>& out);
    void key(std::vector<Event>& out);
    void idle(std::vector<Event>& out);

    // A drag from `from` through points toward `to`; the release is moved to a safe place
    // if it would land on or near Quit.
    void drag(std::vector<Event>& out, cv::Point from, cv::Point to, int steps, int jitter,
              int button);
    void press(std::vector<Event>& out, cv::Point at, int button);
    void moveTo(std::vector<Event>& out, cv::Point at);
    void release(std::vector<Event>& out, cv::Point at, int button);
    bool safeRelease(cv::Point at, int button);

    std::mt19937 random_;
    ShadowPanel& panel_;
    cv::Rect reachable_;
};

}  // namespace soak

#endif  // TIRN_TESTS_SOAK_INPUT_HPP
