// Writes the program's default video: a sample clip transcoded to .mov at its own rate,
// or, when no sample can be read, a synthetic clip with a few objects moving over a
// textured background.
//
//     tirn-make-video OUTPUT.mov [SAMPLE]

#include <cstdio>
#include <iostream>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>

namespace {

const int MP4V = cv::VideoWriter::fourcc('m', 'p', '4', 'v');

bool transcode(cv::VideoCapture& source, const std::string& output) {
    double fps = source.get(cv::CAP_PROP_FPS);
    if (!(fps >= 1.0 && fps <= 1000.0)) fps = 25.0;
    cv::Mat frame;
    if (!source.read(frame) || frame.empty()) return false;
    cv::VideoWriter writer(output, MP4V, fps, frame.size(), true);
    if (!writer.isOpened()) return false;
    // The read that ends the loop empties the frame: its size is taken before.
    const cv::Size size = frame.size();
    int frames = 0;
    do {
        writer.write(frame);
        frames++;
    } while (source.read(frame) && !frame.empty());
    std::cerr << "tirn-make-video: " << frames << " frames at " << fps << " fps, " << size.width
              << "x" << size.height << std::endl;
    return true;
}

// Pedestrian-like shapes crossing a fixed, textured scene: enough for the background
// model, the edges, the regions and a tracker to have something to do.
bool synthesize(const std::string& output) {
    const cv::Size size(768, 576);
    const double fps = 10.0;
    const int frames = 300;

    cv::Mat background(size, CV_8UC3);
    cv::RNG rng(20261215);
    rng.fill(background, cv::RNG::UNIFORM, cv::Scalar::all(60), cv::Scalar::all(160));
    cv::GaussianBlur(background, background, cv::Size(0, 0), 3.0);
    for (int i = 0; i < 12; i++) {
        const cv::Point corner(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Size extent(rng.uniform(40, 200), rng.uniform(20, 120));
        cv::rectangle(background, cv::Rect(corner, extent),
                      cv::Scalar(rng.uniform(40, 200), rng.uniform(40, 200), rng.uniform(40, 200)),
                      cv::FILLED);
    }

    cv::VideoWriter writer(output, MP4V, fps, size, true);
    if (!writer.isOpened()) return false;
    cv::Mat frame;
    for (int t = 0; t < frames; t++) {
        background.copyTo(frame);
        for (int k = 0; k < 4; k++) {
            const int speed = 3 + 2 * k;
            const int x = (40 + t * speed + 170 * k) % (size.width + 60) - 30;
            const int y = 120 + 100 * k;
            const cv::Scalar colour(40 + 50 * k, 200 - 40 * k, 90 + 30 * k);
            cv::ellipse(frame, cv::Point(x, y), cv::Size(14, 34), 0, 0, 360, colour, cv::FILLED);
            cv::circle(frame, cv::Point(x, y - 46), 11, colour / 2 + cv::Scalar::all(60),
                       cv::FILLED);
        }
        writer.write(frame);
    }
    std::cerr << "tirn-make-video: synthetic clip, " << frames << " frames at " << fps << " fps"
              << std::endl;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: tirn-make-video OUTPUT.mov [SAMPLE]" << std::endl;
        return 2;
    }
    const std::string output = argv[1];
    const std::string partial = output + ".part.mov";

    bool written = false;
    if (argc == 3 && argv[2][0] != '\0') {
        cv::VideoCapture source(argv[2]);
        if (source.isOpened()) written = transcode(source, partial);
        if (!written) std::cerr << "tirn-make-video: cannot read " << argv[2] << std::endl;
    }
    if (!written) written = synthesize(partial);
    if (!written || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << "tirn-make-video: cannot write " << output << std::endl;
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
