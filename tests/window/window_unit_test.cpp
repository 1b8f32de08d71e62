#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/keys.h"
#include "platform/window/inputs.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/window_host.h"
#include "platform/window/x_events.h"

// After the test framework: X.h defines names (None) that it uses.
#include <X11/X.h>
#include <X11/keysym.h>

namespace signsim::window {
namespace {

TEST(WindowKeys, CharactersArriveAsTypedInCodePage437) {
    const struct {
        unsigned char typed;
        std::string text;
    } cases[] = {
        {'a', "a"}, {'J', "J"}, {'*', "*"}, {13, "\r"}, {8, "\b"}, {27, "\x1b"}, {9, "\t"},
        {127, std::string{'\0', 83}},  // Delete
        {0xE1, "\xA0"},                // á
        {0xE9, "\x82"},                // é
        {0xF6, "\x94"},                // ö
        {0xDC, "\x9A"},                // Ü
        {0xC1, ""},                    // Á has no code-page-437 byte
        {0x85, ""},                    // a C1 control
    };
    for (const auto& c : cases) EXPECT_EQ(key_text_for_character(c.typed), c.text) << int{c.typed};
}

TEST(WindowKeys, CursorAndFunctionKeysArriveAsScanCodes) {
    const struct {
        unsigned long keysym;
        int scan_code;
    } cases[] = {
        {XK_Up, 72},     {XK_Down, 80},   {XK_Left, 75},   {XK_Right, 77},  {XK_Home, 71},
        {XK_End, 79},    {XK_Prior, 73},  {XK_Next, 81},   {XK_Insert, 82}, {XK_Delete, 83},
        {XK_F1, 59},     {XK_F10, 68},    {XK_F11, 133},   {XK_F12, 134},   {XK_KP_Up, 72},
        {XK_KP_Next, 81}, {XK_KP_Delete, 83},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_text_for_keysym(c.keysym), std::string({'\0', static_cast<char>(c.scan_code)})) << c.keysym;
    EXPECT_EQ(key_text_for_keysym(XK_Up), KEY_UP);
    EXPECT_EQ(key_text_for_keysym(XK_Shift_L), "");
    EXPECT_EQ(key_text_for_keysym(XK_Num_Lock), "");
}

// What each key press on the simulator's windows asks for.
TEST(WindowKeys, KeyPressesMeanWhatTheyType) {
    using Kind = KeyMeaning::Kind;
    const struct {
        unsigned long keysym, plain;
        unsigned int state;
        std::string characters;
        bool on_main;
        KeyMeaning want;
    } cases[] = {
        // Ctrl+Break in both forms ends, Pause alone suspends.
        {XK_Pause, XK_Pause, ControlMask, "", true, {Kind::BREAK, "", 0}},   // a keyboard map without Break
        {XK_Break, XK_Pause, ControlMask, "", true, {Kind::BREAK, "", 0}},   // the PC map: Control turns Pause into Break
        {XK_Break, XK_Pause, ControlMask | ShiftMask, "", false, {Kind::BREAK, "", 0}},
        {XK_Pause, XK_Pause, 0, "", true, {Kind::PAUSE, "", 0}},
        {XK_Pause, XK_Pause, ShiftMask | Mod2Mask, "", false, {Kind::PAUSE, "", 0}},  // Num Lock on, in a dialog
        {XK_Break, XK_Break, 0, "", true, {Kind::NONE, "", 0}},
        // Alt+F4 closes the main window; in a dialog it is a function key.
        {XK_F4, XK_F4, Mod1Mask, "", true, {Kind::CLOSE, "", 0}},
        {XK_F4, XK_F4, Mod1Mask, "", false, {Kind::KEY, std::string{'\0', 62}, 0}},
        {XK_F4, XK_F4, 0, "", true, {Kind::KEY, std::string{'\0', 62}, 0}},
        // Characters as typed; Ctrl+C types the control character.
        {XK_1, XK_1, 0, "1", true, {Kind::KEY, "1", '1'}},
        {XK_J, XK_j, ShiftMask, "J", true, {Kind::KEY, "J", 'J'}},
        {XK_c, XK_c, ControlMask, "\x03", true, {Kind::KEY, "\x03", 3}},
        {XK_Return, XK_Return, 0, "\r", false, {Kind::KEY, "\r", 13}},
        {XK_Escape, XK_Escape, 0, "\x1b", false, {Kind::KEY, "\x1b", 27}},
        {XK_Delete, XK_Delete, 0, "\x7f", true, {Kind::KEY, std::string{'\0', 83}, 127}},
        {XK_odiaeresis, XK_odiaeresis, 0, "\xf6", true, {Kind::KEY, "\x94", 0xF6}},  // ö
        {XK_Aacute, XK_aacute, ShiftMask, "\xc1", true, {Kind::NONE, "", 0}},      // Á: no code-page-437 byte
        // Cursor keys, also on the keypad; modifiers alone are nothing.
        {XK_Up, XK_Up, 0, "", true, {Kind::KEY, KEY_UP, 0}},
        {XK_KP_Down, XK_KP_Down, 0, "", true, {Kind::KEY, KEY_DOWN, 0}},
        {XK_Shift_L, XK_Shift_L, 0, "", true, {Kind::NONE, "", 0}},
        {XK_Num_Lock, XK_Num_Lock, 0, "", true, {Kind::NONE, "", 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_meaning(c.keysym, c.plain, c.state, c.characters, c.on_main), c.want)
            << std::hex << c.keysym << " state " << c.state << " on main " << c.on_main;
}

// The dialog's picture: the text on the face colour, the buttons framed in
// black, the default one with a frame of two pixels.
TEST(WindowDialog, PictureShowsTheTextAndFramedButtons) {
    const DialogLayout layout = layout_dialog(DialogKind::YES_NO, "Line: 1 (in main module)\nFile not found\nContinue?");
    const std::vector<std::uint8_t> rgb = paint_dialog(layout);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(layout.width) * layout.height * 3);
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * layout.width + x) * 3;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(0, 0), 0xAAAAAA);
    int black_in_text = 0;
    for (int y = DIALOG_MARGIN; y < DIALOG_MARGIN + 3 * DIALOG_LINE_HEIGHT; ++y)
        for (int x = DIALOG_MARGIN; x < layout.width - DIALOG_MARGIN; ++x) black_in_text += at(x, y) == 0;
    EXPECT_GT(black_in_text, 100);
    const Rect yes = layout.buttons[0].box, no = layout.buttons[1].box;
    EXPECT_EQ(at(yes.x, yes.y), 0);
    EXPECT_EQ(at(yes.x + 1, yes.y + 1), 0);
    EXPECT_EQ(at(yes.x + 2, yes.y + 2), 0xFFFFFF);
    EXPECT_EQ(at(no.x, no.y), 0);
    EXPECT_EQ(at(no.x + 1, no.y + 1), 0xFFFFFF);
}

TEST(WindowLayout, ImageKeepsFourToThreeWithBlackBars) {
    const struct {
        int w, h;
        Rect want;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1000, 480, {180, 0, 640, 480}},  // bars left and right
        {640, 800, {0, 160, 640, 480}},   // bars above and below
        {641, 481, {0, 0, 641, 481}},     // 641*3/4 = 480.75 rounds up
        {0, 480, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(image_rect(c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST(WindowDialog, LayoutFitsTheTextAndCentresTheButtons) {
    const DialogLayout d = layout_dialog(DialogKind::YES_NO, error_dialog_text(53, 1234));
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_EQ(d.lines[1], "File not found");
    EXPECT_EQ(d.lines[2], "Continue?");
    ASSERT_EQ(d.buttons.size(), 2u);
    EXPECT_EQ(d.buttons[0].label, "Yes");
    EXPECT_EQ(d.buttons[1].label, "No");
    // Inside the window and symmetric about its middle.
    EXPECT_EQ(d.buttons[0].box.x - 0, d.width - (d.buttons[1].box.x + d.buttons[1].box.width));
    EXPECT_LE(d.buttons[1].box.y + d.buttons[1].box.height, d.height);
    EXPECT_GE(d.width, static_cast<int>(d.lines[0].size()) * 8);

    const DialogLayout wide = layout_dialog(DialogKind::OK, std::string(100, 'x'));
    ASSERT_EQ(wide.buttons.size(), 1u);
    EXPECT_EQ(wide.buttons[0].label, "OK");
    EXPECT_EQ(wide.width, 100 * 8 + 2 * DIALOG_MARGIN);
}

TEST(WindowDialog, ClicksAndKeysAnswer) {
    const DialogLayout d = layout_dialog(DialogKind::YES_NO, "Division by zero");
    const Rect yes = d.buttons[0].box, no = d.buttons[1].box;
    EXPECT_EQ(answer_for_click(d, yes.x, yes.y), true);
    EXPECT_EQ(answer_for_click(d, no.x + no.width - 1, no.y + no.height - 1), false);
    EXPECT_EQ(answer_for_click(d, no.x + no.width, no.y), std::nullopt);
    EXPECT_EQ(answer_for_click(d, 0, 0), std::nullopt);

    for (unsigned char k : {'y', 'Y', '\r'}) EXPECT_EQ(answer_for_key(DialogKind::YES_NO, k), true) << k;
    for (unsigned char k : {'n', 'N', '\x1b'}) EXPECT_EQ(answer_for_key(DialogKind::YES_NO, k), false) << k;
    for (unsigned char k : {'x', ' ', '0'}) EXPECT_EQ(answer_for_key(DialogKind::YES_NO, k), std::nullopt) << k;
    for (unsigned char k : {'\r', '\x1b', ' '}) EXPECT_EQ(answer_for_key(DialogKind::OK, k), true) << k;
    EXPECT_EQ(answer_for_key(DialogKind::OK, 'n'), std::nullopt);
}

// Plays the window's side: takes the one dialog request and answers it.
DialogRequest answer_next(WindowHost& host, bool yes) {
    for (;;) {
        if (auto request = host.take_dialog_request()) {
            EXPECT_FALSE(host.take_dialog_request().has_value()) << "a request is handed out once";
            host.answer_dialog(yes);
            return *request;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(WindowHostDialogs, TheLogicWaitsForTheWindowsAnswer) {
    WindowHost host(".");
    std::thread logic([&] {
        host.platform().report_error(53);
        host.platform().report_error(62);
    });
    const DialogRequest first = answer_next(host, true);
    const DialogRequest second = answer_next(host, true);
    logic.join();
    EXPECT_EQ(first.kind, DialogKind::YES_NO);
    EXPECT_EQ(first.caption, "Unhandled Error #53");
    EXPECT_NE(first.text.find("File not found\nContinue?"), std::string::npos);
    EXPECT_EQ(second.caption, "Unhandled Error #62");
}

TEST(WindowHostDialogsDeathTest, NoAndFatalDialogsEndWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowHost host(".");
            std::thread window([&] { answer_next(host, false); });
            host.platform().report_error(53);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            WindowHost host(".");
            std::thread window([&] { answer_next(host, true); });
            host.platform().fatal_error("Critical Error", "Division by zero");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(WindowHostDialogsDeathTest, AClosedWindowReleasesAWaitingDialogAndEndsWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowHost host(".");
            std::thread window([&] {
                while (!host.take_dialog_request()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                host.platform().request_end();
                host.abandon_dialogs();
            });
            host.platform().report_error(53);
        },
        ::testing::ExitedWithCode(0), "");
}

// Keys go to a dialog only while it is shown; a posted dialog (no logic
// waits for it) is over once answered.
TEST(WindowHostDialogs, KeysGoToTheShownDialogOnly) {
    WindowHost host(".");
    const auto yes = [](DialogKind) { return std::optional<bool>(true); };
    EXPECT_FALSE(host.key_to_dialog(yes)) << "no dialog: the key is the program's";
    host.post_dialog({DialogKind::OK, "Critical Error #4", "Out of memory"});
    EXPECT_FALSE(host.key_to_dialog(yes)) << "requested but not shown yet";
    ASSERT_TRUE(host.take_dialog_request().has_value());
    EXPECT_TRUE(host.dialog_shown());
    EXPECT_TRUE(host.key_to_dialog([](DialogKind) { return std::optional<bool>(); })) << "taken, says nothing";
    EXPECT_FALSE(host.posted_dialog_over());
    EXPECT_TRUE(host.key_to_dialog(yes));
    EXPECT_TRUE(host.posted_dialog_over());
    EXPECT_FALSE(host.dialog_shown());
    EXPECT_FALSE(host.key_to_dialog(yes));
}

TEST(WindowHostDialogsDeathTest, AYesNoDialogClosedOrDestroyedSaysNo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowHost host(".");
            std::thread window([&] {
                while (!host.take_dialog_request()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                host.close_dialog();
            });
            host.platform().report_error(53);
        },
        ::testing::ExitedWithCode(1), "");
}

// --- the inputs, decided in the order the server sent them ---------------------

constexpr unsigned long MAIN = 0x1000, FIRST_DIALOG = 0x2000, SECOND_DIALOG = 0x3000;

Input typed(unsigned long window, char c) {
    const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(c));  // Latin-1 keysyms are the characters
    return {Input::Kind::KEY, window, key_meaning(keysym, keysym, 0, std::string(1, c), window == MAIN)};
}
Input pause_key(unsigned long window) { return {Input::Kind::KEY, window, key_meaning(XK_Pause, XK_Pause, 0, "", window == MAIN)}; }
Input ctrl_break(unsigned long window) {
    return {Input::Kind::KEY, window, key_meaning(XK_Break, XK_Pause, ControlMask, "", window == MAIN)};
}
Input alt_f4(unsigned long window) {
    return {Input::Kind::KEY, window, key_meaning(XK_F4, XK_F4, Mod1Mask, "", window == MAIN)};
}
Input closed(unsigned long window) { return {Input::Kind::CLOSE, window}; }
Input gone(unsigned long window) { return {Input::Kind::GONE, window}; }
// A click on a Yes/No dialog's button (0 Yes, 1 No).
Input click(unsigned long window, int button) {
    const Rect box = layout_dialog(DialogKind::YES_NO, error_dialog_text(53, 1)).buttons.at(button).box;
    return {Input::Kind::CLICK, window, {}, box.x + box.width / 2, box.y + box.height / 2};
}

// Plays the window's side: waits for the logic's dialog and shows it in the
// X window `window`.
void show_next_dialog(WindowHost& host, InputDesk& desk, unsigned long window) {
    for (;;) {
        if (auto request = host.take_dialog_request()) {
            desk.dialog_opened(window, layout_dialog(request->kind, request->text));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// In a death test: a Yes ends it with this code, a No with the program's 1;
// a dialog left unanswered with UNANSWERED.
constexpr int ANSWERED_YES = 2;
constexpr int UNANSWERED = 3;

TEST(WindowInputsDeathTest, InputsOnADialogCountInTheOrderSent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        std::vector<Input> inputs;
        int code;
    } cases[] = {
        {"Y, then the dialog destroyed", {typed(FIRST_DIALOG, 'y'), gone(FIRST_DIALOG)}, ANSWERED_YES},
        {"the dialog destroyed, then Y", {gone(FIRST_DIALOG), typed(FIRST_DIALOG, 'y')}, 1},
        {"Y, then the window manager's close", {typed(FIRST_DIALOG, 'y'), closed(FIRST_DIALOG)}, ANSWERED_YES},
        {"the window manager's close, then Y", {closed(FIRST_DIALOG), typed(FIRST_DIALOG, 'y')}, 1},
        {"a click on No, then Y", {click(FIRST_DIALOG, 1), typed(FIRST_DIALOG, 'y')}, 1},
        {"Y, then a click on No", {typed(FIRST_DIALOG, 'y'), click(FIRST_DIALOG, 1)}, ANSWERED_YES},
        {"a click on Yes, then N", {click(FIRST_DIALOG, 0), typed(FIRST_DIALOG, 'n')}, ANSWERED_YES},
        // The dialog is modal: a key typed in the main window answers it.
        {"Y in the main window", {typed(MAIN, 'y')}, ANSWERED_YES},
        // The key after Pause is the resumption's, even on a dialog.
        {"Pause, then N", {pause_key(FIRST_DIALOG), typed(FIRST_DIALOG, 'n')}, UNANSWERED},
        {"Pause, N, then Y", {pause_key(MAIN), typed(FIRST_DIALOG, 'n'), typed(FIRST_DIALOG, 'y')}, ANSWERED_YES},
        {"Pause, Y, then N", {pause_key(FIRST_DIALOG), typed(FIRST_DIALOG, 'y'), typed(FIRST_DIALOG, 'n')}, 1},
        // So is the click after Pause, wherever it falls.
        {"Pause, a click on Yes, then N", {pause_key(MAIN), click(FIRST_DIALOG, 0), typed(FIRST_DIALOG, 'n')}, 1},
        {"Pause, a click on the main window, then a click on No",
         {pause_key(MAIN), {Input::Kind::CLICK, MAIN, {}, 5, 5}, click(FIRST_DIALOG, 1)}, 1},
        // An answer decided before an end keeps its code; an end first
        // leaves the dialog unanswered, and the program ends with code 0.
        {"N, then Ctrl+Break", {typed(FIRST_DIALOG, 'n'), ctrl_break(FIRST_DIALOG)}, 1},
        {"a click on No, then the main window's close", {click(FIRST_DIALOG, 1), closed(MAIN)}, 1},
        {"the dialog closed, then the main window destroyed", {closed(FIRST_DIALOG), gone(MAIN)}, 1},
        {"N, then Alt+F4 on the main window", {typed(FIRST_DIALOG, 'n'), alt_f4(MAIN)}, 1},
        {"Ctrl+Break, then N", {ctrl_break(FIRST_DIALOG), typed(FIRST_DIALOG, 'n')}, 0},
        {"the main window destroyed, then a click on No", {gone(MAIN), click(FIRST_DIALOG, 1)}, 0},
        {"Y, then Ctrl+Break", {typed(FIRST_DIALOG, 'y'), ctrl_break(FIRST_DIALOG)}, 0},
        // Only a dialog's own window answers it, and only on a button.
        {"a click beside the buttons, a close of another window", {{Input::Kind::CLICK, FIRST_DIALOG, {}, 1, 1},
                                                                   click(SECOND_DIALOG, 1), closed(SECOND_DIALOG)},
         UNANSWERED},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                WindowHost host(".");
                InputDesk desk(host, MAIN);
                std::thread logic([&] { host.platform().report_error(53); });
                show_next_dialog(host, desk, FIRST_DIALOG);
                for (const Input& input : c.inputs) desk.decide(input);
                if (host.dialog_shown()) std::_Exit(UNANSWERED);
                logic.join();  // No has ended the process by now
                // The logic's next step: an end decided after the answer
                // ends the process there, if the dialog's return did not.
                host.platform().checkpoint();
                std::_Exit(ANSWERED_YES);
            },
            ::testing::ExitedWithCode(c.code), "")
            << c.what;
    }
}

// freeglut destroys an answered dialog's window a moment later, and another
// client may destroy or close it meanwhile: none of that reaches the next
// dialog, which only its own inputs answer.
TEST(WindowInputsDeathTest, AnAnsweredDialogsWindowNeverAnswersTheNext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowHost host(".");
            InputDesk desk(host, MAIN);
            std::thread logic([&] {
                host.platform().report_error(53);
                host.platform().report_error(52);
            });
            show_next_dialog(host, desk, FIRST_DIALOG);
            desk.decide(typed(FIRST_DIALOG, 'y'));
            desk.decide(gone(FIRST_DIALOG));
            desk.dialog_window_going();
            show_next_dialog(host, desk, SECOND_DIALOG);
            for (const Input& late : {gone(FIRST_DIALOG), closed(FIRST_DIALOG), click(FIRST_DIALOG, 1)})
                desk.decide(late);
            if (!host.dialog_shown()) std::_Exit(UNANSWERED + 1);
            desk.decide(typed(SECOND_DIALOG, 'y'));
            logic.join();
            std::_Exit(ANSWERED_YES);
        },
        ::testing::ExitedWithCode(ANSWERED_YES), "");
}

TEST(WindowInputs, KeysGoToTheQueueThePauseOrTheEnd) {
    WindowHost host(".");
    InputDesk desk(host, MAIN);
    KeyQueue& keys = host.platform().keys();
    EXPECT_FALSE(desk.decide(typed(MAIN, '1')));
    EXPECT_FALSE(desk.decide({Input::Kind::KEY, MAIN, key_meaning(XK_Up, XK_Up, 0, "", true)}));
    // The key after Pause resumes and is taken by that; the next one is queued.
    EXPECT_FALSE(desk.decide(pause_key(MAIN)));
    EXPECT_FALSE(desk.decide(typed(MAIN, '2')));
    EXPECT_FALSE(desk.decide(typed(MAIN, '3')));
    // A close or a click on no dialog decides nothing.
    EXPECT_FALSE(desk.decide(closed(FIRST_DIALOG)));
    EXPECT_FALSE(desk.decide(click(FIRST_DIALOG, 0)));
    EXPECT_EQ(keys.pop(), "1");
    EXPECT_EQ(keys.pop(), KEY_UP);
    EXPECT_EQ(keys.pop(), "3");
    EXPECT_EQ(keys.pop(), "");
    EXPECT_FALSE(host.platform().end_requested());

    // Ctrl+Break, Alt+F4 on the main window, its close and its destruction
    // end the program, and nothing after counts.
    const Input ends[] = {
        {Input::Kind::KEY, FIRST_DIALOG, key_meaning(XK_Break, XK_Pause, ControlMask, "", false)},
        {Input::Kind::KEY, MAIN, key_meaning(XK_F4, XK_F4, Mod1Mask, "", true)},
        closed(MAIN),
        gone(MAIN),
    };
    for (const Input& end : ends) {
        WindowHost ending_host(".");
        InputDesk ending(ending_host, MAIN);
        EXPECT_TRUE(ending.decide(end));
        EXPECT_TRUE(ending_host.platform().end_requested());
        EXPECT_TRUE(ending.decide(typed(MAIN, 'x')));
        EXPECT_EQ(ending_host.platform().keys().size(), 0u);
    }
}

// --- what the window keeps of the events Xlib reads ---------------------------

constexpr unsigned PAUSE_CODE = 127, F4_CODE = 70, LETTER_CODE = 38;

XEvent key_event(unsigned long window, unsigned keycode, unsigned state = 0, int type = KeyPress) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.window = window;
    e.xkey.keycode = keycode;
    e.xkey.state = state;
    return e;
}
XEvent button_event(unsigned long window, int type = ButtonRelease) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.window = window;
    e.xbutton.button = Button1;
    return e;
}
XEvent destroy_event(unsigned long window, bool sent = false) {
    XEvent e{};
    e.xdestroywindow.type = DestroyNotify;
    e.xdestroywindow.send_event = sent ? True : False;
    e.xdestroywindow.window = window;
    return e;
}
constexpr Atom PROTOCOLS = 300, DELETE_WINDOW = 301;
XEvent close_event(unsigned long window, Atom what = DELETE_WINDOW) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.send_event = True;
    e.xclient.window = window;
    e.xclient.message_type = PROTOCOLS;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(what);
    return e;
}
XEvent expose_event(unsigned long window) {
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.window = window;
    return e;
}

struct Queue : InputQueue {
    Queue() {
        set_close_atoms(PROTOCOLS, DELETE_WINDOW);
        set_main_window(MAIN);
        std::bitset<256> pause, f4;
        pause.set(PAUSE_CODE);
        f4.set(F4_CODE);
        set_end_keys(pause, f4);
    }
    std::vector<XEvent> drain() {
        std::vector<XEvent> out;
        while (auto e = next()) out.push_back(*e);
        return out;
    }
};

TEST(WindowInputQueue, KeepsInputsTheirOrderAndLeavesTheRestToFreeglut) {
    using Fate = InputQueue::Fate;
    Queue q;
    const struct {
        const char* what;
        XEvent event;
        Fate fate;
    } cases[] = {
        {"a key press", key_event(MAIN, LETTER_CODE), Fate::QUEUED},
        {"a key release", key_event(MAIN, LETTER_CODE, 0, KeyRelease), Fate::DROPPED},
        {"a button press", button_event(FIRST_DIALOG, ButtonPress), Fate::DROPPED},
        {"a button release", button_event(FIRST_DIALOG), Fate::QUEUED},
        {"a dialog's close", close_event(FIRST_DIALOG), Fate::QUEUED},
        {"another client message", close_event(FIRST_DIALOG, 999), Fate::FREEGLUTS},
        {"a dialog destroyed", destroy_event(FIRST_DIALOG), Fate::QUEUED},
        // Another client can send a DestroyNotify of any window: it destroys nothing.
        {"a destruction sent by another client", destroy_event(MAIN, true), Fate::DROPPED},
        {"an exposure of the main window", expose_event(MAIN), Fate::FREEGLUTS},
        {"an exposure of a window not its own", expose_event(SECOND_DIALOG), Fate::FREEGLUTS},
    };
    for (const auto& c : cases) EXPECT_EQ(q.admit(c.event), c.fate) << c.what;
    const std::vector<XEvent> kept = q.drain();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].type, KeyPress);
    EXPECT_EQ(kept[1].type, ButtonRelease);
    EXPECT_EQ(kept[2].type, ClientMessage);
    EXPECT_EQ(kept[3].type, DestroyNotify);
}

// Each exposure paints the whole dialog: one waiting is enough, and one
// comes again once that one is taken.
TEST(WindowInputQueue, ExposuresOfItsOwnWindowsWaitOnceEach) {
    using Fate = InputQueue::Fate;
    Queue q;
    q.own_window(FIRST_DIALOG);
    EXPECT_EQ(q.admit(expose_event(FIRST_DIALOG)), Fate::QUEUED);
    EXPECT_EQ(q.admit(expose_event(FIRST_DIALOG)), Fate::DROPPED);
    EXPECT_EQ(q.drain().size(), 1u);
    EXPECT_EQ(q.admit(expose_event(FIRST_DIALOG)), Fate::QUEUED);
    q.forget_window(FIRST_DIALOG);
    EXPECT_EQ(q.admit(expose_event(FIRST_DIALOG)), Fate::FREEGLUTS);
}

// Should the window not take its inputs for a while, a flood of keys stops
// at the limit; an end, a close and a destruction still get in, and after an
// end nothing more is kept (nothing after it could count).
TEST(WindowInputQueue, AFloodOfKeysIsBoundedButNeverTheEnds) {
    using Fate = InputQueue::Fate;
    const struct {
        const char* what;
        XEvent end;
    } ends[] = {
        {"Ctrl+Pause", key_event(FIRST_DIALOG, PAUSE_CODE, ControlMask)},
        {"Alt+F4 on the main window", key_event(MAIN, F4_CODE, Mod1Mask)},
        {"the main window's close", close_event(MAIN)},
        {"the main window destroyed", destroy_event(MAIN)},
    };
    for (const auto& c : ends) {
        Queue q;
        std::size_t kept = 0;
        for (int i = 0; i < 300000; ++i) kept += q.admit(key_event(MAIN, LETTER_CODE)) == Fate::QUEUED ? 1 : 0;
        EXPECT_EQ(kept, InputQueue::ORDINARY_LIMIT) << c.what;
        EXPECT_EQ(q.admit(button_event(FIRST_DIALOG)), Fate::DROPPED) << c.what;
        // Pause alone, Alt+F4 on a dialog and F4 alone are keys like others.
        EXPECT_EQ(q.admit(key_event(MAIN, PAUSE_CODE)), Fate::DROPPED) << c.what;
        EXPECT_EQ(q.admit(key_event(FIRST_DIALOG, F4_CODE, Mod1Mask)), Fate::DROPPED) << c.what;
        EXPECT_EQ(q.admit(close_event(FIRST_DIALOG)), Fate::QUEUED) << c.what;
        EXPECT_EQ(q.admit(destroy_event(FIRST_DIALOG)), Fate::QUEUED) << c.what;
        EXPECT_EQ(q.admit(c.end), Fate::QUEUED) << c.what;
        EXPECT_EQ(q.admit(close_event(FIRST_DIALOG)), Fate::DROPPED) << c.what;
        EXPECT_EQ(q.admit(destroy_event(MAIN)), Fate::DROPPED) << c.what;
        const std::vector<XEvent> all = q.drain();
        ASSERT_EQ(all.size(), InputQueue::ORDINARY_LIMIT + 3) << c.what;
        EXPECT_EQ(all.back().type, c.end.type) << c.what;
        EXPECT_FALSE(q.waiting());
    }
    // Taking keys makes room for more.
    Queue q;
    for (std::size_t i = 0; i < InputQueue::ORDINARY_LIMIT; ++i) q.admit(key_event(MAIN, LETTER_CODE));
    EXPECT_EQ(q.admit(key_event(MAIN, LETTER_CODE)), Fate::DROPPED);
    ASSERT_TRUE(q.next().has_value());
    EXPECT_EQ(q.admit(key_event(MAIN, LETTER_CODE)), Fate::QUEUED);
}

TEST(WindowLayout, PlaceFromTheFarEdgesPutsTheFarCornerThere) {
    const struct {
        const char* geometry;
        int x, y;
        bool from_right, from_bottom;
        Place place;
    } cases[] = {
        {"+50+60", 50, 60, false, false, {50, 60, Corner::TOP_LEFT}},
        {"-0-0", 0, 0, true, true, {384, 288, Corner::BOTTOM_RIGHT}},
        {"-10-10", -10, -10, true, true, {374, 278, Corner::BOTTOM_RIGHT}},
        {"+10-0", 10, 0, false, true, {10, 288, Corner::BOTTOM_LEFT}},
        {"-0+20", 0, 20, true, false, {384, 20, Corner::TOP_RIGHT}},
        // Never above or left of the screen.
        {"-500-400", -500, -400, true, true, {0, 0, Corner::BOTTOM_RIGHT}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(place_asked(c.x, c.y, c.from_right, c.from_bottom, 640, 480, 1024, 768), c.place) << c.geometry;
}

TEST(WindowHostClock, TimeOfDayInTimerSteps) {
    WindowHost host(".");
    const float t = host.platform().timer_seconds();
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 86400.0f);
    // The single-precision value nearest to a whole number of 1/18.2 s steps
    // (late in the day a float step is over 1/18.2 of its 1/18.2 s).
    const double steps = std::nearbyint(t * 18.2);
    EXPECT_EQ(t, static_cast<float>(steps / 18.2));
}

}  // namespace
}  // namespace signsim::window
