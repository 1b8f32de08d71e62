/*
 * Tests drive the simulated platform through a headless host and check the results on its pixel
 * page, text grid, key queue and recorded dialogs. Each test builds its own Headless, makes
 * Platform calls and reads back pixels, screen rows, cursor position, error numbers or the end of
 * the process. The areas covered are box filling, cursor placement, printing with wrapping and
 * scrolling, the fifteen-key queue, error dialogs, ending a program, and the cp437 conversion of
 * menu text.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "tests/host/headless.h"
#include "support/fixture.h"

namespace signsim {
namespace {

TEST(Page, FillBoxIncludesBothCornersClipsAndTakesTheLowFourBitsOfTheColour) {
    Headless h;
    Platform& p = h.platform();
    p.fill_box(10, 20, 13, 23, 17);  // 17 draws colour 1
    EXPECT_EQ(h.pixel(10, 20), 1);
    EXPECT_EQ(h.pixel(13, 23), 1);
    // One step past either corner is still colour 0, so both corners are inclusive.
    EXPECT_EQ(h.pixel(14, 23), 0);
    EXPECT_EQ(h.pixel(13, 24), 0);
    p.fill_box(5, 5, 2, 2, -1);  // corners in any order; -1 draws colour 15
    EXPECT_EQ(h.pixel(2, 2), 15);
    EXPECT_EQ(h.pixel(5, 5), 15);
    p.fill_box(635, 475, 700, 600, 14);  // clipped to the page
    // The page is 640 by 480, so (639, 479) is its last pixel; the part of the box inside the page
    // is still drawn.
    EXPECT_EQ(h.pixel(639, 479), 14);
    p.fill_box(-10, -10, -1, -1, 3);  // wholly outside: nothing
    EXPECT_EQ(h.pixel(0, 0), 0);
    // 16 has low four bits 0, so this fill paints colour 0 and pixel (0, 0) still reads 0.
    p.fill_box(0, 0, 0, 0, 16);
    EXPECT_EQ(h.pixel(0, 0), 0);
}

TEST(Page, VersionGrowsOnEveryChange) {
    Headless h;
    const auto before = h.platform().page().version();
    h.platform().fill_box(0, 0, 1, 1, 2);
    EXPECT_GT(h.platform().page().version(), before);
}

TEST(TextGrid, PrintsWithAndWithoutLineEndAndPaintsWholeCells) {
    Headless h;
    Platform& p = h.platform();
    p.fill_box(0, 0, 639, 479, 4);
    p.locate_cursor(2, 3);
    p.print_string("AB", false);
    p.print_string("C", true);
    // Rows and columns start at 1, so "AB" at column 3 follows two blanks at indices 0 and 1; "C"
    // ends at index 4 and index 5 stays blank.
    EXPECT_EQ(h.screen_row(2).substr(0, 6), "  ABC ");
    EXPECT_EQ(p.text().row(), 3);
    EXPECT_EQ(p.text().column(), 1);
    // The cell of "A" (row 2, column 3) is repainted in colours 15 and 0 only.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 24; ++x) EXPECT_TRUE(h.pixel(x, y) == 0 || h.pixel(x, y) == 15);
    // Cells are 8 by 16 pixels, so row 2, column 3 covers x 16..23 and y 16..31, while x 15
    // belongs to column 2 and keeps the fill colour 4.
    EXPECT_EQ(h.pixel(15, 16), 4);  // the cell to its left is untouched
}

TEST(TextGrid, WrapsTextThatDoesNotFitAndScrollsBelowRow29) {
    Headless h;
    Platform& p = h.platform();
    // A text that does not fit on the rest of the line starts on the next line...
    p.locate_cursor(1, 75);
    p.print_string("0123456789", false);
    // Columns 75 to 80 leave 6 cells for 10 characters, so all six stay blank and the text moves
    // to the next row.
    EXPECT_EQ(h.screen_row(1).substr(74), "      ");
    EXPECT_EQ(h.screen_row(2).substr(0, 10), "0123456789");
    // ...unless the cursor is in column 1: then it continues on the next row.
    p.locate_cursor(5, 1);
    // 85 characters from column 1 fill all 80 cells of row 5 and put the last 5 on row 6.
    p.print_string(std::string(85, 'x'), false);
    EXPECT_EQ(h.screen_row(5), std::string(80, 'x'));
    EXPECT_EQ(h.screen_row(6).substr(0, 6), "xxxxx ");
    // A text that ends exactly at column 80 followed by a line end moves one row only.
    p.locate_cursor(8, 1);
    p.print_string(std::string(80, 'y'), true);
    // The 80 characters end exactly at the right edge, and the line end then lands on row 9, not
    // row 10.
    EXPECT_EQ(p.text().row(), 9);
    // A line end on row 29 scrolls rows 1-29 up; row 30 stays.
    p.locate_cursor(30, 1);
    p.print_string("bottom", false);
    p.locate_cursor(1, 1);
    p.print_string("top", false);
    p.locate_cursor(29, 1);
    p.print_string("last", true);
    EXPECT_EQ(p.text().row(), 29);
    EXPECT_EQ(h.screen_row(28).substr(0, 4), "last");
    EXPECT_EQ(h.screen_row(29).substr(0, 4), "    ");
    EXPECT_EQ(h.screen_row(1).substr(0, 10), "0123456789");  // was row 2
    // Row 30 lies outside the band that scrolls. In the loop below, y = 28*16+8 = 456 is a middle
    // pixel line of text row 29 (y 448..463).
    EXPECT_EQ(h.screen_row(30).substr(0, 6), "bottom");
    // The pixels moved with the characters: row 29 is blank again.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(h.pixel(x, 28 * 16 + 8), 0);
}

TEST(TextGrid, LocatingOutsideTheGridIsError5AndTheCursorStays) {
    // Rows outside 1..30 and columns outside 1..80, including both out at once.
    const std::pair<double, double> bad[] = {{0, 1}, {31, 1}, {1, 0}, {1, 81}, {-3, 200}};
    for (auto [row, column] : bad) {
        Headless h;
        Platform& p = h.platform();
        p.locate_cursor(4, 7);
        p.locate_cursor(row, column);
        EXPECT_EQ(h.error_numbers(), std::vector<int>{5}) << row << "," << column;
        EXPECT_EQ(h.dialogs[0].caption, "Unhandled Error #5");
        EXPECT_EQ(p.text().row(), 4);
        EXPECT_EQ(p.text().column(), 7);
    }
    Headless h;
    // 80.5 becomes 80 rather than 81, so halves go to the even neighbour; 81 would have raised
    // error 5.
    h.platform().locate_cursor(30.4, 80.5);  // rounds to 30, 80
    EXPECT_TRUE(h.dialogs.empty());
}

TEST(Keys, QueueHoldsFifteenKeysInOrderAndDropsFurtherOnes) {
    Headless h;
    Platform& p = h.platform();
    h.idle_poll_limit = 1000;
    // Seventeen keys against fifteen places: "p" and "q" are dropped.
    h.type("abcdefghijklmnopq");  // 17 keys
    EXPECT_EQ(p.keys().size(), 15u);
    std::string got;
    // poll_key returns an empty string once the queue is empty, which ends this drain loop.
    for (std::string k = p.poll_key(); !k.empty(); k = p.poll_key()) got += k;
    EXPECT_EQ(got, "abcdefghijklmno");
    EXPECT_EQ(p.poll_key(), "");
}

TEST(Keys, CursorKeysArriveAsByteZeroAndTheScanCode) {
    // The length argument is needed because a plain literal would stop at the NUL byte.
    EXPECT_EQ(KEY_UP, std::string("\0H", 2));
    EXPECT_EQ(KEY_DOWN, std::string("\0P", 2));
    Headless h;
    h.press(KEY_UP);
    h.type("A\r\b");
    EXPECT_EQ(h.platform().poll_key(), KEY_UP);
    EXPECT_EQ(h.platform().poll_key(), "A");
    EXPECT_EQ(h.platform().poll_key(), "\r");
    EXPECT_EQ(h.platform().poll_key(), "\b");
}

TEST(Dialogs, RunTimeErrorsAreRecordedWithCaptionTextAndAnswer) {
    Headless h;
    Platform& p = h.platform();
    // 53 and 76 carry messages, while 99 falls back to the unprintable text.
    p.report_error(53);
    p.report_error(76);
    p.report_error(99);
    ASSERT_EQ(h.dialogs.size(), 3u);
    EXPECT_EQ(h.dialogs[0].caption, "Unhandled Error #53");
    EXPECT_EQ(h.dialogs[0].kind, DialogKind::YES_NO);
    // Without scripted answers, each dialog here is recorded as answered yes.
    EXPECT_TRUE(h.dialogs[0].answer);
    const std::string expected_tail = " (in main module)\nFile not found\nContinue?";
    EXPECT_EQ(h.dialogs[0].text.substr(h.dialogs[0].text.size() - expected_tail.size()), expected_tail);
    EXPECT_NE(h.dialogs[1].text.find("\nPath not found\n"), std::string::npos);
    EXPECT_NE(h.dialogs[2].text.find("\nUnprintable error\n"), std::string::npos);
    // The text is the line number, the module, the message and the question, joined by newlines.
    EXPECT_EQ(error_dialog_text(62, 17), "Line: 17 (in main module)\nInput past end of file\nContinue?");
}

TEST(Dialogs, NoEndsTheProcessAfterClosingAllFiles) {
    testing::TempFolder folder;
    folder.write("a.lpx", "1");
    Headless h(folder.path());
    Platform& p = h.platform();
    ASSERT_EQ(p.files().open("a.lpx").error, 0);
    // The first error is answered yes and continues; the second is answered no.
    h.answer_dialogs({true, false});
    p.report_error(6);
    try {
        p.report_error(6);
        FAIL();
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.code, EXIT_BY_ERROR);
    }
    // The file opened above is closed before the process ends.
    EXPECT_EQ(p.files().open_count(), 0u);
}

TEST(Program, FinishShowsThePromptDiscardsWaitingKeysAndEndsOnTheNextKeyWithCode0) {
    Headless h;
    Platform& p = h.platform();
    // These keys are queued before the prompt, so finish_program discards them and waits for the
    // scripted "k".
    h.type("xyz");  // already waiting: discarded
    h.script_keys({"k"});
    try {
        p.finish_program();
        FAIL();
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    // The prompt is printed on the bottom row, 30.
    EXPECT_EQ(h.screen_row(30).substr(0, 26), "Press any key to continue ");
    EXPECT_EQ(p.keys().size(), 0u);
}

TEST(Program, AnEndRequestEndsTheProcessAtTheNextPoll) {
    Headless h;
    h.platform().request_end();
    // The end request takes effect at the next key poll rather than when it is made.
    EXPECT_THROW(h.platform().poll_key(), ProcessEnded);
}

TEST(Cp437, ConvertsTheHungarianLettersOfTheMenus) {
    // Accented letters become single bytes; ASCII passes through unchanged.
    EXPECT_EQ(cp437("kilépés"), "kil\x82p\x82s");
    EXPECT_EQ(cp437("Betöltés..."), "Bet\x94lt\x82s...");
    EXPECT_EQ(cp437("járat kiírása"), "j\xA0rat ki\xA1r\xA0sa");
    EXPECT_EQ(cp437("Kép"), "K\x82p");
    EXPECT_EQ(cp437("ü"), "\x81");
}

}  // namespace
}  // namespace signsim
