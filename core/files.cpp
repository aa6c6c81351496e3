// files.cpp: the file-system calls, POSIX and Windows side by side.
#include "files.hpp"

#include "tessmold.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <system_error>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessmold {

namespace {

[[noreturn]] void cannotwrite(const std::string& path, const std::string& why)
{
    throw error("cannot write " + path + ": " + why);
}

bool endsinseparator(const std::string& path)
{
#ifdef _WIN32
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
#else
    return !path.empty() && path.back() == '/';
#endif
}

// Eight hex digits that a later run will not guess.
std::string randomname()
{
    static const char hex[] = "0123456789abcdef";
    std::random_device random;
    std::uint32_t n = random();
    std::string s = ".tm-";
    for (int i = 0; i < 8; ++i) s += hex[n >> (4 * i) & 15];
    return s + ".tmp";
}

// Temporary names tried before giving up; two runs meeting on one name is already unlikely.
constexpr int tempnametries = 16;

#ifdef _WIN32

std::wstring widen(const std::string& s)
{
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) throw error("the name " + s + " is not valid UTF-8 text");
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::FILE* openforreading(const std::string& path) { return _wfopen(widen(path).c_str(), L"rb"); }

std::string plainwords(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program holds the file open";
    case ERROR_WRITE_PROTECT: return "the disk is read-only";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_INVALID_NAME: return "the name is not a valid file name";
    default: return std::system_category().message(static_cast<int>(code));
    }
}

struct handlecloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using handle = std::unique_ptr<void, handlecloser>;

handle openhandle(HANDLE h) { return handle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

// Where the handle's file really is (a link resolved), as \\?\C:\folder\name.
std::wstring finalpath(HANDLE h)
{
    std::wstring w(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, w.data(), static_cast<DWORD>(w.size()), FILE_NAME_NORMALIZED);
    if (n >= w.size()) {
        w.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, w.data(), static_cast<DWORD>(w.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= w.size()) return {};
    w.resize(n);
    return w;
}

// Writes all the parts from the file's current position; false with GetLastError() set on failure.
bool writeparts(HANDLE h, const std::vector<std::span<const std::uint8_t>>& parts)
{
    for (const auto& part : parts) {
        size_t done = 0;
        while (done < part.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(part.size() - done, 1u << 30)), wrote = 0;
            if (!WriteFile(h, part.data() + done, chunk, &wrote, nullptr)) return false;
            done += wrote;
        }
    }
    return FlushFileBuffers(h) != 0;
}

#else

std::FILE* openforreading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

std::string plainwords(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "access denied";
    case ENOENT: return "the folder does not exist";
    case ENOTDIR: return "a part of the path is a file, not a folder";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file would be larger than the size allowed for files";
    case EROFS: return "the disk is read-only";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "too many links in a row";
    case EIO: return "the disk reported an error";
    default: return std::strerror(err);
    }
}

// The name's folder as a prefix for names in it: up to its last separator, "" for none.
std::string folderprefix(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The folder of a name as the user writes it, from folderprefix.
std::string foldername(const std::string& prefix)
{
    if (prefix.empty()) return ".";
    return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

// A link in a sticky world-writable folder (as /tmp) that neither the caller nor the folder's
// owner made: the kernel would not follow it on opening either.
bool strangerslink(const std::string& link, const struct stat& linkst)
{
    std::string folder = folderprefix(link);
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return shared && linkst.st_uid != geteuid() && linkst.st_uid != st.st_uid;
}

// The file that writing `path` means: the end of its chain of links, each link's text read
// against the folder that holds the link. The end need not exist.
std::string resolvelinks(const std::string& path)
{
    std::string cur = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        if (hops == 40) cannotwrite(path, "its links lead round in a loop");
        if (strangerslink(cur, st)) cannotwrite(path, "it is a link that another user made in a shared folder");
        std::vector<char> text(static_cast<size_t>(st.st_size) + 256);
        ssize_t n = readlink(cur.c_str(), text.data(), text.size());
        if (n < 0) cannotwrite(path, plainwords(errno));
        if (static_cast<size_t>(n) == text.size()) cannotwrite(path, "its link changed while it was read");
        std::string to(text.data(), static_cast<size_t>(n));
        cur = to.starts_with('/') ? to : folderprefix(cur) + to;
    }
}

// Writes all the parts from the file's current position; false with errno set on failure.
bool writeparts(int fd, const std::vector<std::span<const std::uint8_t>>& parts)
{
    for (const auto& part : parts) {
        size_t done = 0;
        while (done < part.size()) {
            ssize_t n = write(fd, part.data() + done, part.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            done += static_cast<size_t>(n);
        }
    }
    return fsync(fd) == 0;
}

// While it lives, SIGXFSZ is ignored: a write past the file-size limit fails with EFBIG.
struct filesizesignalignored {
    struct sigaction before{};
    filesizesignalignored()
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &before);
    }
    ~filesizesignalignored() { sigaction(SIGXFSZ, &before, nullptr); }
    filesizesignalignored(const filesizesignalignored&) = delete;
    filesizesignalignored& operator=(const filesizesignalignored&) = delete;
};

struct fdcloser {
    int fd = -1;
    ~fdcloser()
    {
        if (fd >= 0) close(fd);
    }
};

#endif

}  // namespace

std::string readfile(const std::string& path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(openforreading(path), std::fclose);
    if (!f) throw error("cannot open the picture file " + path + ": " + std::strerror(errno));
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    if (std::ferror(f.get()))
        throw error("cannot read the picture file " + path + ": " + std::strerror(errno));
    return bytes;
}

#ifdef _WIN32

bool entryexists(const std::string& path)
{
    try {
        return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (const error&) {
        return false;
    }
}

void replacefile(const std::string& path, const std::vector<std::span<const std::uint8_t>>& parts)
{
    if (path.empty()) cannotwrite(path, "no file name given");
    if (endsinseparator(path)) cannotwrite(path, "the name ends in a separator, it names a folder");
    std::wstring target = widen(path);
    handle existing;
    DWORD attrs = GetFileAttributesW(target.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) cannotwrite(path, "it is a folder");
        // Windows refuses it to everyone; said here also where the check on opening is skipped.
        if (attrs & FILE_ATTRIBUTE_READONLY) cannotwrite(path, "access denied: the file is read-only");
        // Opened for writing, following links: a read-only or locked file is refused here.
        existing = openhandle(CreateFileW(target.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing) {
            DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) cannotwrite(path, "its link leads to no file");
            cannotwrite(path, plainwords(err));
        }
        if (GetFileType(existing.get()) != FILE_TYPE_DISK) cannotwrite(path, "it is a device, not a file");
        if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::wstring real = finalpath(existing.get());
            if (real.empty()) cannotwrite(path, "its link cannot be followed");
            target = real;
        }
    }
    size_t sep = target.find_last_of(L"/\\");
    std::wstring folder = sep == std::wstring::npos ? L"" : target.substr(0, sep + 1);

    std::wstring temp;
    handle out;
    DWORD err = ERROR_FILE_EXISTS;
    for (int i = 0; i < tempnametries && !out && err == ERROR_FILE_EXISTS; ++i) {
        temp = folder + widen(randomname());
        // CREATE_NEW with the reparse point itself opened: an existing name, a link included,
        // is never written through.
        out = openhandle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!out) err = GetLastError();
        if (err == ERROR_ALREADY_EXISTS) err = ERROR_FILE_EXISTS;
    }
    if (!out) {
        if (err == ERROR_ACCESS_DENIED && existing) {  // a folder closed to new files
            LARGE_INTEGER start{};
            if (!SetFilePointerEx(existing.get(), start, nullptr, FILE_BEGIN) || !SetEndOfFile(existing.get()) ||
                !writeparts(existing.get(), parts))
                cannotwrite(path, plainwords(GetLastError()));
            return;
        }
        if (err == ERROR_FILE_EXISTS) cannotwrite(path, "no free name for a temporary file beside it");
        if (err == ERROR_ACCESS_DENIED) cannotwrite(path, "access denied: no new file may be made in its folder");
        cannotwrite(path, plainwords(err));
    }
    existing.reset();  // so that nothing of ours holds the file being replaced
    if (!writeparts(out.get(), parts)) {
        err = GetLastError();
        out.reset();
        DeleteFileW(temp.c_str());
        cannotwrite(path, plainwords(err));
    }
    out.reset();
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        err = GetLastError();
        DeleteFileW(temp.c_str());
        cannotwrite(path, plainwords(err));
    }
}

#else

bool entryexists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void replacefile(const std::string& path, const std::vector<std::span<const std::uint8_t>>& parts)
{
    if (path.empty()) cannotwrite(path, "no file name given");
    if (endsinseparator(path)) cannotwrite(path, "the name ends in a separator, it names a folder");
    const std::string target = resolvelinks(path);
    // Said after every reason once a link led elsewhere, so that the user sees which file.
    const std::string via = target == path ? "" : " (its link leads to " + target + ")";
    if (endsinseparator(target)) cannotwrite(path, "its link leads to " + target + ", a folder");

    // What is there decides how it may be written. Nothing but a regular file is opened: opening
    // a named pipe would wait for a reader, opening a device may act on it.
    fdcloser existing;
    struct stat st;
    bool exists = lstat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) cannotwrite(path, plainwords(errno) + via);
    if (exists) {
        if (S_ISDIR(st.st_mode)) cannotwrite(path, "it is a folder" + via);
        if (S_ISFIFO(st.st_mode)) cannotwrite(path, "it is a named pipe, not a file" + via);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) cannotwrite(path, "it is a device, not a file" + via);
        if (S_ISSOCK(st.st_mode)) cannotwrite(path, "it is a socket, not a file" + via);
        if (!S_ISREG(st.st_mode)) cannotwrite(path, "it is not a file" + via);
        // May the caller write it? Only opening tells for certain (mode, owner, ACLs, root).
        existing.fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (existing.fd < 0) cannotwrite(path, plainwords(errno) + via);
        if (fstat(existing.fd, &st) != 0 || !S_ISREG(st.st_mode)) cannotwrite(path, "it is not a file" + via);
    }

    filesizesignalignored sigxfsz;
    const std::string folder = folderprefix(target);
    std::string temp;
    fdcloser out;
    int err = EEXIST;
    for (int i = 0; i < tempnametries && out.fd < 0 && err == EEXIST; ++i) {
        temp = folder + randomname();
        // 0666 less the umask, as a file made by fopen; never through an existing name or link.
        out.fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out.fd < 0) err = errno;
    }
    if (out.fd < 0) {
        if ((err == EACCES || err == EPERM) && existing.fd >= 0) {  // a folder closed to new files
            if (ftruncate(existing.fd, 0) != 0 || !writeparts(existing.fd, parts))
                cannotwrite(path, plainwords(errno) + via);
            if (close(std::exchange(existing.fd, -1)) != 0) cannotwrite(path, plainwords(errno) + via);
            return;
        }
        if (err == EEXIST) cannotwrite(path, "no free name for a temporary file beside it" + via);
        if (err == EACCES || err == EPERM) cannotwrite(path, "access denied: no new file may be made in its folder" + via);
        if (err == ENOENT) cannotwrite(path, "the folder " + foldername(folder) + " does not exist" + via);
        cannotwrite(path, plainwords(err) + via);
    }

    // The new file takes the old one's permissions and, where allowed, its owner (chown first:
    // it clears the set-id bits that chmod then puts back).
    bool written = writeparts(out.fd, parts);
    err = errno;
    if (written && exists) {
        if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(out.fd, st.st_uid, st.st_gid);
        if (fchmod(out.fd, st.st_mode & 07777) != 0) written = false, err = errno;
    }
    if (close(std::exchange(out.fd, -1)) != 0 && written) written = false, err = errno;
    if (written && rename(temp.c_str(), target.c_str()) != 0) written = false, err = errno;
    if (written) return;
    unlink(temp.c_str());
    cannotwrite(path, plainwords(err) + via);
}

#endif

}  // namespace tessmold
