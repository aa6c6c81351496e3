// Where the VOX file goes: each output situation against the disk it must leave and the error
// it must give. The writer runs in a child process, so that it may drop to another user, run
// under a file-size limit with SIGXFSZ at its default (fatal) action, and be stopped if it hangs.
#include "core_fixtures.hpp"
#include "files.hpp"

#include <cstring>
#include <functional>
#include <map>

#include <csignal>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace coretest;
using namespace tessmold;

namespace {

// What the folder holds afterwards: name (relative, sub-folders walked) to "mode content" for a
// file ("VOX" standing for the bytes written), "link to T", "folder", "named pipe", "socket".
using diskstate = std::map<std::string, std::string>;

struct writecase {
    std::string name;                             // test name
    std::function<void(const fs::path&)> setup;   // fills the output folder, as root when root
    std::string voxpath;                          // relative to the output folder
    std::string error;                            // "" when it must succeed, else part of the message
    diskstate after;                              // the output folder afterwards, all of it
    bool asnobody = false;                        // write as another user than the files' owner
    bool needsroot = false;                       // the setup hands files to another user
    bool sizelimit = false;                       // write under a file-size limit of 1000 bytes
};

// Test names show the case's name, not its bytes.
void PrintTo(const writecase& c, std::ostream* os) { *os << c.name; }

std::pair<uid_t, gid_t> nobody()
{
    const passwd* pw = getpwnam("nobody");
    return pw ? std::pair{pw->pw_uid, pw->pw_gid} : std::pair<uid_t, gid_t>{65534, 65534};
}

void givetonobody(const fs::path& p)
{
    ASSERT_EQ(lchown(p.c_str(), nobody().first, nobody().second), 0) << p;
}

void file(const fs::path& p, const std::string& content, fs::perms mode = fs::perms(0644))
{
    writebytes(p.string(), content);
    fs::permissions(p, mode);
}

void makesocket(const fs::path& p)
{
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, p.c_str());
    EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    close(s);
}

diskstate describe(const fs::path& folder, const std::string& vox)
{
    diskstate d;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::string name = e.path().lexically_relative(folder).string();
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0) {
            d[name] = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            d[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            d[name] = "folder";
        } else if (S_ISFIFO(st.st_mode)) {
            d[name] = "named pipe";
        } else if (S_ISSOCK(st.st_mode)) {
            d[name] = "socket";
        } else {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            std::string content = readbytes(e.path().string());
            d[name] = std::string(mode) + " " + (content == vox ? "VOX" : content);
        }
    }
    return d;
}

const std::string longname = std::string(246, 'n') + ".vox";  // 250 characters
const std::string former = "former";                           // a file's content before

// The file every case writes: one voxel, 1,100 bytes.
voxfilebytes testvox() { return voxbytes(withcolours({{1, 2, 3, 255}}), 1, 1, 1, {voxel{0, 0, 0, 1}}); }

std::vector<writecase> writecases()
{
    const bytelist vox = joined(testvox());
    const std::string first1000(vox.begin(), vox.begin() + 1000);
    std::vector<writecase> cases = {
        {"newFile", [](const fs::path&) {}, "a.vox", "", {{"a.vox", "0644 VOX"}}},
        {"existingFileKeepsItsMode", [](const fs::path& o) { file(o / "a.vox", former, fs::perms(0640)); },
         "a.vox", "", {{"a.vox", "0640 VOX"}}},
        {"chainOfLinksWritesItsEnd",
         [](const fs::path& o) {
             fs::create_directory(o / "sub");
             file(o / "real.vox", former);
             fs::create_symlink("sub/b.vox", o / "a.vox");
             fs::create_symlink("../real.vox", o / "sub/b.vox");
         },
         "a.vox", "",
         {{"a.vox", "link to sub/b.vox"}, {"sub", "folder"}, {"sub/b.vox", "link to ../real.vox"},
          {"real.vox", "0644 VOX"}}},
        {"danglingLinkMakesItsTarget", [](const fs::path& o) {
             fs::create_directory(o / "sub");
             fs::create_symlink("sub/new.vox", o / "a.vox");
         },
         "a.vox", "", {{"a.vox", "link to sub/new.vox"}, {"sub", "folder"}, {"sub/new.vox", "0644 VOX"}}},
        {"danglingLinkIntoNoFolder", [](const fs::path& o) { fs::create_symlink("nodir/new.vox", o / "a.vox"); },
         "a.vox", "does not exist", {{"a.vox", "link to nodir/new.vox"}}},
        {"readOnlyFile",
         [](const fs::path& o) {
             file(o / "a.vox", former, fs::perms(0444));
             givetonobody(o / "a.vox");
         },
         "a.vox", "access denied", {{"a.vox", "0444 former"}}, true},
        {"anotherUsersFile", [](const fs::path& o) { file(o / "a.vox", former); }, "a.vox", "access denied",
         {{"a.vox", "0644 former"}}, true},
        {"readOnlyFolderWritableFileWrittenInPlace",
         [](const fs::path& o) {
             file(o / "a.vox", former);
             givetonobody(o / "a.vox");
             fs::permissions(o, fs::perms(0555));
         },
         "a.vox", "", {{"a.vox", "0644 VOX"}}, true},
        // The one failure that does not keep the former content: in place, the file is emptied first.
        {"readOnlyFolderSizeLimitLeavesPartOfTheFile",
         [](const fs::path& o) {
             file(o / "a.vox", former);
             givetonobody(o / "a.vox");
             fs::permissions(o, fs::perms(0555));
         },
         "a.vox", "larger than the size allowed for files", {{"a.vox", "0644 " + first1000}}, true, false, true},
        {"readOnlyFolderNewFile", [](const fs::path& o) { fs::permissions(o, fs::perms(0555)); }, "a.vox",
         "access denied", {}, true},
        {"namedPipe", [](const fs::path& o) { ASSERT_EQ(mkfifo((o / "a.vox").c_str(), 0644), 0); }, "a.vox",
         "it is a named pipe, not a file", {{"a.vox", "named pipe"}}},
        {"device", [](const fs::path& o) { fs::create_symlink("/dev/null", o / "a.vox"); }, "a.vox",
         "it is a device, not a file", {{"a.vox", "link to /dev/null"}}},
        {"socket", [](const fs::path& o) { makesocket(o / "a.vox"); }, "a.vox", "it is a socket, not a file",
         {{"a.vox", "socket"}}},
        {"folder", [](const fs::path& o) { fs::create_directory(o / "a.vox"); }, "a.vox", "it is a folder",
         {{"a.vox", "folder"}}},
        {"nameEndingInSeparator", [](const fs::path& o) { fs::create_directory(o / "d1"); }, "d1/",
         "the name ends in a separator, it names a folder", {{"d1", "folder"}}},
        {"longName", [](const fs::path&) {}, longname, "", {{longname, "0644 VOX"}}},
        {"fileSizeLimit", [](const fs::path& o) { file(o / "a.vox", former); }, "a.vox",
         "larger than the size allowed for files", {{"a.vox", "0644 former"}}, false, false, true},
        {"strangersLinkInSharedFolder",
         [](const fs::path& o) {
             fs::permissions(o, fs::perms(01777));
             file(o / "real.vox", former);
             fs::create_symlink("real.vox", o / "a.vox");
             givetonobody(o / "a.vox");
         },
         "a.vox", "a link that another user made in a shared folder",
         {{"a.vox", "link to real.vox"}, {"real.vox", "0644 former"}}, false, true},
    };
    // Dangling links planted at names a temporary file might take; none may be written through.
    writecase decoys{"decoyLinksAtTemporaryNames", nullptr, "a.vox", "", {{"a.vox", "0644 VOX"}}};
    std::vector<std::string> names;
    for (int n = 0; n < 10; ++n) names.push_back(".a.vox.tmp" + std::to_string(n));
    names.push_back(".tm-00000000.tmp");
    for (const std::string& name : names) decoys.after[name] = "link to victim";
    decoys.setup = [names](const fs::path& o) {
        file(o / "a.vox", former);
        for (const std::string& name : names) fs::create_symlink("victim", o / name);
    };
    cases.push_back(decoys);
    return cases;
}

class writing : public scratch, public ::testing::WithParamInterface<writecase> {
protected:
    mode_t umaskbefore = 0;
    void SetUp() override
    {
        scratch::SetUp();
        umaskbefore = umask(022);
    }
    void TearDown() override
    {
        umask(umaskbefore);
        std::error_code ec;
        fs::permissions(dir / "out", fs::perms(0755), ec);
        scratch::TearDown();
    }
};

// writevox in a child process: "written", "error: " and the message, or how the child ended.
std::string runwriter(const std::string& voxpath, const voxfilebytes& vox, bool asnobody, bool sizelimit)
{
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        if (asnobody && (setgroups(0, nullptr) != 0 || setgid(nobody().second) != 0 || setuid(nobody().first) != 0)) {
            result = "cannot become nobody";
        } else {
            if (sizelimit) {
                std::signal(SIGXFSZ, SIG_DFL);  // the writer itself must keep it from killing
                rlimit lim{1000, 1000};
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            try {
                writevox(voxpath, vox);
                result = "written";
            } catch (const error& e) {
                result = std::string("error: ") + e.what();
            }
        }
        (void)!write(fds[1], result.data(), result.size());
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        if (poll(&p, 1, 10000) <= 0) {  // a writer waiting for a pipe's reader would wait forever
            kill(pid, SIGKILL);
            result = "hung";
            break;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        result.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && result != "hung") return "killed by signal " + std::to_string(WTERMSIG(status));
    return result;
}

TEST_P(writing, leavesTheDiskAsExpected)
{
    const writecase& c = GetParam();
    const bool root = geteuid() == 0;
    if ((c.asnobody || c.needsroot) && !root) GTEST_SKIP() << "needs root, to act as another user";
    const fs::path out = dir / "out";
    fs::create_directory(out);
    if (c.asnobody) givetonobody(out);
    c.setup(out);
    if (HasFatalFailure()) return;
    const voxfilebytes vox = testvox();
    const bytelist voxbytes = joined(vox);
    const std::string voxpath = (out / c.voxpath).string();

    const std::string result = runwriter(voxpath, vox, c.asnobody && root, c.sizelimit);

    if (c.error.empty()) {
        EXPECT_EQ(result, "written");
    } else {
        EXPECT_TRUE(result.starts_with("error: cannot write " + voxpath + ": ")) << result;
        EXPECT_NE(result.find(c.error), std::string::npos) << result;
    }
    EXPECT_EQ(describe(out, std::string(voxbytes.begin(), voxbytes.end())), c.after);
}

INSTANTIATE_TEST_SUITE_P(situations, writing, ::testing::ValuesIn(writecases()),
                         [](const ::testing::TestParamInfo<writecase>& info) { return info.param.name; });

// replacefile itself, with SIGXFSZ ignored: the disk fills up half-way (a file size limit
// here), the former file stays as it was and no temporary file is left.
TEST_F(scratch, replacingFailingPartWayKeepsTheFormerFile)
{
    const std::string former = "former content";
    writebytes(path("out.vox"), former);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        int rc = 3;
        try {
            replacefile(path("out.vox"), {bytelist(3000, 7), bytelist(100000, 8)});
            rc = 1;
        } catch (const error& e) {
            rc = std::string(e.what()).find("larger than the size allowed") != std::string::npos ? 0 : 2;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write succeeded, 2: other failure";
    EXPECT_EQ(readbytes(path("out.vox")), former);
    EXPECT_EQ(listing(), std::vector<std::string>{"out.vox"});
}

}  // namespace
