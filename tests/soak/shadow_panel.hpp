// The settings panel of the program, run on the same mouse input as the program under soak,
// so that the soak knows where the panel is and which release would click Quit.

#ifndef TIRN_TESTS_SOAK_SHADOW_PANEL_HPP
#define TIRN_TESTS_SOAK_SHADOW_PANEL_HPP

#include <opencv2/core.hpp>

#include "loop.hpp"

namespace soak {

/// The program's own panel steps (`app::drawSettingsPanel`, then the tracking panel's
/// above it) on a black picture, with a kit
/// context of its own: one pass per mouse event, as the program makes when the events come
/// a few passes apart. No window is needed.
class ShadowPanel {
  public:
    ShadowPanel();

    /// A mouse event at picture coordinates; `button` is 1 (left), 2 (middle) or 3 (right).
    void press(cv::Point at, int button);
    void move(cv::Point at);
    void release(cv::Point at, int button);

    /// Whether releasing `button` at `at` now would click Quit. Changes nothing.
    bool releaseQuits(cv::Point at, int button);

    /// Puts the panel where a screenshot found it, not being dragged.
    void placeAt(cv::Point corner, bool minimized);

    const app::MovableWindow& panel() const { return state_.panels.settingsWindow; }

  private:
    // Feeds the event to the kit and runs the panel step; true when Quit was clicked.
    bool pass(int event, cv::Point at);

    app::AppState state_;
};

}  // namespace soak

#endif  // TIRN_TESTS_SOAK_SHADOW_PANEL_HPP
