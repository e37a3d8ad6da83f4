#include "input.hpp"

#include <algorithm>

#include "panels/panels.hpp"

namespace soak {

namespace {

// Where the panel's controls are, from its top left corner.
const cv::Point FOLD_BUTTON(258, 10);
const cv::Point CHECKBOXES[] = {{17, 37}, {17, 52}, {17, 67}, {17, 262}};  // the last: pause
const int TRACKBAR_ROWS[] = {97, 142, 187, 232};     // middles of the four trackbars
const int TRACKBAR_LEFT = 24, TRACKBAR_RIGHT = 246;  // ends of their ranges
const int TITLE_BAR_HEIGHT = 20;
// The least width and height of the burst's selections: over 100 square pixels, a tracker's
// smallest box, wherever it is clipped.
const int MIN_SELECTION_SIDE = 16;

const cv::Rect PICTURE(0, 0, 960, 540);

// Pauses after each event. The program reads events once a pass (about 9 ms): a press and
// the first move, or the last move and the release, must come in different passes, or the
// panel sees the press at the wrong place or stops short of the release.
const int PRESS_PAUSE_MS = 40;
const int MOVE_PAUSE_MS = 20;
const int RELEASE_PAUSE_MS = 40;
const int KEY_PAUSE_MS = 30;

// A release this close to Quit counts as one on it: the program may see the cursor a pass
// apart from where the shadow panel does.
const int QUIT_MARGIN = 12;

// Relative weights of the action kinds, in the order of ActionKind.
const double WEIGHTS[KINDS] = {30, 25, 15, 15, 10, 5};

}  // namespace

const char* actionName(int kind) {
    static const char* const NAMES[KINDS] = {"selection drags", "control clicks", "panel drags",
                                             "trackbar drags",  "keys",           "idle"};
    return kind >= 0 && kind < KINDS ? NAMES[kind] : "?";
}

const std::vector<std::string>& plainKeys() {
    static const std::vector<std::string> KEYS = [] {
        std::vector<std::string> keys;
        for (char c = 'a'; c <= 'z'; c++) {
            if (c == 'q') continue;
            keys.push_back(std::string(1, c));
            keys.push_back(std::string(1, static_cast<char>(c - 'a' + 'A')));
        }
        for (char c = '0'; c <= '9'; c++) keys.push_back(std::string(1, c));
        for (const char* name : {"space", "Return", "BackSpace", "Left", "Right", "Up", "Down",
                                 "minus", "plus", "period", "comma", "slash"}) {
            keys.push_back(name);
        }
        return keys;
    }();
    return KEYS;
}

InputGenerator::InputGenerator(uint32_t seed, ShadowPanel& panel, cv::Rect reachable)
    : random_(seed), panel_(panel), reachable_(reachable) {}

int InputGenerator::uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool InputGenerator::chance(double p) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

cv::Point InputGenerator::inPicture() {
    return {uniform(0, PICTURE.width - 1), uniform(0, PICTURE.height - 1)};
}

cv::Point InputGenerator::clampReachable(cv::Point at) const {
    return {std::clamp(at.x, reachable_.x, reachable_.x + reachable_.width - 1),
            std::clamp(at.y, reachable_.y, reachable_.y + reachable_.height - 1)};
}

cv::Point InputGenerator::reachablePoint(cv::Rect area) {
    return clampReachable(
        {uniform(area.x, area.x + area.width - 1), uniform(area.y, area.y + area.height - 1)});
}

int InputGenerator::button() {
    return chance(0.8) ? 1 : 2;
}

std::vector<Event> InputGenerator::next(ActionKind* kind) {
    std::discrete_distribution<int> pick(std::begin(WEIGHTS), std::end(WEIGHTS));
    std::vector<Event> out;
    for (;;) {
        const ActionKind chosen = static_cast<ActionKind>(pick(random_));
        bool made = true;
        switch (chosen) {
            case SelectionDrag:
                made = selectionDrag(out);
                break;
            case ControlClick:
                made = controlClick(out);
                break;
            case PanelDrag:
                made = panelDrag(out);
                break;
            case TrackbarDrag:
                made = trackbarDrag(out);
                break;
            case KeyPress:
                key(out);
                break;
            default:
                idle(out);
                break;
        }
        if (made) {
            if (kind != nullptr) *kind = chosen;
            return out;
        }
    }
}

std::vector<Event> InputGenerator::warmUp() {
    std::vector<Event> out;
    const app::MovableWindow& panel = panel_.panel();
    for (int i = 0; i < 3; i++) {
        const cv::Point at = cv::Point(panel.x, panel.y) + CHECKBOXES[i];
        press(out, at, 1);
        release(out, at, 1);
    }
    return out;
}

std::vector<Event> InputGenerator::selection() {
    // From a point of the picture clear of the panels to one anywhere the cursor can go, at
    // least a tracker's smallest box away: every size, up to the whole picture and beyond.
    const cv::Rect panel = app::panelArea(panel_.panel());
    const cv::Rect trackingPanel(PICTURE.width - 250, 0, 250, TITLE_BAR_HEIGHT);
    cv::Point from = inPicture();
    for (int tries = 0; tries < 20 && (panel.contains(from) || trackingPanel.contains(from));
         tries++) {
        from = inPicture();
    }
    cv::Point to = from + cv::Point(MIN_SELECTION_SIDE, MIN_SELECTION_SIDE);
    for (int tries = 0; tries < 20; tries++) {
        const cv::Point at = reachablePoint(cv::Rect(-200, -150, PICTURE.width + 400, 840));
        if (std::abs(at.x - from.x) >= MIN_SELECTION_SIDE &&
            std::abs(at.y - from.y) >= MIN_SELECTION_SIDE) {
            to = at;
            break;
        }
    }
    std::vector<Event> out;
    drag(out, from, to, uniform(1, 8), 0, 1);
    return out;
}

std::vector<Event> InputGenerator::settle() {
    const cv::Size size(60, 60);
    std::vector<Event> out;
    for (const cv::Point corner :
         {cv::Point(700, 300), cv::Point(350, 420), cv::Point(600, 60), cv::Point(60, 450)}) {
        if ((app::panelArea(panel_.panel()) & cv::Rect(corner, size)).empty()) {
            drag(out, corner, corner + cv::Point(size), 4, 0, 1);
            break;
        }
    }
    return out;
}

bool InputGenerator::selectionDrag(std::vector<Event>& out) {
    // Anywhere over the picture, often ending outside it; seldom from the panel, where a
    // press is the panel's and selects nothing.
    cv::Point from = inPicture();
    for (int tries = 0; tries < 5 && app::panelArea(panel_.panel()).contains(from); tries++) {
        from = inPicture();
    }
    const cv::Point to = reachablePoint(cv::Rect(-200, -150, PICTURE.width + 400, 840));
    drag(out, from, to, uniform(1, 8), 6, button());
    return true;
}

bool InputGenerator::controlClick(std::vector<Event>& out) {
    const app::MovableWindow& panel = panel_.panel();
    const cv::Point corner(panel.x, panel.y);
    cv::Point at;
    const int which = uniform(0, 8);
    if (which == 0 || panel.minimized) {
        at = corner + FOLD_BUTTON;  // folds or unfolds
    } else if (which <= 4) {
        at = corner + CHECKBOXES[which - 1];
    } else {
        at = corner +
             cv::Point(uniform(TRACKBAR_LEFT - 10, TRACKBAR_RIGHT + 10), TRACKBAR_ROWS[which - 5]);
    }
    const int b = button();
    if (!PICTURE.contains(at) || !safeRelease(at, b)) return false;
    press(out, at, b);
    release(out, at, b);
    return true;
}

bool InputGenerator::panelDrag(std::vector<Event>& out) {
    const app::MovableWindow& panel = panel_.panel();
    // Mostly by the bare title bar; sometimes by the fold button, which also folds.
    const int offsetX = chance(0.1) ? FOLD_BUTTON.x : uniform(2, panel.width - 24);
    const cv::Point from(panel.x + offsetX, panel.y + uniform(2, TITLE_BAR_HEIGHT - 3));
    if (!PICTURE.contains(from)) return false;
    // Often beyond an edge, where the panel is pulled back inside when let go.
    const cv::Point to = reachablePoint(cv::Rect(-300, -200, PICTURE.width + 600, 940));
    drag(out, from, to, uniform(2, 10), 0, button());
    return true;
}

bool InputGenerator::trackbarDrag(std::vector<Event>& out) {
    const app::MovableWindow& panel = panel_.panel();
    if (panel.minimized) return false;
    const int row = panel.y + TRACKBAR_ROWS[uniform(0, 3)];
    const cv::Point from(panel.x + uniform(TRACKBAR_LEFT, TRACKBAR_RIGHT), row);
    if (!PICTURE.contains(from)) return false;
    // Along the bar and past its ends, wandering a little up and down.
    const cv::Point to(panel.x + uniform(TRACKBAR_LEFT - 80, TRACKBAR_RIGHT + 80),
                       row + uniform(-10, 10));
    drag(out, from, clampReachable(to), uniform(2, 10), 8, button());
    return true;
}

void InputGenerator::key(std::vector<Event>& out) {
    const std::vector<std::string>& keys = plainKeys();
    Event event;
    event.kind = Event::Key;
    event.key = keys[uniform(0, static_cast<int>(keys.size()) - 1)];
    event.pauseMs = KEY_PAUSE_MS;
    out.push_back(event);
}

void InputGenerator::idle(std::vector<Event>& out) {
    Event event;
    event.kind = Event::Wait;
    event.pauseMs = uniform(100, 600);
    out.push_back(event);
}

void InputGenerator::drag(std::vector<Event>& out, cv::Point from, cv::Point to, int steps,
                          int jitter, int button) {
    press(out, from, button);
    for (int i = 1; i <= steps; i++) {
        const cv::Point wobble(uniform(-jitter, jitter), uniform(-jitter, jitter));
        moveTo(out,
               clampReachable(from + (to - from) * i / steps + (i < steps ? wobble : cv::Point())));
    }
    // The panel, if dragged, sits where the last move put it: look for a place to let go
    // that clicks nothing that would end the program, moving on toward it if need be. Above
    // the picture is always such a place: a panel let go is pulled inside the picture, and
    // Quit lies far below its top.
    cv::Point at = out.back().at;
    for (int tries = 0; !safeRelease(at, button); tries++) {
        at = tries < 20 ? reachablePoint(cv::Rect(-200, -150, PICTURE.width + 400, 840))
                        : clampReachable(cv::Point(uniform(0, PICTURE.width - 1), -1));
        moveTo(out, at);
    }
    release(out, at, button);
}

void InputGenerator::press(std::vector<Event>& out, cv::Point at, int button) {
    Event move;
    move.kind = Event::Move;
    move.at = at;
    move.pauseMs = MOVE_PAUSE_MS;
    out.push_back(move);
    panel_.move(at);

    Event event;
    event.kind = Event::Press;
    event.at = at;
    event.button = button;
    event.pauseMs = PRESS_PAUSE_MS;
    out.push_back(event);
    panel_.press(at, button);
}

void InputGenerator::moveTo(std::vector<Event>& out, cv::Point at) {
    Event event;
    event.kind = Event::Move;
    event.at = at;
    event.pauseMs = MOVE_PAUSE_MS;
    out.push_back(event);
    panel_.move(at);
}

void InputGenerator::release(std::vector<Event>& out, cv::Point at, int button) {
    Event event;
    event.kind = Event::Release;
    event.at = at;
    event.button = button;
    event.pauseMs = RELEASE_PAUSE_MS;
    out.push_back(event);
    panel_.release(at, button);
}

bool InputGenerator::safeRelease(cv::Point at, int button) {
    for (int dy = -QUIT_MARGIN; dy <= QUIT_MARGIN; dy += QUIT_MARGIN) {
        for (int dx = -QUIT_MARGIN; dx <= QUIT_MARGIN; dx += QUIT_MARGIN) {
            if (panel_.releaseQuits(at + cv::Point(dx, dy), button)) return false;
        }
    }
    return true;
}

}  // namespace soak
