// numpy arrays as cv::Mat headers over the same memory, and the arrays the kit's open blocks
// hold.

#include <string>
#include <vector>

#include "binding.hpp"

namespace binding {

namespace {

// The arrays of the kit's open blocks, outermost first: the kit's stack says how many.
std::vector<py::object> gBlockImages;

// Writes a shape as Python does: (240, 320, 3), and (5,) with its comma for one dimension.
std::string shapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); i++) {
        if (i > 0) text += ", ";
        text += std::to_string(array.shape(i));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// The header does not own the pixels, so the caller must keep the array alive for as long as the
// header is in use. The checks on dtype and shape come first because the later ones read strides
// by index.
cv::Mat header(const py::array& array, const char* name, bool writeable) {
    const py::dtype dtype = array.dtype();
    if (dtype.kind() != 'u' || dtype.itemsize() != 1) {
        throw py::type_error(std::string(name) + " must be a numpy array of uint8, not of " +
                             std::string(py::str(static_cast<const py::handle&>(dtype))));
    }

    const py::ssize_t dims = array.ndim();
    const py::ssize_t channels = dims == 3 ? array.shape(2) : 1;
    if ((dims != 2 && dims != 3) || (channels != 1 && channels != 3 && channels != 4)) {
        throw py::value_error(std::string(name) +
                              " must have the shape (rows, columns) or (rows, columns, "
                              "channels) with 1, 3 or 4 channels, not " +
                              shapeText(array));
    }
    if (writeable && !array.writeable()) {
        throw py::value_error(std::string(name) +
                              " is read-only, and the kit draws into it in place: pass a "
                              "writeable array (image.copy(), say)");
    }
    // A row is one run of pixels, each pixel one run of channels; rows may lie any step apart.
    const py::ssize_t rows = array.shape(0), columns = array.shape(1);
    // For three channels the strides within a row must be 3 and 1. image[:, ::2] has 6 and is
    // refused. A 2-D array has no third stride to ask for.
    const bool packedPixels = array.strides(1) == channels && (dims == 2 || array.strides(2) == 1);
    if (!packedPixels && rows > 0 && columns > 0) {
        throw py::value_error(std::string(name) +
                              " must have its pixels side by side within each row (a slice "
                              "with a column step or a transposed array has not): pass a copy");
    }
    // The comparison is signed: flipping a 320-pixel colour image gives a stride of -960, below
    // the 960 bytes of a row. A crop keeps its parent's larger stride and passes.
    if (array.strides(0) < columns * channels && rows > 1) {
        throw py::value_error(std::string(name) +
                              " must have rows that follow each other downwards without "
                              "overlapping (a flipped or strided view has not): pass a copy");
    }
    if (rows > INT32_MAX || columns > INT32_MAX) {
        throw py::value_error(std::string(name) +
                              " is too large for an OpenCV image: " + shapeText(array));
    }
    // With one row or none numpy's stride leads nowhere and may hold any number, so the packed row
    // length stands in for it.
    const size_t step =
        rows > 1 ? static_cast<size_t>(array.strides(0)) : static_cast<size_t>(columns * channels);
    return cv::Mat(static_cast<int>(rows), static_cast<int>(columns),
                   CV_8UC(static_cast<int>(channels)), const_cast<void*>(array.data()), step);
}

}  // namespace

cv::Mat drawTarget(const py::array& array, const char* name) {
    return header(array, name, true);
}

cv::Mat sourceImage(const py::array& array, const char* name) {
    return header(array, name, false);
}

void keepBlockImage(py::object array) {
    const int open = tirn::openBlocks();
    if (open == 0) return;
    // This also drops arrays left over from closed blocks. With two blocks open the new array
    // lands at index 1, and the outer block's stays at 0.
    gBlockImages.resize(static_cast<size_t>(open));
    gBlockImages.back() = std::move(array);
}

void dropClosedBlocks() {
    const size_t open = static_cast<size_t>(tirn::openBlocks());
    // Only ever shrinks: growing would add empty objects for blocks that had no array recorded.
    if (gBlockImages.size() > open) gBlockImages.resize(open);
}

}  // namespace binding
