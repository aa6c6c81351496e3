// pathtext.cpp: whole numbers typed into fields, and the parts of a picture path.
#include "pathtext.hpp"

#include <limits>

namespace gui {

static bool isblankchar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

static bool issep(char c) { return c == '/' || c == '\\'; }

std::optional<long long> wholenumber(std::string_view text)
{
    while (!text.empty() && isblankchar(text.front())) text.remove_prefix(1);
    while (!text.empty() && isblankchar(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Summed towards the sign so that the smallest long long is reachable; held at the ends.
    constexpr long long hi = std::numeric_limits<long long>::max();
    constexpr long long lo = std::numeric_limits<long long>::min();
    long long value = 0;
    for (char c : text) {
        if (!isdigitchar(c)) return std::nullopt;
        const int digit = c - '0';
        if (negative)
            value = value < (lo + digit) / 10 ? lo : value * 10 - digit;
        else
            value = value > (hi - digit) / 10 ? hi : value * 10 + digit;
    }
    return value;
}

// Length of a leading "C:" or "//server/share" (either separator); 0 when there is none.
static size_t prefixlength(std::string_view path)
{
    if (path.size() >= 3 && issep(path[0]) && issep(path[1]) && !issep(path[2])) {
        size_t server = 2;
        while (server < path.size() && !issep(path[server])) ++server;
        if (server == path.size()) return 0;  // no share name
        size_t share = server + 1;
        if (share == path.size() || issep(path[share])) return 0;  // empty share name
        while (share < path.size() && !issep(path[share])) ++share;
        return share;
    }
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

// Where the file name starts: after the last separator that follows the prefix.
static size_t filenamestart(std::string_view path)
{
    const size_t prefix = prefixlength(path);
    size_t i = path.size();
    while (i > prefix && !issep(path[i - 1])) --i;
    return i;
}

std::string dirpart(std::string_view path)
{
    const size_t prefix = prefixlength(path);
    const size_t name = filenamestart(path);
    size_t end = name;
    while (end > prefix && issep(path[end - 1])) --end;
    if (end == prefix) end = name;  // nothing but separators: the root stays
    return std::string(path.substr(0, end));
}

std::string basename(std::string_view path)
{
    std::string_view name = path.substr(filenamestart(path));
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(name);
    if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string joinpath(std::string_view dirname, std::string_view name)
{
    const bool drivealone = dirname.size() == 2 && dirname[1] == ':';
    std::string out(dirname);
    if (!dirname.empty() && !drivealone && !issep(dirname.back())) out += '/';
    out += name;
    return out;
}

}  // namespace gui
