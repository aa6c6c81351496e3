// The preview, its guide lines and the picture-choosing actions, in the real window.
#include "picture.hpp"
#include "picturefixtures.hpp"
#include "preview.hpp"
#include "tessmold.hpp"
#include "tessmoldgui.hpp"
#include "tkfixture.hpp"
#include "tkglue.hpp"

#include <gtest/gtest.h>
#include <tk.h>

#include <optional>

namespace {

namespace fs = std::filesystem;

// The tests fill the entries directly, press a button or send a key, let update() finish the
// redraw and then read the result back from the live widgets. Modal boxes and dialogs block the
// click that opens them, so their answer has to be arranged before the click.
class choosing : public tkwindow {
protected:
    // A w x h picture in one opaque colour; returns its path.
    std::string picture(const std::string& name, size_t w, size_t h, unsigned char red = 90)
    {
        std::vector<unsigned char> rgba;
        // Each turn appends one pixel of four bytes, so the buffer ends at w * h * 4 bytes with
        // alpha 255 throughout.
        for (size_t i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {red, 120, 200, 255});
        const fs::path path = dir / name;
        writepng(path, w, h, rgba);
        return path.string();
    }

    void setfield(const char* field, const std::string& text) { gui::settext(interp, field, text); }
    std::string field(const char* field) { return gui::gettext(interp, field); }

    // The preview canvases now in the window (one at most once a rebuild has finished).
    std::vector<std::string> canvases()
    {
        // The result is a Tcl list read as plain text. Splitting it at single blanks works because
        // these widget names contain no blanks or braces; a text of ".previewA .previewB" gives
        // two names, and an empty text skips the loop.
        std::vector<std::string> found;
        std::string all = eval("lsearch -all -inline -glob [winfo children .] .preview*");
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(' ', at);
            if (end == std::string::npos) end = all.size();
            found.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return found;
    }

    std::string canvas()
    {
        // Two canvases give "" just as none does, so a non-empty answer also proves that an old
        // preview did not stay behind.
        const std::vector<std::string> c = canvases();
        return c.size() == 1 ? c[0] : "";
    }

    // The canvas's items in stacking order, each as "type: coords fill width" for lines.
    std::string items()
    {
        const std::string c = canvas();
        if (c.empty()) return "no canvas";
        // Tcl prints coordinates and line widths as floating-point numbers, hence "265.0" and
        // "2.0" in the text. Items other than lines are reduced to their type, so a preview
        // without guide lines reads just "image".
        return eval("set out {}\n"
                    "foreach i [" + c + " find all] {\n"
                    "  set t [" + c + " type $i]\n"
                    "  if {$t eq {line}} {\n"
                    "    lappend out \"line: [" + c + " coords $i] [" + c + " itemcget $i -fill] [" + c +
                    " itemcget $i -width]\"\n"
                    "  } else { lappend out $t }\n"
                    "}\n"
                    "join $out {, }");
    }

    // What the dialog showed when it opened: its directory and its file filter; then it is
    // cancelled.
    void lookintodialog()
    {
        // Call this before the click that opens the dialog. The script runs while that click is
        // still waiting, so it leaves its findings in a global variable for dialogseen to read
        // later. The names belong to the file dialog that Tk draws itself, and the last command
        // presses its Cancel button so that the click can return.
        whenshown(".__tk_filedialog",
                  "set ::dialogseen [list $::tk::dialog::file::__tk_filedialog(selectPath)"
                  " $::tk::dialog::file::__tk_filedialog(filter)]\n"
                  ".__tk_filedialog.contents.f2.cancel invoke");
    }
    std::string dialogseen() { return eval("set ::dialogseen"); }
};

// Builds the text that items() gives for a full preview: the image lowest, then the blue line,
// then the green one, both vertical from 0 down to the canvas height sh. The numbers are passed as
// whole-number text and get their ".0" here.
std::string lines(const std::string& blue, const std::string& green, const std::string& sh)
{
    return "image, line: " + blue + ".0 0.0 " + blue + ".0 " + sh + ".0 blue 2.0, line: " + green + ".0 0.0 " +
           green + ".0 " + sh + ".0 green 2.0";
}

TEST_F(choosing, sizeLimitsRefuseWithTheirOneMessage)
{
    struct sizecase {
        size_t w, h;
        const char* message;  // nullptr: accepted
        const char* size;     // the canvas's width and height when accepted
    };
    // The cases sit on both sides of each limit. Accepted sizes are scaled to fit 800 x 400 with
    // fractions dropped: 765 x 255 becomes 800 wide and 255 * 800 / 765 = 266.67, so 266 high. For
    // 1 x 255 the height decides: 400 / 255 = 1.57, so the canvas is 1 wide.
    const sizecase cases[] = {
        {765, 255, nullptr, "800 266"},
        {766, 10, "image width over. >765", nullptr},
        {766, 1, "image width over. >765", nullptr},
        {800, 300, "image width over. >765", nullptr},  // also too tall: the width is tested first
        {765, 256, "image height over. >255", nullptr},
        {1, 256, "image height over. >255", nullptr},
        {1, 255, nullptr, "1 400"},
        {2, 1, nullptr, "800 400"},
    };
    for (const sizecase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Boxes add up over the whole test, so each case compares with the count taken just before
        // it.
        const size_t before = boxes().size();
        const std::vector<std::string> old = canvases();
        setfield(gui::txtbox1, picture(std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h));
        // Queued only when a box is due. An answer that no box took would still be pending and
        // would fail the check after the loop.
        if (c.message) answerbox("ok");
        click(".btnreload1");
        update();
        const std::vector<box> shown = boxes();
        if (c.message) {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back().title, "error");
            EXPECT_EQ(shown.back().message, c.message);
            EXPECT_EQ(shown.back().answer, "ok");
            // A refused picture must leave the canvas of the last accepted case, and a rebuild
            // would show up as a different name.
            EXPECT_EQ(canvases(), old);
        } else {
            EXPECT_EQ(shown.size(), before);
            const std::string cv = canvas();
            ASSERT_FALSE(cv.empty());
            EXPECT_EQ(eval("list [" + cv + " cget -width] [" + cv + " cget -height]"), c.size);
        }
    }
    EXPECT_EQ(pendinganswers(), 0);
}

// The preview shows the pixels the conversion reads, in every allowed format and layout:
// the same RGBA, alpha included, scaled.
TEST_F(choosing, previewShowsThePixelsTheConversionReads)
{
    for (const fixtures::picturecase& c : fixtures::picturecases()) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "p").string();
        writebytes(path, c.bytes);
        const tessmold::picture converted = tessmold::imgload(path);
        // The expected pixels come from the conversion's own loader and the preview's own scaling,
        // so a second way of decoding in the window would show up as a difference.
        const gui::fitsize fit = gui::previewfit(converted.width, converted.height);
        const std::vector<unsigned char> expected =
            gui::samplergba(converted.rgba, converted.width, converted.height, fit.sw, fit.sh);

        setfield(gui::txtbox1, path);
        click(".btnreload1");
        update();
        const std::string cv = canvas();
        ASSERT_FALSE(cv.empty());
        // The width field is still empty here, so there are no guide lines and "find all" names
        // the image item alone.
        const std::string photo = eval(cv + " itemcget [" + cv + " find all] -image");
        Tk_PhotoHandle handle = Tk_FindPhoto(interp, photo.c_str());
        ASSERT_NE(handle, nullptr);
        Tk_PhotoImageBlock block;
        Tk_PhotoGetImage(handle, &block);
        // The sizes must match before the loop, since it uses the block's size to index the
        // expected bytes.
        ASSERT_EQ(block.width, fit.sw);
        ASSERT_EQ(block.height, fit.sh);
        // Counting the differing bytes gives one failure per picture instead of one for each byte.
        size_t differ = 0;
        // Tk chooses its own row pitch, pixel size and channel order, so the block is read through
        // those fields, while the expected bytes are packed as RGBA with sw * 4 bytes to a row.
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x)
                for (int k = 0; k < 4; ++k)
                    differ += block.pixelPtr[y * block.pitch + x * block.pixelSize + block.offset[k]] !=
                              expected[(static_cast<size_t>(y) * fit.sw + x) * 4 + k];
        EXPECT_EQ(differ, 0u);
    }
}

// The size limits are tested on the header: a picture too large gets its message however
// little of it is there to decode, and one that is damaged in its pixels shows nothing. Both
// leave the preview as it was.
TEST_F(choosing, sizeMessagesComeFromTheHeaderAndDamageShowsNothing)
{
    using namespace fixtures;
    Magick::Image noisy = magickimage(40, 40, noise(40, 40));
    const std::string jpeg = bytesof(noisy, "JPEG");
    struct headercase {
        std::string name, bytes;
        const char* message;  // nullptr: nothing shown
    };
    // The header-only files hold no pixels to decode, so their message can only come from the size
    // in the header. The 800 x 300 one breaks both limits and must report the width. The cut JPEG
    // is 40 x 40, within the limits, so it gets past the size test and fails later, without a box.
    const headercase cases[] = {
        {"PNG header 800 x 10", pngheaderonly(800, 10), "image width over. >765"},
        {"PNG header 10 x 300", pngheaderonly(10, 300), "image height over. >255"},
        {"PNG header 800 x 300", pngheaderonly(800, 300), "image width over. >765"},
        {"BMP header 16000 x 16000", bmpheaderonly(16000, 16000), "image width over. >765"},
        {"JPEG cut in its data", jpeg.substr(0, jpeg.size() * 6 / 10), nullptr},
    };
    // A valid preview has to be there first, otherwise "left as it was" would also hold for an
    // empty window.
    setfield(gui::txtbox1, picture("p.png", 300, 100));
    click(".btnreload1");
    update();
    const std::string before = canvas();
    ASSERT_FALSE(before.empty());
    for (const headercase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "h").string();
        writebytes(path, c.bytes);
        const size_t shown = boxes().size();
        if (c.message) answerbox("ok");
        setfield(gui::txtbox1, path);
        click(".btnreload1");
        update();
        const std::vector<box> now = boxes();
        if (c.message) {
            ASSERT_EQ(now.size(), shown + 1);
            EXPECT_EQ(now.back().title, "error");
            EXPECT_EQ(now.back().message, c.message);
        } else {
            EXPECT_EQ(now.size(), shown);
        }
        // Comparing the whole list catches both a replaced canvas and an extra one left by a
        // half-finished rebuild.
        EXPECT_EQ(canvases(), std::vector<std::string>{before});
    }
    EXPECT_EQ(pendinganswers(), 0);
}

TEST_F(choosing, previewIsAPinkCanvasOverTheFramesCorner)
{
    setfield(gui::txtbox1, picture("p.png", 300, 100));
    click(".btnreload1");
    update();
    const std::string c = canvas();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(eval("winfo class " + c), "Canvas");
    EXPECT_EQ(eval("winfo parent " + c), ".");
    EXPECT_EQ(eval("winfo manager " + c), "place");
    EXPECT_EQ(eval("list [winfo x " + c + "] [winfo y " + c + "]"), "100 300");
    EXPECT_EQ(eval(c + " cget -bg"), "pink");
    EXPECT_EQ(eval("list [" + c + " cget -width] [" + c + " cget -height]"), "800 266");
    // Above the preview frame in the stacking order.
    EXPECT_GT(std::stoi(eval("lsearch [winfo children .] " + c)),
              std::stoi(eval("lsearch [winfo children .] .labelframe1")));
    // With no width typed there is one item, so this single id can be used in the commands below.
    const std::string item = eval(c + " find all");
    EXPECT_EQ(eval(c + " type " + item), "image");
    EXPECT_EQ(eval(c + " coords " + item), "0.0 0.0");
    EXPECT_EQ(eval(c + " itemcget " + item + " -anchor"), "nw");
    const std::string photo = eval(c + " itemcget " + item + " -image");
    EXPECT_EQ(eval("list [image width " + photo + "] [image height " + photo + "]"), "800 266");
    // The picture has one colour, so scaling cannot change it and any inner point will do. Tk's
    // "get" reports red, green and blue without alpha.
    EXPECT_EQ(eval(photo + " get 400 100"), "90 120 200");

    // The next rebuild makes a new canvas in the same place and lets the old one and its
    // photo go.
    click(".btnreload1");
    update();
    const std::string again = canvas();
    ASSERT_FALSE(again.empty());
    // Other tests rely on this: a changed name means a rebuild, an unchanged one means none.
    EXPECT_NE(again, c);
    EXPECT_EQ(eval("list [winfo x " + again + "] [winfo y " + again + "]"), "100 300");
    // A Tk image outlives the canvas that showed it until it is deleted by name, so the photo is
    // checked apart from its canvas. lsearch gives -1 for a name that is absent.
    EXPECT_EQ(eval("lsearch [image names] " + photo), "-1");
}

TEST_F(choosing, guideLinesFollowTheWidthFieldTextInDoubleArithmetic)
{
    struct linecase {
        size_t w, h;
        const char* text;
        std::string expected;
    };
    // With text t and picture width w, blue is 800 * (t / w) and green 800 * (1 - t / w), each cut
    // toward zero and then lowered by 1. For 100 of 300 that is 266.67 to 265 and 533.33 to 532;
    // for 301 green is -2.67, cut to -2, so -3. Text that is not a whole number gives the image
    // alone, and so do the huge values, even the last one, which still fits a signed 64-bit
    // integer.
    const linecase cases[] = {
        {300, 100, "100", lines("265", "532", "266")},
        {300, 100, " +12 ", lines("31", "767", "266")},
        {300, 100, "0", lines("-1", "799", "266")},
        {300, 100, "300", lines("799", "-1", "266")},
        {300, 100, "301", lines("801", "-3", "266")},
        {300, 100, "-10", lines("-27", "825", "266")},
        {40, 13, "23", lines("458", "339", "260")},  // 800 * (23 / 40) just below 460
        {5, 1, "4", lines("639", "158", "160")},     // 1.0 - 0.8 just below 0.2
        {300, 100, "", "image"},
        {300, 100, "1.5", "image"},
        {300, 100, "12a", "image"},
        {300, 100, "   ", "image"},
        {300, 100, "99999999999999999999999999", "image"},
        {300, 100, "-99999999999999999999999999", "image"},
        {300, 100, "9223372036854775807", "image"},
    };
    for (const linecase& c : cases) {
        SCOPED_TRACE(std::string("width field \"") + c.text + "\", picture " + std::to_string(c.w));
        setfield(gui::txtbox1, picture(std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h));
        // Setting the text through the widget command sends no key event, so only the button press
        // below draws.
        setfield(gui::txtbox1w1, c.text);
        const std::vector<std::string> old = canvases();
        click(".btnreload1");
        update();
        EXPECT_NE(canvases(), old);  // rebuilt, with or without lines
        EXPECT_EQ(items(), c.expected);
    }
}

// Tk runs a widget's own bindings before those of its class, and it is the Entry class that
// inserts the character. The handler therefore sees the text as it was before the key, and the
// preview stays one key behind until Enter, which changes no text.
TEST_F(choosing, keyPressDrawsTheLinesOfTheTextBeforeTheKey)
{
    setfield(gui::txtbox1, picture("p.png", 300, 100));
    type(gui::txtbox1w1, "1");  // the field was empty when the key came
    EXPECT_EQ(items(), "image");
    type(gui::txtbox1w1, "0");
    // One of 300 gives 800 / 300 = 2.67, cut to 2, so blue stands at 1, and green is 797.33, cut
    // to 797, so 796.
    EXPECT_EQ(items(), lines("1", "796", "266"));  // for 1
    type(gui::txtbox1w1, "0");
    EXPECT_EQ(items(), lines("25", "772", "266"));  // for 10
    EXPECT_EQ(field(gui::txtbox1w1), "100");
    key("Return");
    EXPECT_EQ(items(), lines("265", "532", "266"));  // Enter shows the final value
    key("BackSpace");
    EXPECT_EQ(items(), lines("265", "532", "266"));  // the text before the deletion
    EXPECT_EQ(field(gui::txtbox1w1), "10");
}

// The path field is empty, so there is nothing to draw. The command still returns normally to Tk,
// which lets the Entry class go on and insert the character.
TEST_F(choosing, keyPressWithoutAPictureStillTypes)
{
    type(gui::txtbox1w1, "12");
    EXPECT_TRUE(canvases().empty());
    EXPECT_EQ(field(gui::txtbox1w1), "12");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(choosing, failedRebuildLeavesThePreviewAndItsLines)
{
    setfield(gui::txtbox1, picture("p.png", 300, 100));
    setfield(gui::txtbox1w1, "100");
    click(".btnreload1");
    update();
    const std::string c = canvas();
    ASSERT_FALSE(c.empty());
    const std::string shown = items();
    ASSERT_EQ(shown, lines("265", "532", "266"));

    writebytes(dir / "notes.png", "not a picture\n");
    const std::string wide = picture("wide.png", 766, 10);
    // Four ways to fail: no such file, a file that is no picture, a picture too wide, and an empty
    // path. Only the third brings up a box, which is why a single answer is queued and one box is
    // counted at the end.
    const std::string paths[] = {(dir / "missing.png").string(), (dir / "notes.png").string(), wide, ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        setfield(gui::txtbox1, path);
        if (path == wide) answerbox("ok");
        click(".btnreload1");
        update();
        EXPECT_EQ(canvases(), std::vector<std::string>{c});
        EXPECT_EQ(items(), shown);
        EXPECT_EQ(field(gui::txtbox1), path);  // not put back
    }
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(choosing, cancelledDialogChangesNothing)
{
    const std::string p = picture("p.png", 300, 100);
    setfield(gui::txtbox1, p);
    click(".btnreload1");
    update();
    const std::string c = canvas();
    lookintodialog();
    click(".btnfile1");
    update();
    EXPECT_EQ(pendinganswers(), 0);
    // The first dialog gets no directory and opens where Tk likes; it offers PNG files only.
    EXPECT_EQ(dialogseen(), eval("list [pwd] *.png"));
    // The field and the canvas name must both survive, so a cancelled dialog may neither clear the
    // path nor trigger a rebuild.
    EXPECT_EQ(field(gui::txtbox1), p);
    EXPECT_EQ(canvases(), std::vector<std::string>{c});
}

TEST_F(choosing, chosenPictureIsShownAndItsDirectoryOpensTheNextDialog)
{
    fs::create_directories(dir / "my pics");
    // Blanks and braces are special in Tcl lists, so this name would come back altered if the path
    // were ever treated as a list or a script.
    const std::string p = picture("my pics/a {b}.png", 300, 100);
    setfield(gui::txtbox1w1, "100");
    answerfiledialog(p);
    click(".btnfile1");
    update();
    EXPECT_EQ(field(gui::txtbox1), p);
    // The lines appear without a press of the reload button, so choosing a file builds the preview
    // by itself and uses the width already typed.
    EXPECT_EQ(items(), lines("265", "532", "266"));

    lookintodialog();
    click(".btnfile1");
    update();
    // The expected text is built by Tcl's own "list", which braces the directory because of its
    // blank just as the recorded value does.
    EXPECT_EQ(dialogseen(), gui::call(interp, {"list", (dir / "my pics").string(), "*.png"}));
    EXPECT_EQ(field(gui::txtbox1), p);
}

TEST_F(choosing, droppedPathIsUnwrappedShownAndItsDirectoryRemembered)
{
    fs::create_directories(dir / "drop here");
    const std::string p = picture("drop here/my pic.png", 300, 100);
    setfield(gui::txtbox1w1, "100");
    // tkdnd hands the files as a list; one path with a blank comes braced.
    gui::call(interp, {"drop1", gui::call(interp, {"list", p})});
    update();
    EXPECT_EQ(field(gui::txtbox1), p);
    EXPECT_EQ(items(), lines("265", "532", "266"));
    const std::string c = canvas();

    lookintodialog();
    click(".btnfile1");
    update();
    EXPECT_EQ(dialogseen(), gui::call(interp, {"list", (dir / "drop here").string(), "*.png"}));

    // Several files at once: the whole data goes into the field and nothing opens.
    const std::string q = picture("q.png", 40, 13);
    // This is again one argument, a list of two paths. Opening either would replace the canvas, so
    // its unchanged name shows that neither was opened.
    const std::string both = gui::call(interp, {"list", p, q});
    gui::call(interp, {"drop1", both});
    update();
    EXPECT_EQ(field(gui::txtbox1), both);
    EXPECT_EQ(canvases(), std::vector<std::string>{c});

    gui::call(interp, {"drop1", q});
    update();
    EXPECT_EQ(field(gui::txtbox1), q);
    // The field still holds 100 and the picture is 40 wide, so 800 * 2.5 - 1 = 1999 and 800 * (1 -
    // 2.5) - 1 = -1201. Both lines lie outside the canvas yet are still drawn as items.
    EXPECT_EQ(items(), lines("1999", "-1201", "260"));  // a front width wider than the picture
}

}  // namespace
