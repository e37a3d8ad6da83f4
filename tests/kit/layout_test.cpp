// Rows and columns: the flow rule, nesting, size reports.

#include "kit_fixture.hpp"

using namespace tirn;
using internal::gStack;
using internal::gStackCount;
using internal::topBlock;
using internal::updateLayoutFlow;

// Calls updateLayoutFlow directly with made-up sizes, so the flow rule is checked without drawing
// any component.
TEST_F(KitTest, ARowMovesItsPenRightPastEachComponentAndItsSpacing) {
    beginRow(image, 10, 20, -1, -1, 5);
    EXPECT_EQ(topBlock().pen, cv::Point(10, 20));
    updateLayoutFlow(topBlock(), cv::Size(30, 12));
    // 10 + 30 + 5 = 45: the spacing is added after the component, not before the next one.
    EXPECT_EQ(topBlock().pen, cv::Point(45, 20));
    // The content's width counts the trailing spacing too, 30 + 5 = 35, while its height is that
    // of the tallest component so far.
    EXPECT_EQ(topBlock().content, cv::Rect(10, 20, 35, 12));
    updateLayoutFlow(topBlock(), cv::Size(40, 20));
    EXPECT_EQ(topBlock().pen, cv::Point(90, 20));
    EXPECT_EQ(topBlock().content, cv::Rect(10, 20, 80, 20));
    endRow();
    EXPECT_TRUE(internal::blockStackEmpty());
}

// The row's rule with the axes swapped: the pen's y goes 20 + 12 + 5 + 20 + 5 = 62, its x stays,
// and the content takes the widest component, 40, and the summed height, 42.
TEST_F(KitTest, AColumnMovesItsPenDown) {
    beginColumn(image, 10, 20, -1, -1, 5);
    updateLayoutFlow(topBlock(), cv::Size(30, 12));
    updateLayoutFlow(topBlock(), cv::Size(40, 20));
    EXPECT_EQ(topBlock().pen, cv::Point(10, 62));
    EXPECT_EQ(topBlock().content, cv::Rect(10, 20, 40, 42));
    endColumn();
}

TEST_F(KitTest, OtherBlockKindsDoNotFlow) {
    // A local block that is never on the stack: updateLayoutFlow works on the block it is given,
    // whichever one is open.
    tirn_block_t block;
    block.kind = 7;
    block.pen = cv::Point(3, 4);
    updateLayoutFlow(block, cv::Size(30, 12));
    EXPECT_EQ(block.pen, cv::Point(3, 4));
    EXPECT_EQ(block.content, cv::Rect());
}

TEST_F(KitTest, AClosedBlockReportsItsBoundsOrItsContentPerDimension) {
    struct Case {
        int width, height;
        cv::Size reported;
    };
    // The inner row holds components 30 by 12 and 40 by 20 with spacing 5: content 80 by 20.
    const Case cases[] = {{-1, -1, {80, 20}},
                          {200, -1, {200, 20}},
                          {0, -1, {0, 20}},
                          {-1, 50, {80, 50}},
                          {-7, 0, {80, 0}}};
    // A negative width or height, not just -1, means "take the content's"; zero and above are
    // reported as given, even where the content is larger, so {-7, 0} gives 80 by 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Empties the block stack again, so that a failed case cannot shift the blocks of the
        // next.
        SetUp();
        beginColumn(image, 0, 0, -1, -1, 3);
        beginRow(c.width, c.height, 5);
        updateLayoutFlow(topBlock(), cv::Size(30, 12));
        updateLayoutFlow(topBlock(), cv::Size(40, 20));
        endRow();
        // The row counts as one component of the column: its reported height plus the column's own
        // spacing of 3 moves the pen, and its reported width becomes the column's content width.
        EXPECT_EQ(topBlock().pen, cv::Point(0, c.reported.height + 3));
        EXPECT_EQ(topBlock().content.width, c.reported.width);
        endColumn();
    }
}

TEST_F(KitTest, ANestedBlockStartsAtItsParentsPenOnItsParentsImage) {
    beginColumn(image, 7, 9, -1, -1, 2);
    updateLayoutFlow(topBlock(), cv::Size(10, 10));
    beginRow(-1, -1, 0);
    // The parent's pen after one component: 9 + 10 + 2 = 21.
    EXPECT_EQ(topBlock().pen, cv::Point(7, 21));
    // The bounds keep the -1 sizes as passed; they are resolved only when the block closes.
    EXPECT_EQ(topBlock().bounds, cv::Rect(7, 21, -1, -1));
    EXPECT_EQ(topBlock().kind, BLOCK_ROW);
    EXPECT_EQ(topBlock().target.data, image.data);  // shared, not copied
    beginColumn(4, 5, 6);
    EXPECT_EQ(topBlock().kind, BLOCK_COLUMN);
    EXPECT_EQ(topBlock().spacing, 6);
    // gStackCount is the index of the innermost block, so three open blocks give 2 and an empty
    // stack gives -1.
    EXPECT_EQ(gStackCount, 2);
    endColumn();
    endRow();
    endColumn();
}

TEST_F(KitTest, SpaceActsAsASquareComponent) {
    beginColumn(image, 0, 0, -1, -1, 4);
    space(20);
    EXPECT_EQ(topBlock().pen, cv::Point(0, 24));
    EXPECT_EQ(topBlock().content.width, 20);
    endColumn();

    beginRow(image, 0, 0, -1, -1, 4);
    space(20);
    EXPECT_EQ(topBlock().pen, cv::Point(24, 0));
    EXPECT_EQ(topBlock().content.height, 20);
    endRow();
}

TEST_F(KitTest, ClosingTheOutermostBlockLeavesTheScreenBlockAlone) {
    // A pen no layout here would produce, so any size passed on to the screen block by endRow
    // would show.
    internal::gScreen.pen = cv::Point(3, 3);
    beginRow(image, 0, 0);
    space(10);
    endRow();
    EXPECT_EQ(internal::gScreen.pen, cv::Point(3, 3));
    EXPECT_EQ(gStackCount, -1);
    // The closed slot keeps its fields until it is reused.
    EXPECT_EQ(gStack[0].pen, cv::Point(10, 0));
}

TEST_F(KitTest, AHundredNestedBlocksFit) {
    beginColumn(image, 0, 0);
    // Starts at 1 because the column already holds slot 0; the last row lands in the last slot.
    for (int i = 1; i < internal::STACK_SIZE; i++) beginRow();
    EXPECT_EQ(gStackCount, internal::STACK_SIZE - 1);
    for (int i = 1; i < internal::STACK_SIZE; i++) endRow();
    endColumn();
    EXPECT_TRUE(internal::blockStackEmpty());
}

// The kit borrows an image for the call: a program that drops its canvas frees it, at the
// latest after update(). OpenCV counts the headers that share the pixels.
TEST_F(KitTest, BlocksLetTheirImagesGoWhenTheyCloseAndTheScreenBlockAtUpdate) {
    cv::Mat canvas = cv::Mat::zeros(120, 200, CV_8UC3);
    int value = 3;
    button(canvas, 0, 0, "x");
    trackbar(canvas, 0, 40, 150, &value, 0, 10);
    endFrame();
    // A count of 1 means that canvas itself is the only header left on the pixels.
    EXPECT_EQ(canvas.u->refcount, 1) << "the screen block kept the image past update()";

    beginColumn(canvas, 0, 0);
    beginRow();
    beginColumn();
    endColumn();
    button("x");
    endRow();
    // canvas and the outer column make 2; the inner row and column have closed and given up their
    // headers, though the outer block is still open.
    EXPECT_EQ(canvas.u->refcount, 2) << "only the open column may hold it";
    endColumn();
    EXPECT_EQ(canvas.u->refcount, 1) << "a closed block kept the image";
    endFrame();
}

TEST_F(KitTest, OpenBlocksAndTheInnermostKindFollowTheStack) {
    const auto stack = [] { return std::make_pair(openBlocks(), innermostBlock()); };
    using Stack = std::pair<int, int>;
    EXPECT_EQ(stack(), Stack(0, -1));
    beginColumn(image, 0, 0);
    EXPECT_EQ(stack(), Stack(1, BLOCK_COLUMN));
    beginRow();
    EXPECT_EQ(stack(), Stack(2, BLOCK_ROW));
    endRow();
    EXPECT_EQ(stack(), Stack(1, BLOCK_COLUMN));
    endColumn();
    EXPECT_EQ(stack(), Stack(0, -1));

    // A misuse closes every block before the handler runs.
    setFatalHandler(throwKitError);
    beginColumn(image, 0, 0);
    beginRow();
    // The innermost block is the row, so endColumn does not match it. The throwing handler leaves
    // the call early, and the stack must be empty already, with no endRow or endColumn to follow.
    EXPECT_THROW(endColumn(), KitError);
    EXPECT_EQ(stack(), Stack(0, -1));
}
