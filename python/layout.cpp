// Rows and columns: the begin and end calls, and the `with` form that closes its block even
// when the body raises. An open block's image header points into a numpy array, which is
// kept alive until the kit closes the block. The kit's stack is the only count of blocks.

#include <functional>

#include "binding.hpp"

namespace binding {

namespace {

void begin(int kind, const py::array& where, int x, int y, int width, int height, int padding) {
    cv::Mat target = drawTarget(where, "where");
    if (kind == tirn::BLOCK_ROW) {
        tirn::beginRow(target, x, y, width, height, padding);
    } else {
        tirn::beginColumn(target, x, y, width, height, padding);
    }
    keepBlockImage(where);
}

void beginAtPen(int kind, int width, int height, int padding) {
    if (kind == tirn::BLOCK_ROW) {
        tirn::beginRow(width, height, padding);
    } else {
        tirn::beginColumn(width, height, padding);
    }
    keepBlockImage(py::none());
}

void end(int kind) {
    if (kind == tirn::BLOCK_ROW) {
        tirn::endRow();
    } else {
        tirn::endColumn();
    }
    dropClosedBlocks();
}

/// A row or column for a `with` statement: opened on entry, closed on exit.
class Block {
  public:
    Block(int kind, py::object where, int x, int y, int width, int height, int padding)
        : kind_(kind),
          where_(std::move(where)),
          x_(x),
          y_(y),
          width_(width),
          height_(height),
          padding_(padding) {}

    Block& enter() {
        if (where_.is_none()) {
            beginAtPen(kind_, width_, height_, padding_);
        } else {
            begin(kind_, py::reinterpret_borrow<py::array>(where_), x_, y_, width_, height_,
                  padding_);
        }
        depth_ = tirn::openBlocks();
        return *this;
    }

    // Normally the block's own end, which raises like endRow() or endColumn() on misuse. When
    // the body raised, every block still open from this one inward is closed, innermost first,
    // and the exception goes on; after tirn.Error the kit has closed them all already.
    void exit(const py::object& raised) {
        if (raised.is_none()) {
            end(kind_);
            return;
        }
        while (depth_ > 0 && tirn::openBlocks() >= depth_) end(tirn::innermostBlock());
    }

  private:
    int kind_;
    py::object where_;  // the image, or None at the pen
    int x_, y_, width_, height_, padding_;
    int depth_ = 0;  // the kit's open blocks once this one is open
};

void bindBlock(py::module_& m, int kind, const char* beginName, const char* endName,
               const char* withName, const char* flow) {
    const std::string what = kind == tirn::BLOCK_ROW ? "row" : "column";
    m.def(
        beginName,
        [kind](int width, int height, int padding) { beginAtPen(kind, width, height, padding); },
        py::arg("width") = -1, py::arg("height") = -1, py::arg("padding") = 0,
        ("Opens a " + what + " at the pen of the current block, on its image (" + flow +
         "). Raises Error: code 3 without an open block, 7 with 100 open.")
            .c_str());
    m.def(
        beginName,
        [kind](const py::array& where, int x, int y, int width, int height, int padding) {
            begin(kind, where, x, y, width, height, padding);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width") = -1,
        py::arg("height") = -1, py::arg("padding") = 0,
        ("Opens a " + what + " at (x, y) on the image `where` (" + flow +
         "), with `padding` pixels after each component; a width or height of -1 takes the "
         "content's. Draws nothing. The image is kept alive until the " +
         what + " is closed. Raises Error (code 7) with 100 blocks open.")
            .c_str());
    m.def(
        endName, [kind] { end(kind); },
        ("Closes the innermost " + what +
         " and reports its size to the block around it. Raises Error: code 1 when none is "
         "open, code 4 when the innermost block is of the other kind.")
            .c_str());
    m.def(
        withName,
        [kind](int width, int height, int padding) {
            return Block(kind, py::none(), 0, 0, width, height, padding);
        },
        py::arg("width") = -1, py::arg("height") = -1, py::arg("padding") = 0,
        ("A " + what + " at the pen of the current block, for a `with` statement.").c_str());
    m.def(
        withName,
        [kind](const py::array& where, int x, int y, int width, int height, int padding) {
            return Block(kind, where, x, y, width, height, padding);
        },
        py::arg("where").noconvert(), py::arg("x"), py::arg("y"), py::arg("width") = -1,
        py::arg("height") = -1, py::arg("padding") = 0,
        ("A " + what + " at (x, y) on `where`, for a `with` statement:\n\n    with tirn." +
         withName +
         "(frame, 10, 10, padding=4):\n        tirn.button(\"OK\")\n\nOpened on "
         "entry and closed on exit; when the body raises, it is closed (with every block "
         "still open inside it) and the exception goes on.")
            .c_str());
}

}  // namespace

void bindLayout(py::module_& m) {
    py::class_<Block>(m, "Block",
                      "An open row or column of a `with` statement; made by row() and column().")
        .def("__enter__", &Block::enter, py::return_value_policy::reference_internal,
             "Opens the row or column.")
        .def(
            "__exit__",
            [](Block& block, const py::object& type, const py::object&, const py::object&) {
                block.exit(type);
            },
            py::arg("type"), py::arg("value"), py::arg("traceback"),
            "Closes the row or column; after an exception in the body also every block still "
            "open inside it, and lets the exception go on.");

    bindBlock(m, tirn::BLOCK_ROW, "beginRow", "endRow", "row", "components flow left to right");
    bindBlock(m, tirn::BLOCK_COLUMN, "beginColumn", "endColumn", "column",
              "components flow top to bottom");
    m.def("space", &tirn::space, py::arg("value"),
          "Leaves `value` pixels of empty space in the current block, as a square component "
          "of that size would. Raises Error (code 3) without an open block.");
    m.def(
        "resetBlocks",
        [] {
            tirn::resetBlocks();
            dropClosedBlocks();
        },
        "Closes every open row and column without drawing: after an exception inside a block "
        "(the `with` form does it by itself).");
    m.def("openBlocks", &tirn::openBlocks, "How many rows and columns are open now (0 when none).");
    m.def("innermostBlock", &tirn::innermostBlock,
          "The kind of the innermost open block (BLOCK_ROW or BLOCK_COLUMN); -1 when none is "
          "open.");
    m.attr("BLOCK_ROW") = tirn::BLOCK_ROW;
    m.attr("BLOCK_COLUMN") = tirn::BLOCK_COLUMN;
}

}  // namespace binding
