// tirn-python-scenes: draws one picture per component through the C++ calls, both forms
// and under a few mouse events each, for the Python tests to draw the same through the
// module and compare (tests/python/scenes.py holds the same scenes in Python).
//
//     tirn-python-scenes FOLDER   writes FOLDER/<scene>.png, and prints "<scene> v1 v2 ..."
//                                 with the values the components returned

#include <cmath>
#include <cstdio>
#include <functional>
#include <opencv2/highgui.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <tirn/tirn.hpp>
#include <vector>

namespace {

// The user's actions on one window-less context.
struct Mouse {
    // The context is made before a scene draws, so that the events fed below have somewhere to go
    // and components can read a mouse though no window is open.
    explicit Mouse(const std::string& window) : window(window) { tirn::context(window); }
    void event(int code, int x, int y) { tirn::feedMouse(code, x, y, 0, window); }
    void press(int x, int y) { event(cv::EVENT_LBUTTONDOWN, x, y); }
    void release(int x, int y) { event(cv::EVENT_LBUTTONUP, x, y); }
    void move(int x, int y) { event(cv::EVENT_MOUSEMOVE, x, y); }
    // Both events fall in the same frame, so the next component drawn finds a whole click waiting.
    // A scene that wants to show the held state calls press and release with endFrame between
    // them.
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // Ends one pass of a scene. Without it, the press or click of one pass would still be fresh
    // for the components of the next.
    void endFrame() { tirn::update(window); }

    std::string window;
};

using Values = std::vector<double>;
using Scene = std::function<Values(cv::Mat&, Mouse&)>;

// Blue rises by 12 a column and green by 12 a row, so a flipped or transposed copy would show. The
// last pixel has 12 * 19 = 228; a side over 22 pixels would pass 255 and wrap.
cv::Mat gradientTile() {
    cv::Mat tile(20, 20, CV_8UC3);
    for (int y = 0; y < tile.rows; y++) {
        for (int x = 0; x < tile.cols; x++)
            tile.at<cv::Vec3b>(y, x) = cv::Vec3b(12 * x, 12 * y, 90);
    }
    return tile;
}

Values windowScene(cv::Mat& picture, Mouse&) {
    tirn::window(picture, 5, 5, 150, 60, "Panel");
    tirn::beginColumn(picture, 160, 5, -1, -1, 2);
    tirn::window(70, 20, "Folded");
    tirn::window(70, 40, "Open");
    tirn::endColumn();
    return {};
}

Values rectScene(cv::Mat& picture, Mouse&) {
    tirn::rect(picture, 5, 5, 60, 40, 0xFFFFFF, 0x4080C0);
    tirn::rect(picture, 30, 20, 60, 40, 0x00FF00, 0x80FF0000);
    // Negative width and height, with a top colour byte of FF where the fill above has 80.
    tirn::rect(picture, 100, 60, -30, -20, 0xFF00FF, 0xFF000000);
    tirn::beginRow(picture, 120, 70, -1, -1, 3);
    tirn::rect(30, 20, 0xFFFFFF, 0x202020);
    tirn::rect(20, 30, 0x00FFFF, 0xD00000FF);
    tirn::endRow();
    return {};
}

Values imageScene(cv::Mat& picture, Mouse&) {
    cv::Mat tile = gradientTile();
    cv::Mat greyTile;
    // Channel 0 is blue, so the grey tile rises along x only.
    cv::extractChannel(tile, greyTile, 0);
    tirn::image(picture, 5, 5, tile);
    tirn::image(picture, 100, 5, greyTile);  // converted to the picture's channels
    tirn::beginRow(picture, 40, 40, -1, -1, 4);
    tirn::image(tile);
    tirn::image(tile);
    tirn::endRow();
    return {};
}

Values textScene(cv::Mat& picture, Mouse&) {
    tirn::text(picture, 5, 5, "Plain text");
    tirn::text(picture, 5, 30, "Scaled", 0.7, 0x75BFFF);
    tirn::printf(picture, 5, 70, "%.1f fps", 12.5);
    tirn::beginColumn(picture, 120, 5, -1, -1, 2);
    tirn::printf("Formatted %d", 42);
    tirn::text("Second", 0.5, 0xFF0000);
    // Scale and colour stand before the format here, since the values to print must come last.
    tirn::printf(0.3, 0x00FF00, "%s and %d", "small", 7);
    tirn::endColumn();
    return {};
}

// Three passes paint on the same picture without clearing it, so the image shows the last state
// drawn at each place, while the seven values record every pass.
Values buttonScene(cv::Mat& picture, Mouse& mouse) {
    cv::Mat idle(20, 20, CV_8UC3, cv::Scalar(60, 90, 60));
    cv::Mat over(20, 20, CV_8UC3, cv::Scalar(60, 160, 60));
    cv::Mat held(20, 20, CV_8UC3, cv::Scalar(30, 60, 30));
    Values values;
    mouse.move(20, 15);  // over the first button
    values.push_back(tirn::button(picture, 5, 5, "&Quit"));
    values.push_back(tirn::button(picture, 150, 5, idle, over, held));
    mouse.endFrame();

    // The row starts at (5, 50), so its first button covers x 5 to 68 and y 50 to 73. The release
    // comes a frame later, on the same rectangle drawn by the other form.
    mouse.press(10, 55);  // held on the row's first button
    tirn::beginRow(picture, 5, 50, -1, -1, 4);
    values.push_back(tirn::button(64, 24, "Pa&use"));
    values.push_back(tirn::button(idle, over, held));
    values.push_back(tirn::button("Plain"));
    tirn::endRow();
    mouse.endFrame();

    mouse.release(10, 55);  // its click
    values.push_back(tirn::button(picture, 5, 50, 64, 24, "Pa&use"));
    mouse.endFrame();
    // Now inside the image button at (150, 5), which paints the over image on top of the idle one
    // from the first pass.
    mouse.move(155, 10);
    values.push_back(tirn::button(picture, 150, 5, idle, over, held));
    return values;
}

Values checkboxScene(cv::Mat& picture, Mouse& mouse) {
    bool edges = true, boxes = false, third = true;
    mouse.move(8, 8);  // over the first box
    // The cast is needed because a bool in a braced list of doubles is a narrowing conversion;
    // push_back converts by itself.
    Values values{double(tirn::checkbox(picture, 5, 5, "Edges", &edges))};
    mouse.endFrame();

    mouse.click(8, 43);  // on the second box
    tirn::beginColumn(picture, 5, 40, -1, -1, 5);
    values.push_back(tirn::checkbox("Boxes", &boxes, 0x75BFFF));
    values.push_back(tirn::checkbox("Third", &third));
    tirn::endColumn();
    // Edges was only hovered over, so this shows whether hovering alone changes a value.
    values.push_back(edges);
    return values;
}

Values counterScene(cv::Mat& picture, Mouse& mouse) {
    int whole = 3;
    double part = 1.5;
    mouse.click(10, 15);  // on "-"
    Values values{double(tirn::counter(picture, 5, 5, &whole))};
    mouse.endFrame();

    // Adds the step to part: 1.5 + 0.25 = 1.75.
    mouse.click(90, 50);  // on "+" of the row's first counter
    tirn::beginRow(picture, 5, 40, -1, -1, 4);
    values.push_back(tirn::counter(&part, 0.25, "%.2f"));
    values.push_back(tirn::counter(&whole, 5, "n=%d"));
    tirn::endRow();
    mouse.endFrame();
    tirn::counter(picture, 5, 80, &part);  // "+" shows a frame late
    values.push_back(whole);
    values.push_back(part);
    return values;
}

// Covers inputs that are hard to scale: a NAN amid numbers, no values, one value, and equal values
// whose range is zero.
Values sparklineScene(cv::Mat& picture, Mouse&) {
    tirn::sparkline(picture, {1, 3, 2, 5, 4, NAN, 2, 6}, 5, 5, 100, 40, 0x75BFFF);
    tirn::beginColumn(picture, 120, 5, -1, -1, 4);
    tirn::sparkline({}, 100, 20);
    tirn::sparkline({2}, 100, 20);
    tirn::sparkline({1, 1, 1}, 100, 20);
    tirn::endColumn();
    return {};
}

Values trackbarScene(cv::Mat& picture, Mouse& mouse) {
    int whole = 5;
    double part = 0.5;
    Values values;
    mouse.press(60, 25);  // held on the first trackbar
    values.push_back(tirn::trackbar(picture, 5, 5, 200, &whole, 0, 10, 5, "%.0Lf"));
    values.push_back(whole);
    mouse.endFrame();
    // No release came before this move, so it drags the first trackbar on. Value and result are
    // stored after each call, which keeps both stages in the output.
    mouse.move(150, 25);
    values.push_back(tirn::trackbar(picture, 5, 5, 200, &whole, 0, 10, 5, "%.0Lf"));
    values.push_back(whole);
    // Let go before the second trackbar is pressed, since both share one mouse.
    mouse.release(150, 25);
    mouse.endFrame();

    mouse.press(120, 75);  // on the second
    tirn::beginColumn(picture, 5, 60, -1, -1, 0);
    values.push_back(
        tirn::trackbar(200, &part, 0.0, 1.0, 4, "%.2Lf", tirn::TRACKBAR_SNAP_TO_STEP, 0.25));
    tirn::endColumn();
    values.push_back(part);
    return values;
}

// A few components on a picture of another channel count (the runner picks it).
Values channelsScene(cv::Mat& picture, Mouse& mouse) {
    // The button is only hovered over, so edges and level should come back unchanged.
    bool edges = false;
    int level = 3;
    mouse.move(20, 40);  // over the button
    tirn::window(picture, 5, 5, 230, 110, "Channels");
    tirn::beginColumn(picture, 12, 30, -1, -1, 4);
    Values values{double(tirn::button("&Run"))};
    values.push_back(tirn::checkbox("Edges", &edges, 0x75BFFF));
    values.push_back(tirn::trackbar(200, &level, 0, 10, 2, "%.0Lf"));
    tirn::endColumn();
    tirn::rect(picture, 150, 30, 40, 20, 0xFFFFFF, 0x80FF8000);
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: tirn-python-scenes FOLDER\n");
        return 2;
    }
    // The braces in the table and the binding in the loop both follow this member order. The type
    // stays last so that entries can leave it out.
    struct Named {
        std::string name;
        Scene draw;
        int type = CV_8UC3;  // the picture's
    };
    const std::vector<Named> scenes = {
        {"window", windowScene},
        {"rect", rectScene},
        {"image", imageScene},
        {"text", textScene},
        {"button", buttonScene},
        {"checkbox", checkboxScene},
        {"counter", counterScene},
        {"sparkline", sparklineScene},
        {"trackbar", trackbarScene},
        {"grey", channelsScene, CV_8UC1},
        {"bgra", channelsScene, CV_8UC4},
    };
    for (const auto& [name, draw, type] : scenes) {
        // A picture takes as many of these numbers as it has channels: grey only 49, bgra also 7
        // as its fourth, which the PNG keeps.
        cv::Mat picture(120, 240, type, cv::Scalar(49, 52, 49, 7));
        // A context per scene keeps a button left held in one from reaching the next, also for
        // grey and bgra, which share a function.
        Mouse mouse("scene-" + name);
        std::printf("%s", name.c_str());
        // Seventeen significant digits let a double be read back exactly; true prints as 1.
        for (double value : draw(picture, mouse)) std::printf(" %.17g", value);
        std::printf("\n");
        const std::string path = std::string(argv[1]) + "/" + name + ".png";
        // No folder is created, so a missing one ends the run here with 1, at the first scene.
        if (!cv::imwrite(path, picture)) {
            std::fprintf(stderr, "tirn-python-scenes: cannot write picture: %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
