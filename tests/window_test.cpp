// The main window as start-up leaves it, and the "convert vox file" action, in a real Tk.
#include "tessmoldgui.hpp"
#include "tkfixture.hpp"
#include "tkglue.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <cstdint>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Reads four bytes at `at`, least significant first, so 96 00 00 00 in hex gives 150. The caller
// must make sure that at + 4 <= b.size(). The cast to unsigned char matters: a byte of 0x80 or
// more in a signed char would be widened with its high bits set and spoil the bytes already
// shifted in.
std::uint32_t le32(const std::string& b, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The voxel count of a VOX file; no value when it is no VOX file of the expected layout.
std::optional<std::uint32_t> voxelcount(const fs::path& path)
{
    const std::string b = readbytes(path);
    // An unreadable file arrives as an empty string and ends here. The 20 bytes are the magic
    // word, the version and the 12-byte header of the outer chunk, so the walk below starts at its
    // first child.
    if (b.size() < 20 || b.compare(0, 4, "VOX ") != 0 || le32(b, 4) != 150) return std::nullopt;
    // A chunk is a 4-byte id, its content size, its children's size, then the data, so the step is
    // 12 plus both sizes. The 16 in the condition keeps the read of the count at at + 12 inside
    // the string.
    for (size_t at = 20; at + 16 <= b.size(); at += 12 + le32(b, at + 4) + le32(b, at + 8)) {
        if (b.compare(at, 4, "XYZI") == 0) {
            const std::uint32_t n = le32(b, at + 12);
            // The fixed part is 20 bytes of start, 24 for the size chunk, 16 for the voxel chunk's
            // header and count, and 1036 for the palette: 1096. Each voxel adds 4 bytes, so 8
            // voxels need exactly 1128; a truncated file or one with extra chunks gives no value.
            if (b.size() != 1096 + 4 * static_cast<size_t>(n)) return std::nullopt;
            return n;
        }
    }
    return std::nullopt;
}

// Fixture of the tests below. Its helpers fill the fields directly but press the button with the
// mouse, so the action runs through the window's real event bindings.
class window : public tkwindow {
protected:
    void setfield(const char* field, const std::string& text) { gui::settext(interp, field, text); }

    // A picture of three opaque views, each `w1` wide and `h` high: front red, right green,
    // rear blue. Returns its path.
    std::string threeviews(const std::string& name, size_t w1 = 2, size_t h = 2)
    {
        // Pixels are appended row by row from the top, four bytes each, as writepng expects; the
        // default size gives 6 x 2 pixels and 48 bytes.
        std::vector<unsigned char> rgba;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < 3 * w1; ++x) {
                // Integer division picks the view: with w1 = 2, columns 0 to 5 give 0, 0, 1, 1, 2,
                // 2.
                const size_t v = x / w1;
                rgba.insert(rgba.end(), {static_cast<unsigned char>(v == 0 ? 220 : 0),
                                         static_cast<unsigned char>(v == 1 ? 220 : 0),
                                         static_cast<unsigned char>(v == 2 ? 220 : 0), 255});
            }
        const fs::path path = dir / name;
        writepng(path, 3 * w1, h, rgba);
        return path.string();
    }

    // Fills the fields and presses "convert vox file" with the mouse.
    void convert(const std::string& path, const std::string& width, const std::string& d1 = "1")
    {
        // All three fields are set on each call, so nothing is left over from an earlier
        // conversion in the same test. Answers for boxes other than the closing one must be queued
        // before the call, because the click returns after the dialogs have been dealt with.
        setfield(gui::txtbox1, path);
        setfield(gui::txtbox1w1, width);
        setfield(gui::txtboxd1, d1);
        click(".btnrun");
    }

    // The names in the test's directory, each followed by a blank. The order of a directory
    // listing is unspecified, so with more than one file the tests compare the length of this
    // string and not its text.
    std::string entries()
    {
        std::string names;
        for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
        return names;
    }
};

// One row of the widget table: Tk path, widget class, place in the window and the options to read
// back with cget. Tcl hands values back as text, so numbers are written as strings.
struct widgetcase {
    const char* path;
    const char* cls;
    int x, y;
    std::vector<std::pair<const char*, const char*>> options;
};

TEST_F(window, twelveWidgetsWithTheirPlacesAndOptions)
{
    const widgetcase cases[] = {
        {".txtbox1", "Entry", 30, 25, {{"-width", "44"}, {"-bd", "2"}, {"-relief", "sunken"}}},
        {".btnfile1", "Button", 770, 20, {{"-text", "..."}, {"-width", "4"}, {"-command", ""}}},
        {".btnreload1", "Button", 880, 20, {{"-text", "reload"}, {"-width", "7"}, {"-command", ""}}},
        {".labelframe", "Labelframe", 30, 105,
         {{"-text", ""}, {"-labelanchor", "n"}, {"-width", "760"}, {"-height", "90"}}},
        {".labelframe1", "Labelframe", 100, 300,
         {{"-text", ""}, {"-labelanchor", "n"}, {"-width", "800"}, {"-height", "400"}}},
        {".btnrun", "Button", 540, 110, {{"-text", "convert vox file"}, {"-width", "0"}, {"-command", ""}}},
        {".lbl1", "Label", 50, 220, {{"-text", "width1"}, {"-justify", "right"}, {"-width", "10"}}},
        {".txtbox1w1", "Entry", 220, 220, {{"-width", "6"}, {"-bd", "2"}, {"-relief", "sunken"}}},
        {".lbl11", "Label", 340, 220, {{"-text", "[Enter]"}, {"-justify", "left"}}},
        {".lbld1", "Label", 50, 120, {{"-text", "d1"}, {"-justify", "right"}}},
        {".txtboxd1", "Entry", 100, 120, {{"-width", "4"}, {"-bd", "2"}, {"-relief", "sunken"}}},
        {".ckrm", "Checkbutton", 330, 120,
         {{"-text", "remove hide"}, {"-variable", "blnhide"}, {"-onvalue", "1"}, {"-offvalue", "0"}}},
    };
    for (const widgetcase& c : cases) {
        // Names the widget in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(eval(std::string("winfo class ") + c.path), c.cls);
        // The whole answer of place info is compared, so a relative position, a forced size or
        // another anchor would fail too, not just a wrong x or y.
        EXPECT_EQ(eval(std::string("place info ") + c.path),
                  "-in . -x " + std::to_string(c.x) + " -relx 0 -y " + std::to_string(c.y) +
                      " -rely 0 -width {} -relwidth {} -height {} -relheight {} -anchor nw -bordermode inside");
        // Where a user sees it: its top-left corner at x, y inside the window.
        EXPECT_EQ(eval(std::string("winfo x ") + c.path), std::to_string(c.x));
        EXPECT_EQ(eval(std::string("winfo y ") + c.path), std::to_string(c.y));
        for (const auto& [option, value] : c.options)
            EXPECT_EQ(eval(std::string(c.path) + " cget " + option), value) << option;
    }
    // The frames are drawn at their own size and hold nothing.
    EXPECT_EQ(eval("winfo width .labelframe1") + "x" + eval("winfo height .labelframe1"), "800x400");
    // Both lists are joined before the comparison, so a child in either frame makes the text
    // non-empty.
    EXPECT_EQ(eval("winfo children .labelframe") + eval("winfo children .labelframe1"), "");
}

TEST_F(window, createdInOrderLaterWidgetsLieAbove)
{
    // Tk lists children in stacking order, lowest first, so this one string checks both the order
    // and which widget covers which.
    EXPECT_EQ(eval("winfo children ."),
              ".txtbox1 .btnfile1 .btnreload1 .labelframe .labelframe1 .btnrun .lbl1 .txtbox1w1 .lbl11 "
              ".lbld1 .txtboxd1 .ckrm");
    // Over the Options frame, each option widget is what the pointer finds.
    for (const char* w : {".lbld1", ".txtboxd1", ".ckrm", ".btnrun"}) {
        // Asks Tk which widget is at a screen point 3 pixels inside the top-left corner of `w`. If
        // the frame lay above, its path would come back instead.
        const std::string at = eval(std::string("winfo containing [expr {[winfo rootx ") + w +
                                    "] + 3}] [expr {[winfo rooty " + w + "] + 3}]");
        EXPECT_EQ(at, w);
    }
    // The counter-check: the frame starts at 30, 105 and is 760 x 90, so the point 35, 190 is
    // inside it near the bottom left, clear of the option widgets.
    EXPECT_EQ(eval("winfo containing [expr {[winfo rootx .] + 35}] [expr {[winfo rooty .] + 190}]"), ".labelframe");
}

TEST_F(window, titleSizeAndFirstTexts)
{
    EXPECT_EQ(eval("wm title ."), "Three(front,right,rear) images to vox");
    EXPECT_EQ(eval("winfo width ."), "1024");
    EXPECT_EQ(eval("winfo height ."), "800");
    // The nine characters cover the size and the first plus sign; the position after them is left
    // out because it depends on the window manager.
    EXPECT_EQ(eval("wm geometry .").substr(0, 9), "1024x800+");
    EXPECT_EQ(eval("wm resizable ."), "1 1");
    EXPECT_EQ(gui::gettext(interp, gui::txtboxd1), "1");
    EXPECT_EQ(gui::gettext(interp, gui::txtbox1), "");
    EXPECT_EQ(gui::gettext(interp, gui::txtbox1w1), "");
    EXPECT_EQ(eval("set blnhide"), "0");
    // With -inline, lsearch returns the matching element or an empty string, so this says that no
    // canvas exists before a picture is loaded.
    EXPECT_EQ(eval("lsearch -inline [winfo children .] *canvas*"), "");
    // No widget of the window has the keyboard focus before the user gives it.
    const std::string focus = eval("focus");
    EXPECT_TRUE(focus == "" || focus == ".") << focus;
}

TEST_F(window, resizingMovesNoWidget)
{
    // The update inside the script lets the resize take effect before the sizes are read.
    eval("wm geometry . 1200x900; update");
    EXPECT_EQ(eval("winfo width ."), "1200");
    EXPECT_EQ(eval("winfo x .btnreload1") + "," + eval("winfo y .btnreload1"), "880,20");
    EXPECT_EQ(eval("winfo width .labelframe1"), "800");
}

TEST_F(window, tabWalksTheWidgetsInCreationOrder)
{
    // Starts the walk from the main window itself, with -force so that it has the focus even if
    // the display gave it to nobody.
    eval("focus -force .; update");
    std::string order;
    // There are seven stops, since labels and frames take no focus; the eighth press shows that
    // the walk wraps round to the first.
    for (int i = 0; i < 8; ++i) {
        key("Tab");
        order += eval("focus") + " ";
    }
    EXPECT_EQ(order, ".txtbox1 .btnfile1 .btnreload1 .btnrun .txtbox1w1 .txtboxd1 .ckrm .txtbox1 ");
}

// The window icon as a window manager reads it: _NET_WM_ICON on the X window that Tk wraps
// around `toplevel`: width, height, then one ARGB value per pixel. No value when it is absent.
std::optional<std::vector<unsigned long>> neticon(Tcl_Interp* interp, const std::string& toplevel)
{
    Tk_Window tkwin = Tk_NameToWindow(interp, toplevel.c_str(), Tk_MainWindow(interp));
    if (!tkwin) return std::nullopt;
    Display* display = Tk_Display(tkwin);
    Window root = 0, wrapper = 0, *children = nullptr;
    unsigned int nchildren = 0;
    // The parent that XQueryTree reports goes into `wrapper`: Tk puts its own window around each
    // toplevel, and the window manager's properties are set on that one, not on Tk_WindowId.
    if (!XQueryTree(display, Tk_WindowId(tkwin), &root, &wrapper, &children, &nchildren)) return std::nullopt;
    if (children) XFree(children);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_ICON", False);
    // The length is counted in 32-bit units, so 1 << 20 is ample for the 65282 values of a 255 x
    // 256 icon. A missing property still returns Success, but with type None and format 0, which
    // the test below turns into no value.
    const int rc = XGetWindowProperty(display, wrapper, name, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                                      &count, &after, &data);
    std::optional<std::vector<unsigned long>> out;
    if (rc == Success && type == XA_CARDINAL && format == 32) {
        // Xlib returns format 32 data as an array of long, which is 8 bytes wide on 64-bit Linux;
        // reading it as 32-bit integers would give every value followed by a padding half. The
        // values are copied before XFree releases them.
        const auto* values = reinterpret_cast<const unsigned long*>(data);  // one long per value
        out.emplace(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

TEST_F(window, iconIsAnOpaque255By256PictureOfTheMainWindowOnly)
{
    EXPECT_EQ(eval("image width imgphotoicon") + "x" + eval("image height imgphotoicon"), "255x256");
    const auto icon = neticon(interp, ".");
    ASSERT_TRUE(icon);
    // Must be an ASSERT, because the lines below index into the vector. The 2 stands for the width
    // and height before the pixels.
    ASSERT_EQ(icon->size(), 2 + 255 * 256u);
    EXPECT_EQ((*icon)[0], 255u);
    EXPECT_EQ((*icon)[1], 256u);
    size_t seethrough = 0;
    // Alpha is the top byte of the 32-bit value, so 0xff0000ff gives 0xff. The mask drops whatever
    // the wider long holds above bit 31.
    for (size_t i = 2; i < icon->size(); ++i) seethrough += ((*icon)[i] >> 24 & 0xff) != 0xff;
    EXPECT_EQ(seethrough, 0u);
    // Not made the default: a window made later has no icon of its own.
    eval("toplevel .later; update");
    // An icon set with -default would be inherited by toplevels created afterwards.
    EXPECT_FALSE(neticon(interp, ".later"));
}

TEST_F(window, convertWritesBesideThePictureAndSaysDone)
{
    const std::string pic = threeviews("car.png");
    // No answer is queued, so the fixture closes the closing "done" box itself and still records
    // it.
    convert(pic, "2");
    const std::string vox = (dir / "car.vox").string();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "convert");
    EXPECT_EQ(boxes()[0].message, "done " + vox);
    EXPECT_EQ(boxes()[0].buttons, "ok");
    // A missing or malformed file gives no value, which compares unequal to 8, so this also checks
    // that the file was written.
    EXPECT_EQ(voxelcount(vox), 8u);  // a 2 x 2 x 2 block
    // The press changed no field.
    EXPECT_EQ(gui::gettext(interp, gui::txtbox1), pic);
    EXPECT_EQ(gui::gettext(interp, gui::txtbox1w1), "2");
    EXPECT_EQ(gui::gettext(interp, gui::txtboxd1), "1");
}

TEST_F(window, widthTextsThatAreWholeNumbers)
{
    const std::string pic = threeviews("car.png");
    for (const char* width : {"2", " 2 ", "+2", "002", "\t+02\t"}) {
        SCOPED_TRACE(width);
        // Without this the second round would find car.vox and open the overwrite question instead
        // of going straight to "done".
        fs::remove(dir / "car.vox");
        // The list of boxes grows over the whole test, so each round counts from where the last
        // one ended.
        const size_t before = boxes().size();
        convert(pic, width);
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().message, "done " + (dir / "car.vox").string());
        EXPECT_EQ(voxelcount(dir / "car.vox"), 8u);
    }
}

TEST_F(window, widthAbove255IsRefusedWithAMessage)
{
    const std::string pic = threeviews("car.png");
    // The width is read first: a d1 that is no number does not hide the message.
    const std::pair<const char*, const char*> cases[] = {
        {"256", "1"}, {"300", "abc"}, {"123456789012345678901234567890", "1"}, {" +0256 ", "1"}};
    // The 30-digit width does not fit an int and must still be reported as too large, not dropped
    // as unreadable or wrapped to a small number.
    for (const auto& [width, d1] : cases) {
        SCOPED_TRACE(width);
        const size_t before = boxes().size();
        convert(pic, width, d1);
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().title, "error");
        EXPECT_EQ(boxes().back().message, "image front width over. >255");
        EXPECT_EQ(boxes().back().buttons, "ok");
    }
    // The picture is the one file left, so no refused width produced any output.
    EXPECT_EQ(entries(), "car.png ");
}

TEST_F(window, widthsUpTo255GoOnToTheOutputName)
{
    // Seen from the question about the existing name: these widths pass the limit, and the
    // conversion that follows is stopped by Cancel.
    const std::string pic = threeviews("car.png");
    // An existing output makes the question appear, which shows that the width check was passed
    // without needing a picture that wide.
    writebytes(dir / "car.vox", "old");
    for (const char* width : {"255", "", "0", "-3", "-123456789012345678901234567890"}) {
        SCOPED_TRACE(width);
        const size_t before = boxes().size();
        // Queued before the press, because the click does not return until the question is
        // answered.
        answerbox("cancel");
        convert(pic, width);
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().message, "overwrite? " + (dir / "car.vox").string());
    }
    EXPECT_EQ(readbytes(dir / "car.vox"), "old");
}

TEST_F(window, textsThatAreNoWholeNumberEndTheActionQuietly)
{
    const std::string pic = threeviews("car.png");
    const std::pair<const char*, const char*> cases[] = {
        {"12.0", "1"}, {"0x1F", "1"}, {"1e2", "1"}, {"+ 2", "1"}, {"   ", "1"}, {"abc", "1"},
        {"abc", "zzz"}, {"2", "1.5"}, {"2", " "}, {"2", "one"}};
    // Blanks alone are not the same as an empty field: an empty width counts as 0 and an empty d1
    // as 1, while "   " and " " are rejected here. The pair "abc" and "zzz" shows that two bad
    // texts are as quiet as one.
    for (const auto& [width, d1] : cases) {
        SCOPED_TRACE(std::string(width) + " / " + d1);
        convert(pic, width, d1);
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(entries(), "car.png ");
}

TEST_F(window, aConversionThatFailsShowsNothingAndWritesNothing)
{
    const std::string pic = threeviews("car.png");
    writebytes(dir / "bad.png", "not a picture");
    const std::pair<std::string, const char*> cases[] = {
        {pic, ""},                          // empty width: 0
        {pic, "-2"},                        // negative width
        {pic, "3"},                         // narrower than three views of 3
        {(dir / "none.png").string(), "2"}, // no such picture
        {(dir / "bad.png").string(), "2"},  // not decodable
    };
    for (const auto& [path, width] : cases) {
        SCOPED_TRACE(path + " / " + width);
        // The default picture is 6 pixels wide, so a width of 3 would need 9.
        convert(path, width);
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(entries().size(), std::string("car.png bad.png ").size());
    EXPECT_FALSE(fs::exists(dir / "car.vox"));
}

TEST_F(window, emptyD1Is1AndHugeD1IsHeldAtTheIntRange)
{
    const std::string pic = threeviews("car.png", 3, 3);
    // Removing the old output first avoids the overwrite question and makes a failed conversion
    // return an empty string rather than the previous bytes.
    auto file = [&](const char* d1) {
        fs::remove(dir / "car.vox");
        convert(pic, "3", d1);
        return readbytes(dir / "car.vox");
    };
    const std::string one = file("1");
    // Guards the comparisons below: if no file were written, two empty strings would compare
    // equal.
    ASSERT_TRUE(voxelcount(dir / "car.vox"));
    EXPECT_EQ(file(""), one);
    EXPECT_EQ(file(" +01 "), one);
    const std::string none = file("0");
    EXPECT_NE(none, one);  // without a verge only the front's colour is left
    EXPECT_EQ(file("-5"), none);
    // The huge value acts like any d1 well beyond the 3-voxel block; had it wrapped to a negative
    // or small number, the bytes could differ.
    EXPECT_EQ(file("123456789012345678901234567890"), file("1000"));
    EXPECT_EQ(file("-123456789012345678901234567890"), none);
    // One "done" box for each of the eight calls of file, so every d1 text here led to a finished
    // conversion.
    EXPECT_EQ(boxes().size(), 8u);
}

TEST_F(window, removeHideBoxFeedsTheConversion)
{
    const std::string pic = threeviews("cube.png", 3, 3);
    convert(pic, "3");
    // The views are 3 wide and 3 high, giving a full 3 x 3 x 3 block.
    EXPECT_EQ(voxelcount(dir / "cube.vox"), 27u);
    click(".ckrm");
    EXPECT_EQ(eval("set blnhide"), "1");
    // The fields keep their texts from the first conversion, so removing the output and pressing
    // again is enough to compare the two settings.
    fs::remove(dir / "cube.vox");
    click(".btnrun");
    EXPECT_EQ(voxelcount(dir / "cube.vox"), 26u);  // the middle voxel is enclosed
    click(".ckrm");
    EXPECT_EQ(eval("set blnhide"), "0");
}

TEST_F(window, noTriesNumberedNamesUntilOneIsFree)
{
    const std::string pic = threeviews("car.png");
    writebytes(dir / "car.vox", "old");
    // Answers the question alone; car_1.vox is free, so the next box is the "done" message.
    answerbox("no");
    convert(pic, "2");
    const std::string first = (dir / "car.vox").string();
    const std::string second = (dir / "car_1.vox").string();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].title, "waring");
    EXPECT_EQ(boxes()[0].message, "overwrite? " + first);
    EXPECT_EQ(boxes()[0].buttons, "yes no cancel");
    EXPECT_EQ(boxes()[1].message, "done " + second);
    EXPECT_EQ(readbytes(first), "old");
    EXPECT_EQ(voxelcount(second), 8u);

    // The next press starts again from car.vox, and asks about car_1.vox too.
    answerbox("no");
    answerbox("no");
    convert(pic, "2");
    // Two boxes from the first press and three from the second, which is why the checks below
    // start at index 2.
    ASSERT_EQ(boxes().size(), 5u);
    EXPECT_EQ(boxes()[2].message, "overwrite? " + first);
    EXPECT_EQ(boxes()[3].message, "overwrite? " + second);
    EXPECT_EQ(boxes()[4].message, "done " + (dir / "car_2.vox").string());
    EXPECT_EQ(voxelcount(dir / "car_2.vox"), 8u);
}

TEST_F(window, yesAtALaterQuestionWritesOverThatName)
{
    const std::string pic = threeviews("car.png");
    writebytes(dir / "car.vox", "old");
    writebytes(dir / "car_1.vox", "old1");
    // Answers are used in the order queued: "no" for car.vox, then "yes" for car_1.vox.
    answerbox("no");
    answerbox("yes");
    convert(pic, "2");
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[1].message, "overwrite? " + (dir / "car_1.vox").string());
    EXPECT_EQ(boxes()[2].message, "done " + (dir / "car_1.vox").string());
    EXPECT_EQ(readbytes(dir / "car.vox"), "old");
    EXPECT_EQ(voxelcount(dir / "car_1.vox"), 8u);
}

TEST_F(window, cancelOrClosingTheQuestionWritesNothing)
{
    const std::string pic = threeviews("car.png");
    writebytes(dir / "car.vox", "old");
    writebytes(dir / "car_1.vox", "old1");
    const std::vector<std::vector<const char*>> cases = {{"cancel"}, {"close"}, {"no", "cancel"}, {"no", "close"}};
    for (const auto& answers : cases) {
        SCOPED_TRACE(answers.back());
        const size_t before = boxes().size();
        for (const char* a : answers) answerbox(a);
        convert(pic, "2");
        // One question per answer and no "done" box after it. The rounds can share the files
        // because none of them may write anything.
        EXPECT_EQ(boxes().size(), before + answers.size());
        EXPECT_EQ(boxes().back().title, "waring");
    }
    EXPECT_EQ(readbytes(dir / "car.vox"), "old");
    EXPECT_EQ(readbytes(dir / "car_1.vox"), "old1");
    // The total length would grow if a round had gone on to car_2.vox.
    EXPECT_EQ(entries().size(), std::string("car.png car.vox car_1.vox ").size());
}

TEST_F(window, aDirectoryOfThatNameIsAskedAbout)
{
    const std::string pic = threeviews("car_1.png");
    fs::create_directory(dir / "car_1.vox");
    answerbox("yes");  // the conversion cannot write over a directory
    convert(pic, "2");
    // One box means the question was asked but no "done" followed: the failed write is silent.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message, "overwrite? " + (dir / "car_1.vox").string());
    EXPECT_TRUE(fs::is_directory(dir / "car_1.vox"));

    answerbox("no");
    convert(pic, "2");
    ASSERT_EQ(boxes().size(), 3u);
    // The number is added to the picture's whole base name, so car_1 becomes car_1_1 and not
    // car_2.
    EXPECT_EQ(boxes()[2].message, "done " + (dir / "car_1_1.vox").string());
}

TEST_F(window, aPathWithBackslashesKeepsThemBeforeTheAddedSlash)
{
    // Here a backslash is part of a name: the picture is the file "a\b\car.png" in dir, and
    // the directory part "dir/a\b" names the directory "a\b" beside it.
    fs::create_directory(dir / "a\\b");
    const std::string pic = threeviews("a\\b\\car.png");
    convert(pic, "2");
    const std::string vox = dir.string() + "/a\\b/car.vox";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message, "done " + vox);
    EXPECT_EQ(voxelcount(vox), 8u);
}

TEST_F(window, buttonsActOnThePressNotOnSpace)
{
    // A width over the limit makes each run of the handler visible as one box, with no picture
    // needed.
    setfield(gui::txtbox1w1, "256");
    // The press is sent without its release, so a box at this point proves that the handler runs
    // on the press.
    eval("event generate .btnrun <Enter> -x 3 -y 3; event generate .btnrun <ButtonPress-1> -x 3 -y 3; update");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message, "image front width over. >255");
    eval("event generate .btnrun <ButtonRelease-1> -x 3 -y 3; update");
    EXPECT_EQ(boxes().size(), 1u);
    // Tk's own binding for the space key runs a button's -command, which is empty here, so the
    // count stays at 1 although the button has the focus.
    key("space", ".btnrun");
    EXPECT_EQ(eval("focus"), ".btnrun");
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(window, aFailingHandlerEndsQuietlyAndTheWindowGoesOn)
{
    // Replaces Tk's background error handler with one that collects messages, so an error leaking
    // out of the event handler shows up in ::bgerrors instead of a dialog.
    eval("proc bgerror {msg} { lappend ::bgerrors $msg }; set ::bgerrors {}");
    const std::string pic = threeviews("car.png");
    // Stands in for any failure inside the handler: the variable behind the checkbutton no longer
    // reads as true or false.
    eval("set blnhide notaboolean");
    convert(pic, "2");
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(fs::exists(dir / "car.vox"));
    EXPECT_EQ(eval("set ::bgerrors"), "");
    // Both answers are 0 when neither a message box nor Tk's error dialog was left open.
    EXPECT_EQ(eval("winfo exists .__tk__messagebox") + eval("winfo exists .bgerrorDialog"), "00");

    eval("set blnhide 0");
    click(".btnrun");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message, "done " + (dir / "car.vox").string());
    EXPECT_EQ(eval("set ::bgerrors"), "");
}

TEST_F(window, typedWidthReachesTheConversion)
{
    const std::string pic = threeviews("car.png");
    setfield(gui::txtbox1, pic);
    // An empty d1 counts as 1, so the typed width is the one value that the keyboard has to
    // deliver.
    gui::settext(interp, gui::txtboxd1, "");
    type(gui::txtbox1w1, "2");
    // Goes to the field that type just gave the focus; the check below shows that Return adds
    // nothing to the text.
    key("Return");
    EXPECT_EQ(gui::gettext(interp, gui::txtbox1w1), "2");
    click(".btnrun");
    // Calling back() on an empty list would be undefined, so the test stops here if no box
    // appeared.
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().message, "done " + (dir / "car.vox").string());
}

}  // namespace
