// Real drags from a second Tk program onto the window, and a screenshot of the preview.
// Needs DISPLAY, wish8.6 with tkdnd, xdotool and ImageMagick's import.
#include "tessmoldgui.hpp"
#include "tkfixture.hpp"
#include "tkglue.hpp"

#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_ = std::chrono::steady_clock;

// A process of this test's own; ended and reaped when it goes out of scope.
struct child {
    pid_t pid = -1;
    int out = -1;  // its standard output, when read

    child() = default;
    child(const child&) = delete;
    child& operator=(const child&) = delete;
    ~child()
    {
        if (out >= 0) close(out);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void spawn(child& c, const std::vector<std::string>& args, bool readout)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipefd[2] = {-1, -1};
    if (readout) {
        ASSERT_EQ(pipe(pipefd), 0);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        posix_spawn_file_actions_addclose(&actions, pipefd[1]);
    }
    const int rc = posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (readout) {
        close(pipefd[1]);
        c.out = pipefd[0];
        fcntl(c.out, F_SETFL, O_NONBLOCK);
    }
    ASSERT_EQ(rc, 0) << "cannot start " << args[0];
}

class dropping : public tkwindow {
protected:
    // Lets the window handle its events until `done` holds; false after `seconds`.
    bool pumpuntil(const std::function<bool()>& done, double seconds)
    {
        const auto end = clock_::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
            if (done()) return true;
            if (clock_::now() > end) return false;
            usleep(5000);
        }
    }

    // Waits, handling the window's events meanwhile, for `c` to end; its exit status or -1.
    int finish(child& c, double seconds)
    {
        int status = 0;
        const bool ended = pumpuntil([&] { return waitpid(c.pid, &status, WNOHANG) == c.pid; }, seconds);
        if (!ended) return -1;
        c.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The screen rectangle (x y width height) of `widget`.
    std::array<int, 4> onscreen(const std::string& widget)
    {
        std::istringstream in(eval("list [winfo rootx " + widget + "] [winfo rooty " + widget + "] [winfo width " +
                                   widget + "] [winfo height " + widget + "]"));
        std::array<int, 4> r{};
        in >> r[0] >> r[1] >> r[2] >> r[3];
        return r;
    }

    // Drags `file` from a label of a second Tk program to the screen point (x, y) with the real
    // mouse: press on the label, move there in steps, release.
    void drag(const fs::path& file, int x, int y)
    {
        child source;
        spawn(source, {"wish8.6", TESTS_DIR "/dragsource.tcl", fileuri(file.string()), "1080", "20"}, true);
        std::string line;
        ASSERT_TRUE(pumpuntil(
            [&] {
                char buf[256];
                const ssize_t n = read(source.out, buf, sizeof buf);
                if (n > 0) line.append(buf, static_cast<size_t>(n));
                return line.find('\n') != std::string::npos;
            },
            15))
            << "the drag source did not come up";
        int sx = 0, sy = 0, sw = 0, sh = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d", &sx, &sy, &sw, &sh), 4) << line;
        const int x0 = sx + sw / 2, y0 = sy + sh / 2;

        std::vector<std::string> moves = {"xdotool", "mousemove", std::to_string(x0), std::to_string(y0),
                                          "sleep", "0.2", "mousedown", "1", "sleep", "0.2"};
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            moves.insert(moves.end(), {"mousemove", std::to_string(x0 + (x - x0) * i / steps),
                                       std::to_string(y0 + (y - y0) * i / steps), "sleep", "0.05"});
        }
        moves.insert(moves.end(), {"sleep", "0.3", "mouseup", "1", "sleep", "0.2"});
        child mouse;
        spawn(mouse, moves, false);
        ASSERT_EQ(finish(mouse, 30), 0) << "xdotool failed or hung";
    }

    // file:// with every byte but the unreserved ones and "/" %-encoded.
    static std::string fileuri(const std::string& path)
    {
        std::string uri = "file://";
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
                uri += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                uri += hex;
            }
        }
        return uri;
    }

    std::string canvas() { return eval("lindex [lsearch -all -inline -glob [winfo children .] .preview*] end"); }

    // The colour of the preview's photo at (x, y), as Tk gives it.
    std::string shows(int x, int y)
    {
        const std::string c = canvas();
        if (c.empty()) return "no preview";
        return eval("[" + c + " itemcget [lindex [" + c + " find all] 0] -image] get " + std::to_string(x) + " " +
                    std::to_string(y));
    }

    // Two pictures told apart by colour; "my pics/a house.png" holds a blank in both parts.
    fs::path pictureof(const std::string& name, unsigned char red)
    {
        fs::create_directories(dir / "my pics");
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 48 * 16; ++i) rgba.insert(rgba.end(), {red, 60, 30, 255});
        const fs::path path = dir / "my pics" / name;
        writepng(path, 48, 16, rgba);
        return path;
    }

    bool fieldis(const fs::path& p) { return gui::gettext(interp, gui::txtbox1) == p.string(); }
};

TEST_F(dropping, ontoThePathFieldGivesThePlainPathAndItsPreview)
{
    const fs::path p = pictureof("a house.png", 200);
    gui::settext(interp, gui::txtbox1w1, "16");
    const std::array<int, 4> f = onscreen(gui::txtbox1);
    drag(p, f[0] + f[2] / 2, f[1] + f[3] / 2);
    ASSERT_TRUE(pumpuntil([&] { return fieldis(p); }, 10)) << gui::gettext(interp, gui::txtbox1);
    update();
    EXPECT_EQ(shows(400, 100), "200 60 30");
    EXPECT_EQ(eval(canvas() + " type [lindex [" + canvas() + " find all] end]"), "line");
}

TEST_F(dropping, ontoTheEmptyPreviewFrame)
{
    const fs::path p = pictureof("a house.png", 200);
    ASSERT_EQ(canvas(), "");
    const std::array<int, 4> f = onscreen(gui::labelframe1);
    drag(p, f[0] + f[2] / 2, f[1] + f[3] / 2);
    ASSERT_TRUE(pumpuntil([&] { return fieldis(p); }, 10)) << gui::gettext(interp, gui::txtbox1);
    update();
    EXPECT_EQ(shows(400, 100), "200 60 30");
}

TEST_F(dropping, ontoThePreviewCanvasAndThenOntoTheCanvasThatReplacedIt)
{
    const fs::path first = pictureof("first one.png", 10);
    gui::settext(interp, gui::txtbox1, first.string());
    click(".btnreload1");
    update();
    const std::string before = canvas();
    ASSERT_NE(before, "");
    ASSERT_EQ(shows(400, 100), "10 60 30");

    const fs::path second = pictureof("second one.png", 250);
    std::array<int, 4> c = onscreen(before);
    drag(second, c[0] + c[2] / 2, c[1] + c[3] / 2);
    ASSERT_TRUE(pumpuntil([&] { return fieldis(second); }, 10)) << gui::gettext(interp, gui::txtbox1);
    update();
    const std::string after = canvas();
    EXPECT_NE(after, before);
    EXPECT_EQ(shows(400, 100), "250 60 30");

    c = onscreen(after);
    drag(first, c[0] + c[2] / 2, c[1] + c[3] / 2);
    ASSERT_TRUE(pumpuntil([&] { return fieldis(first); }, 10)) << gui::gettext(interp, gui::txtbox1);
    update();
    EXPECT_EQ(shows(400, 100), "10 60 30");
}

// The colour at one screen pixel of `shot`.
std::string pixel(Magick::Image& shot, int x, int y)
{
    unsigned char rgb[3];
    shot.write(x, y, 1, 1, "RGB", Magick::CharPixel, rgb);
    return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
}

TEST_F(dropping, screenshotShowsThePictureOnPinkWithItsGuideLines)
{
    // 300 x 100: red, then transparent, then yellow, a hundred columns each.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            if (x < 100) rgba.insert(rgba.end(), {255, 0, 0, 255});
            else if (x < 200) rgba.insert(rgba.end(), {0, 0, 0, 0});
            else rgba.insert(rgba.end(), {255, 255, 0, 255});
        }
    writepng(dir / "bands.png", 300, 100, rgba);
    gui::settext(interp, gui::txtbox1, (dir / "bands.png").string());
    gui::settext(interp, gui::txtbox1w1, "100");  // blue line at x 265, green at 532
    click(".btnreload1");
    eval("raise .; update; after 200; update");

    const fs::path shotfile = dir / "shot.png";
    child grab;
    spawn(grab, {"import", "-window", "root", shotfile.string()}, false);
    ASSERT_EQ(finish(grab, 30), 0);
    Magick::Image shot(shotfile.string());

    // Canvas coordinate 0 lies inside the canvas's highlight border.
    const std::string c = canvas();
    const std::array<int, 4> r = onscreen(c);
    const int ox = r[0] - static_cast<int>(std::stod(eval(c + " canvasx 0")));
    const int oy = r[1] - static_cast<int>(std::stod(eval(c + " canvasy 0")));
    EXPECT_EQ(pixel(shot, ox + 100, oy + 130), "255 0 0");
    EXPECT_EQ(pixel(shot, ox + 400, oy + 130), "255 192 203");  // pink through the transparent band
    EXPECT_EQ(pixel(shot, ox + 700, oy + 130), "255 255 0");
    EXPECT_EQ(pixel(shot, ox + 799, oy + 265), "255 255 0");  // the last preview pixel
    EXPECT_NE(pixel(shot, ox + 801, oy + 130), "255 255 0");   // past the canvas: the frame

    // A line 2 wide at x covers the columns x - 1 and x.
    for (int y : {1, 130, 264}) {
        EXPECT_EQ(pixel(shot, ox + 262, oy + y), "255 0 0");
        EXPECT_EQ(pixel(shot, ox + 264, oy + y), "0 0 255");
        EXPECT_EQ(pixel(shot, ox + 265, oy + y), "0 0 255");
        EXPECT_EQ(pixel(shot, ox + 267, oy + y), "255 192 203");
        EXPECT_EQ(pixel(shot, ox + 529, oy + y), "255 192 203");
        EXPECT_EQ(pixel(shot, ox + 531, oy + y), "0 128 0");
        EXPECT_EQ(pixel(shot, ox + 532, oy + y), "0 128 0");
        EXPECT_EQ(pixel(shot, ox + 534, oy + y), "255 255 0");
    }
}

}  // namespace
