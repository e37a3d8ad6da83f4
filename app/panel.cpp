#include "panel.hpp"

#include "state.hpp"

namespace app {

cv::Rect panelArea(const MovableWindow& panel) {
    return cv::Rect(panel.x, panel.y, panel.width,
                    panel.minimized ? TITLE_BAR_HEIGHT : panel.expandedHeight);
}

}  // namespace app
