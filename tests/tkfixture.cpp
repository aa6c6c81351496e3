// tkfixture.cpp: a fresh window per test, real key and mouse events, dialogs answered in place.
#include "tkfixture.hpp"

#include "tessmoldgui.hpp"

#include <Magick++.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace {

// Runs every 10 ms while the test's Tcl code waits: answers or closes dialogs.
const char* watcher = R"tcl(
namespace eval ::tktest {
    variable queue {}
    variable boxes {}
    variable errors {}
    proc shown {w} { expr {[winfo exists $w] && [winfo viewable $w]} }
    proc answerbox {button} {
        variable boxes
        set w .__tk__messagebox
        set names {}
        foreach n {ok yes no cancel abort retry ignore} {
            if {[winfo exists $w.$n]} { lappend names $n }
        }
        if {$button ne "close" && $button ni $names} {
            # Not a button of this box: a fault the test shall see, not a hang.
            set button "close (no $button)"
        }
        lappend boxes [list [wm title $w] [$w.msg cget -text] $button $names]
        if {[string match close* $button]} {
            uplevel #0 [wm protocol $w WM_DELETE_WINDOW]
        } else {
            $w.$button invoke
        }
    }
    proc watch {} {
        variable queue
        variable boxes
        # Scheduled first, so that a dialog the answer itself opens is watched too.
        after 10 ::tktest::watch
        if {[llength $queue]} {
            lassign [lindex $queue 0] w script
            if {[shown $w]} {
                set queue [lrange $queue 1 end]
                if {[catch {uplevel #0 $script} err]} { lappend ::tktest::errors $err }
                return
            }
        }
        if {[shown .__tk__messagebox]} {
            answerbox close
            lset boxes end 2 unexpected
        } elseif {[shown .__tk_filedialog]} {
            .__tk_filedialog.contents.f2.cancel invoke
        }
    }
    after 10 ::tktest::watch
}
)tcl";

// Keysyms of the characters that are not their own keysym.
const std::map<char, std::string> keysyms = {
    {' ', "space"},     {'.', "period"},     {',', "comma"},     {'-', "minus"},
    {'+', "plus"},      {'/', "slash"},      {'\\', "backslash"}, {'_', "underscore"},
    {':', "colon"},     {';', "semicolon"},  {'=', "equal"},     {'*', "asterisk"},
    {'(', "parenleft"}, {')', "parenright"}, {'#', "numbersign"}, {'!', "exclam"},
    {'[', "bracketleft"}, {']', "bracketright"}, {'~', "asciitilde"}, {'\t', "Tab"},
};

// Letters and digits are their own keysym, other characters come from the table: 'a' gives "a",
// '.' gives "period". A character in neither throws, so a test can't silently lose a keystroke.
std::string keysymof(char c)
{
    // The cast matters because isalnum is undefined for negative values, which a signed char can
    // hold.
    if (std::isalnum(static_cast<unsigned char>(c))) return std::string(1, c);
    auto it = keysyms.find(c);
    if (it == keysyms.end()) throw std::runtime_error(std::string("no key for '") + c + "'");
    return it->second;
}

// A Tcl list element for `s`, so test text never runs as a command.
std::string quoted(const std::string& s)
{
    // A one-element list's string form carries whatever quoting Tcl needs: "a b" becomes {a b} and
    // an empty string becomes {}.
    Tcl_Obj* o = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(o);
    Tcl_ListObjAppendElement(nullptr, o, Tcl_NewStringObj(s.data(), static_cast<int>(s.size())));
    // Copied before the reference is dropped, because the characters belong to the object.
    std::string out = Tcl_GetString(o);
    Tcl_DecrRefCount(o);
    return out;
}

}  // namespace

void tkwindow::SetUp()
{
    // SetUp runs for each test, but a function's static is initialised once per process, so Tcl
    // and Magick are started only once.
    static const bool started = [] {
        Tcl_FindExecutable(nullptr);
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)started;

    // mkdtemp replaces the XXXXXX in place, hence the writable string; dir is set only after it
    // succeeds, so TearDown never removes a directory that wasn't made.
    std::string templ = (std::filesystem::temp_directory_path() / "tkwindow-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;

    interp = Tcl_CreateInterp();
    try {
        gui::buildwindow(interp);
    } catch (const std::exception& e) {
        FAIL() << "start-up failed: " << e.what();
    }
    eval(watcher);
    update();
}

void tkwindow::TearDown()
{
    if (interp) {
        // Errors from queued scripts are caught inside the timer callback, so they reach the test
        // only here, before the interpreter goes. If the watcher was never loaded, the variable
        // doesn't exist and the check is skipped.
        if (Tcl_Eval(interp, "set ::tktest::errors") == TCL_OK) {
            EXPECT_STREQ(Tcl_GetStringResult(interp), "") << "a queued dialog answer failed";
        }
        // The watcher reschedules itself every 10 ms, so pending timers are cancelled before the
        // windows go.
        Tcl_Eval(interp, "foreach id [after info] { after cancel $id }; if {[winfo exists .]} { destroy . }");
        Tcl_DeleteInterp(interp);
        interp = nullptr;
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

std::string tkwindow::eval(const std::string& script)
{
    // Scripts run at global level, so variables they set, such as w, x and y, are globals of the
    // test's interpreter.
    if (Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK)
        throw std::runtime_error("Tcl error: " + std::string(Tcl_GetStringResult(interp)) + "\nin: " + script);
    return Tcl_GetStringResult(interp);
}

void tkwindow::update() { eval("update"); }

void tkwindow::type(const std::string& widget, const std::string& text)
{
    eval("focus -force " + quoted(widget) + "; update");
    for (char c : text) key(keysymof(c));
}

void tkwindow::key(const std::string& keysym, const std::string& widget)
{
    if (!widget.empty()) eval("focus -force " + quoted(widget) + "; update");
    const std::string ks = quoted(keysym);
    // The focus is looked up anew for every key, so once a Tab has moved it, the following keys go
    // to the newly focused widget.
    eval("set w [focus]; if {$w eq {}} { error {no widget has the focus} }\n"
         "event generate $w <KeyPress> -keysym " + ks + "\n"
         "event generate $w <KeyRelease> -keysym " + ks + "\nupdate");
}

// Clicks the middle of the widget: one of 80 x 24 is hit at 40, 12. Enter comes first because Tk
// buttons act on a release only if the pointer has entered them. The press itself may destroy the
// widget, so the release is sent only if it still exists.
void tkwindow::click(const std::string& widget)
{
    const std::string w = quoted(widget);
    eval("set x [expr {[winfo width " + w + "] / 2}]; set y [expr {[winfo height " + w + "] / 2}]\n"
         "event generate " + w + " <Enter> -x $x -y $y\n"
         "event generate " + w + " <ButtonPress-1> -x $x -y $y\n"
         "if {[winfo exists " + w + "]} { event generate " + w + " <ButtonRelease-1> -x $x -y $y }\n"
         "update");
}

// The watcher looks only at the head of the queue and keeps it until its window is viewable, so
// answers must be queued in the order the dialogs appear, and before an action that blocks on one.
void tkwindow::whenshown(const std::string& window, const std::string& script)
{
    eval("lappend ::tktest::queue [list " + quoted(window) + " " + quoted(script) + "]");
}

// "close" goes through the box's window-close handler. A button the box lacks also closes it, and
// is recorded as "close (no retry)", for instance.
void tkwindow::answerbox(const std::string& button)
{
    whenshown(".__tk__messagebox", "::tktest::answerbox " + quoted(button));
}

// An empty path presses Cancel; any other replaces the entry's text and presses OK.
void tkwindow::answerfiledialog(const std::string& path)
{
    const std::string f2 = ".__tk_filedialog.contents.f2";
    if (path.empty()) {
        whenshown(".__tk_filedialog", f2 + ".cancel invoke");
        return;
    }
    whenshown(".__tk_filedialog", f2 + ".ent delete 0 end; " + f2 + ".ent insert 0 " + quoted(path) +
                                      "; " + f2 + ".ok invoke");
}

// The fields are title, message, the answer given and the buttons offered; the answer reads
// "unexpected" for a box that no queued script was waiting for.
std::vector<tkwindow::box> tkwindow::boxes()
{
    std::vector<box> out;
    const int n = std::stoi(eval("llength $::tktest::boxes"));
    for (int i = 0; i < n; ++i) {
        auto field = [&](int k) { return eval("lindex $::tktest::boxes " + std::to_string(i) + " " + std::to_string(k)); };
        out.push_back({field(0), field(1), field(2), field(3)});
    }
    return out;
}

// Above zero after the action, some expected dialog has not been shown.
int tkwindow::pendinganswers() { return std::stoi(eval("llength $::tktest::queue")); }

// A file that can't be opened reads as an empty string.
std::string readbytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writebytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are flushed before
    // the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

void writepng(const std::filesystem::path& path, size_t width, size_t height,
              const std::vector<unsigned char>& rgba)
{
    // Magick gets a bare pointer and reads four bytes per pixel, so the size is checked first: 2 x
    // 2 needs exactly 16.
    if (rgba.size() != width * height * 4) throw std::invalid_argument("writepng: wrong pixel count");
    Magick::Image picture(width, height, "RGBA", Magick::CharPixel, rgba.data());
    picture.magick("PNG");
    picture.write(path.string());
}
