// Text in any language: a TrueType font for every text the kit draws, so that labels,
// buttons, titles and values show letters past ASCII. The font is DejaVu Sans from Debian's
// fonts-dejavu-core.

#include <iostream>
#include <tirn/example_loop.hpp>
#include <tirn/tirn.hpp>

int main(int argc, char** argv) {
    example::Loop loop(argc, argv, "Labels in several languages, in a TrueType font.");
    const cv::String window = "Any language";
    cv::Mat frame(236, 420, CV_8UC3);
    try {
        tirn::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    } catch (const cv::Exception& error) {
        std::cerr << error.err << "\n";  // says what is missing and what to do
        return 1;
    }

    bool resize = true, greek = false;
    int copies = 2;
    int brightness = 60;
    int applied = 0;

    tirn::init(window, example::KEY_DELAY);
    do {
        frame = cv::Scalar(49, 52, 49);
        tirn::window(frame, 10, 10, 400, 216, "Réglages · Настройки · Ρυθμίσεις");
        tirn::beginColumn(frame, 20, 40, -1, -1, 8);
        tirn::beginRow(-1, -1, 8);
        if (tirn::button("Übernehmen")) applied++;
        if (tirn::button("Отмена")) applied = 0;
        tirn::text("½ € → ✓");
        tirn::endRow();
        tirn::checkbox("Größe anpassen", &resize);
        tirn::checkbox("Ελληνικά γράμματα", &greek);
        tirn::beginRow(-1, -1, 8);
        tirn::counter(&copies, 1, "%d×");
        tirn::text("Kopien · копии");
        tirn::endRow();
        tirn::trackbar(370, &brightness, 0, 100, 4, "%d °");
        tirn::printf("Übernommen: %d ×", applied);
        tirn::endColumn();
        tirn::imshow(window, frame);
    } while (loop.next(frame));
    return loop.status();
}
