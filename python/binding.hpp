// What the units of the Python module share: numpy images as cv::Mat headers over the same
// memory, the arrays kept alive for the kit's open blocks, and the registration of each group
// of calls.

#ifndef TIRN_PYTHON_BINDING_HPP
#define TIRN_PYTHON_BINDING_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <opencv2/core.hpp>
#include <tirn/tirn.hpp>

namespace binding {

namespace py = pybind11;

/// A header over the pixels of `array`, which the kit may draw into: a writeable numpy array
/// of uint8, (rows, columns) or (rows, columns, 1, 3 or 4 channels), its pixels side by side
/// within a row. Raises TypeError for another dtype, ValueError for a wrong shape, a
/// read-only array or rows that are not addressable by one step. `name` is the argument's
/// name in the messages. (Python objects that are no array at all never get here: the
/// calls take numpy arrays only, so Python raises TypeError.)
cv::Mat drawTarget(const py::array& array, const char* name);

/// The same for an image the kit only reads: a read-only array will do.
cv::Mat sourceImage(const py::array& array, const char* name);

/// Keeps `array` (None for a block opened at the pen) alive as the image of the innermost
/// block, which the kit has just opened with a header over it: until the block closes.
void keepBlockImage(py::object array);

/// Lets go of the arrays of the blocks the kit has closed: as many stay as tirn::openBlocks().
void dropClosedBlocks();

void bindFrames(py::module_& module);
void bindLayout(py::module_& module);
void bindComponents(py::module_& module);

}  // namespace binding

#endif  // TIRN_PYTHON_BINDING_HPP
