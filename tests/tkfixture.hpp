// tkfixture.hpp: the program's real window, for tests that need an X display (DISPLAY).
//
// Every test gets a fresh Tcl interpreter on which gui::buildwindow has run, with the window
// mapped, and its own empty directory. One process can make and delete several Tk
// interpreters one after another, tkdnd loaded, so a test binary may run many tests; ctest
// still runs each test in its own process (gtest_discover_tests).
//
// Dialogs are answered the way a user would, from inside the dialog's own wait: queue the
// answer before the action that opens the dialog. A dialog that shows up with nothing queued
// for it is closed (message box: its window's close request; file dialog: Cancel) and noted,
// so no test can hang on it.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <string>
#include <vector>

class tkwindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a Tcl script at global level and returns its result; a Tcl error throws
    // std::runtime_error with the error text, which fails the test.
    std::string eval(const std::string& script);

    // Processes every pending event and idle task (Tcl's update).
    void update();

    // Gives `widget` the keyboard focus and types `text` into it as real key events, one key
    // press and release per character (letters, digits, blanks and the usual punctuation).
    void type(const std::string& widget, const std::string& text);

    // One key press and release by its keysym ("Return", "Tab", "BackSpace" ...) on the
    // widget that has the focus (or `widget`, given the focus first when not empty).
    void key(const std::string& keysym, const std::string& widget = "");

    // Presses and releases mouse button 1 over the middle of `widget`.
    void click(const std::string& widget);

    // The next message box to appear is answered with `button`: "ok", "yes", "no", "cancel",
    // or "close" for closing its window instead. Answers are used in the order queued. A box
    // without that button is closed and its answer noted as "close (no <button>)".
    void answerbox(const std::string& button);

    // The next time the toplevel `window` is shown, `script` runs (inside the dialog's own
    // wait), e.g. for the open-file dialog .__tk_filedialog. A script that fails fails the
    // test at its end.
    void whenshown(const std::string& window, const std::string& script);

    // The next open-file dialog gets `path` typed into its file name field and its Open button
    // pressed; "" presses Cancel.
    void answerfiledialog(const std::string& path);

    // The message boxes shown so far, in order: title, text, the answer given ("unexpected"
    // when none was queued) and its buttons ("ok", or "yes no cancel").
    struct box {
        std::string title;
        std::string message;
        std::string answer;
        std::string buttons;
    };
    std::vector<box> boxes();

    // How many queued answers are still waiting for their dialog.
    int pendinganswers();

    Tcl_Interp* interp = nullptr;
    std::filesystem::path dir;  // an empty directory of this test's own, removed afterwards
};

// The whole content of the file `path`; "" when it cannot be read.
std::string readbytes(const std::filesystem::path& path);

// Makes the file `path` hold exactly `bytes`.
void writebytes(const std::filesystem::path& path, const std::string& bytes);

// Writes a PNG picture of `width` x `height` pixels from RGBA bytes, rows from the top.
void writepng(const std::filesystem::path& path, size_t width, size_t height,
              const std::vector<unsigned char>& rgba);
