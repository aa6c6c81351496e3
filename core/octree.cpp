// octree.cpp: the colour reduction.
//
// 1. Each colour is a point p = (r a, g a, b a, 255 a): its colour multiplied by alpha, in
//    units of 1/255, so that the fully transparent colours are one point and faint ones lie
//    close together, as they look. The point's Morton code (the bits of its four channels
//    interleaved, most significant first) is its path down the octree, each level split into
//    its four one-channel halvings; so the tree of the sorted codes is binary, every internal
//    node sitting between two neighbouring codes at the depth where they part. Solid and
//    non-solid colours are sorted apart and meet only at the root, which never merges.
// 2. A hash counts the distinct colours up to mostexact. With at most 255 the pixels stay as
//    they are; with at most mostexact their codes are sorted, whole. With more, the codes of
//    all pixels are sorted by their top 32 bits (8 bits a channel), which is cheaper than a
//    hash of them all; the leaves then lie no deeper, and so many colours fill enough cells
//    there unless nearly all are faint.
// 3. The leaves are the octree's cells at the deepest level that has at most mostleaves of
//    them; the colours within a cell merge at once.
// 4. A node whose two children are groups can merge them; the cheapest merge goes first, its
//    cost the growth of the squared error, wl wr / (wl + wr) |mean l - mean r|^2, until 255
//    groups are left. A group's colour is its mean alpha and its alpha-weighted mean colour.
#include "octree.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace tessmold {

namespace {

// Leaves at most before the merging starts: enough that the cheap merges among them still
// choose well, few enough that the heap stays in the cache.
constexpr size_t mostleaves = 4096;
// Distinct colours at most that are sorted whole.
constexpr size_t mostexact = 16384;

std::uint32_t pixelkey(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool solid(std::uint32_t c) { return static_cast<int>(c >> 24) > solidlimit; }

// The distinct colours of the pixels (r | g << 8 | b << 16 | a << 24), in order of first
// appearance; empty when there are more than `most`.
std::vector<std::uint32_t> distinctcolours(const std::vector<std::uint8_t>& rgba, size_t most)
{
    const int bits = std::bit_width(2 * most);  // buckets: never more than half full
    const size_t mask = (size_t{1} << bits) - 1;
    std::vector<std::uint32_t> keys(mask + 1);
    std::vector<bool> used(mask + 1);
    std::vector<std::uint32_t> colours;
    std::uint32_t last = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::uint32_t key = pixelkey(&rgba[i]);
        if (i > 0 && key == last) continue;  // runs are common
        last = key;
        std::uint32_t h = key;
        h ^= h >> 16, h *= 0x85EBCA6Bu, h ^= h >> 13, h *= 0xC2B2AE35u, h ^= h >> 16;
        size_t b = h >> (32 - bits);
        while (used[b] && keys[b] != key) b = (b + 1) & mask;
        if (used[b]) continue;
        if (colours.size() == most) return {};
        used[b] = true, keys[b] = key;
        colours.push_back(key);
    }
    return colours;
}

// A colour as its point: r a, g a, b a, 255 a, each at most 65025.
std::array<std::int64_t, 4> pointof(std::uint32_t c)
{
    std::int64_t a = c >> 24;
    return {(c & 0xFF) * a, (c >> 8 & 0xFF) * a, (c >> 16 & 0xFF) * a, 255 * a};
}

// spread[v]: bit k of v moved to bit 4 k.
constexpr std::array<std::uint32_t, 256> spread = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k) t[v] |= (v >> k & 1) << 4 * k;
    return t;
}();

// The Morton code of the top 8 bits of each channel of a point.
std::uint32_t mortonhigh(const std::array<std::int64_t, 4>& p)
{
    return spread[p[0] >> 8] << 3 | spread[p[1] >> 8] << 2 | spread[p[2] >> 8] << 1 | spread[p[3] >> 8];
}

// The Morton code of a colour's point: one code for each colour, except that all fully
// transparent colours share the code 0.
std::uint64_t codeof(std::uint32_t c)
{
    auto p = pointof(c);
    std::uint32_t low = spread[p[0] & 0xFF] << 3 | spread[p[1] & 0xFF] << 2 | spread[p[2] & 0xFF] << 1 | spread[p[3] & 0xFF];
    return static_cast<std::uint64_t>(mortonhigh(p)) << 32 | low;
}

// Distinct codes sorted, the non-solid ones first.
struct sortedcodes {
    std::vector<std::uint64_t> codes;  // [0, solidfrom) non-solid, [solidfrom, end) solid
    size_t solidfrom = 0;              // the first solid one
    int bits = 64;                     // leading bits of each code that count, the rest 0
};

// The codes of a few distinct colours, whole. Only the fully transparent share a code.
sortedcodes sortcolours(const std::vector<std::uint32_t>& colours)
{
    sortedcodes s;
    std::vector<std::uint64_t> faint, solids;
    for (std::uint32_t c : colours) (solid(c) ? solids : faint).push_back(codeof(c));
    std::sort(faint.begin(), faint.end());
    faint.erase(std::unique(faint.begin(), faint.end()), faint.end());
    std::sort(solids.begin(), solids.end());
    s.codes = std::move(faint);
    s.solidfrom = s.codes.size();
    s.codes.insert(s.codes.end(), solids.begin(), solids.end());
    return s;
}

// Sorts a[0, n), with b[0, n) as scratch (a radix sort, a byte a pass).
void radixsort(std::uint32_t* a, std::uint32_t* b, size_t n)
{
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    for (size_t i = 0; i < n; ++i)
        for (int p = 0; p < 4; ++p) ++counts[p][a[i] >> 8 * p & 0xFF];
    std::uint32_t *from = a, *to = b;
    for (int p = 0; p < 4; ++p) {
        auto& count = counts[p];
        if (n == 0 || std::find(count.begin(), count.end(), n) != count.end()) continue;  // one digit for all
        std::uint32_t at = 0;
        for (std::uint32_t& c : count) at += std::exchange(c, at);
        for (size_t i = 0; i < n; ++i) to[count[from[i] >> 8 * p & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != a) std::copy(from, from + n, a);
}

// The distinct top 32 bits of the codes of all pixels.
sortedcodes sortpixels(const std::vector<std::uint8_t>& rgba)
{
    const size_t n = rgba.size() / 4;
    std::vector<std::uint32_t> high(n);
    // Non-solid codes fill from the front, solid ones from the back; a code like the one
    // before it in its class is left out, which in smooth pictures is most of them.
    size_t faint = 0, solids = n;
    std::uint32_t last = 0, lastcode = 0;
    for (size_t i = 0; i < n; ++i) {
        std::uint32_t c = pixelkey(&rgba[4 * i]);
        if (i > 0 && c == last) continue;
        last = c, lastcode = mortonhigh(pointof(c));
        if (!solid(c) && (faint == 0 || high[faint - 1] != lastcode)) high[faint++] = lastcode;
        if (solid(c) && (solids == n || high[solids] != lastcode)) high[--solids] = lastcode;
    }
    std::vector<std::uint32_t> scratch(std::max(faint, n - solids));
    radixsort(high.data(), scratch.data(), faint);
    radixsort(high.data() + solids, scratch.data(), n - solids);
    sortedcodes s;
    s.bits = 32;
    auto add = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (i == from || high[i] != high[i - 1]) s.codes.push_back(static_cast<std::uint64_t>(high[i]) << 32);
    };
    add(0, faint);
    s.solidfrom = s.codes.size();
    add(solids, n);
    return s;
}

// The depth at which sorted codes i - 1 and i part: their common prefix, 64 when equal, -1
// across the classes, -2 before the first.
int parting(const sortedcodes& s, size_t i)
{
    if (i == 0) return -2;
    if (i == s.solidfrom) return -1;
    return std::countl_zero(s.codes[i - 1] ^ s.codes[i]);
}

std::uint64_t prefixof(std::uint64_t code, int depth) { return depth == 0 ? 0 : code >> (64 - depth); }

// The leaf of every cell (class and code prefix of `depth` bits), by a hash.
struct celltable {
    int bits = 0;                       // 1 << bits buckets
    std::vector<std::uint64_t> prefix;  // per bucket: the prefix
    std::vector<std::int32_t> leaf;     // per bucket: 2 * leaf + solid, -1 for empty
};

size_t cellbucket(const celltable& t, std::uint64_t prefix, bool solid)
{
    std::uint64_t h = prefix * 2 + solid;
    h ^= h >> 33, h *= 0xFF51AFD7ED558CCDu, h ^= h >> 33;
    const size_t mask = (size_t{1} << t.bits) - 1;
    size_t b = static_cast<size_t>(h >> (64 - t.bits));
    while (t.leaf[b] >= 0 && (t.prefix[b] != prefix || (t.leaf[b] & 1) != solid)) b = (b + 1) & mask;
    return b;
}

// The code prefix of a colour, which with its class names its cell.
std::uint64_t prefixofcolour(std::uint32_t c, int depth)
{
    std::uint64_t code = depth <= 32 ? std::uint64_t{mortonhigh(pointof(c))} << 32 : codeof(c);
    return prefixof(code, depth);
}

// One node of the tree: a leaf is one cell, an internal node the group of the leaves below
// it. Sums are kept exactly, over the pixels.
struct node {
    std::uint64_t pixels = 0;            // pixels in the group
    std::array<std::int64_t, 4> sum{};   // sum over them of their point
    std::int32_t parent = -1;            // -1 for the root
    std::int32_t left = -1, right = -1;  // children; -1 for a leaf
    bool group = false;                  // its leaves have been made one group
};

// The cost of merging two groups: the growth of the sum of squared distances to the mean.
double mergecost(const node& l, const node& r)
{
    double wl = static_cast<double>(l.pixels), wr = static_cast<double>(r.pixels), d2 = 0;
    for (int c = 0; c < 4; ++c) {
        double d = l.sum[c] / wl - r.sum[c] / wr;
        d2 += d * d;
    }
    return wl * wr / (wl + wr) * d2;
}

// The colour that stands for a group: its mean alpha, rounded, and the colour whose product
// with that alpha is nearest the mean point. The mean alpha of solid colours is at least 32 and
// stays so when rounded, that of non-solid ones at most 31: a group keeps its class.
std::uint32_t groupcolour(const node& n)
{
    const std::uint64_t w = n.pixels;
    const std::uint64_t alphasum = static_cast<std::uint64_t>(n.sum[3]) / 255;
    const std::uint64_t a = (2 * alphasum + w) / (2 * w);
    if (a == 0) return 0;
    std::uint32_t c = static_cast<std::uint32_t>(a) << 24;
    for (int k = 0; k < 3; ++k) {
        std::uint64_t v = (2 * static_cast<std::uint64_t>(n.sum[k]) + w * a) / (2 * w * a);
        c |= static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 255)) << 8 * k;
    }
    return c;
}

struct candidate {
    double cost;        // of merging the node's two children
    std::int32_t node;  // the node; the lower one goes first at equal cost
    bool operator>(const candidate& o) const { return cost != o.cost ? cost > o.cost : node > o.node; }
};

// Merges the cheapest pairs of groups of the tree (leaves first, all of them groups) until at
// most mostcolours are left; returns the colour of every leaf.
std::vector<std::uint32_t> mergeleaves(std::vector<node>& tree, std::int32_t leaves, std::int32_t root)
{
    std::priority_queue<candidate, std::vector<candidate>, std::greater<>> merges;
    auto offer = [&](std::int32_t n) {
        const node &l = tree[tree[n].left], &r = tree[tree[n].right];
        if (l.group && r.group) merges.push({mergecost(l, r), n});
    };
    for (std::int32_t n = leaves; n < static_cast<std::int32_t>(tree.size()); ++n) offer(n);
    std::int32_t groups = leaves;
    while (groups > mostcolours && !merges.empty()) {
        std::int32_t n = merges.top().node;
        merges.pop();
        node &t = tree[n], &l = tree[t.left], &r = tree[t.right];
        t.pixels = l.pixels + r.pixels;
        for (int c = 0; c < 4; ++c) t.sum[c] = l.sum[c] + r.sum[c];
        t.group = true;
        --groups;
        if (t.parent >= 0) offer(t.parent);
    }

    // Every leaf takes the colour of the topmost group above it.
    std::vector<std::uint32_t> leafcolour(leaves);
    std::vector<std::pair<std::int32_t, std::uint32_t>> walk{{root, 0}};
    while (!walk.empty()) {
        auto [n, c] = walk.back();
        walk.pop_back();
        if (tree[n].group && (tree[n].parent < 0 || !tree[tree[n].parent].group)) c = groupcolour(tree[n]);
        if (n < leaves)
            leafcolour[n] = c;
        else
            walk.push_back({tree[n].left, c}), walk.push_back({tree[n].right, c});
    }
    return leafcolour;
}

}  // namespace

void reducecolours(std::vector<std::uint8_t>& rgba)
{
    if (rgba.size() < 4) return;  // no pixel
    const std::vector<std::uint32_t> few = distinctcolours(rgba, mostexact);
    if (!few.empty() && few.size() <= static_cast<size_t>(mostcolours)) return;
    const sortedcodes s = few.empty() ? sortpixels(rgba) : sortcolours(few);
    const size_t n = s.codes.size(), pixels = rgba.size() / 4;

    // The deepest level with at most mostleaves cells.
    std::array<size_t, 66> partingat{};  // partingat[d + 1]: neighbours that part at depth d
    for (size_t i = 1; i < n; ++i) ++partingat[parting(s, i) + 1];
    int depth = 64;
    size_t cells = n - partingat[65];
    while (depth > 0 && (cells > mostleaves || depth > s.bits)) --depth, cells -= partingat[depth + 1];

    // Leaves: the cells in code order, each in the cell table; gap[i] is the depth of the
    // parent of leaves i and i + 1.
    celltable cell;
    cell.bits = std::bit_width(2 * cells);
    cell.prefix.assign(size_t{1} << cell.bits, 0);
    cell.leaf.assign(size_t{1} << cell.bits, -1);
    std::vector<node> tree;
    tree.reserve(2 * cells);
    std::vector<int> gap;
    for (size_t i = 0; i < n; ++i) {
        int d = parting(s, i);
        if (d >= depth) continue;
        if (i > 0) gap.push_back(d);
        tree.push_back({});
        tree.back().group = true;
        const bool issolid = i >= s.solidfrom;
        const std::uint64_t pre = prefixof(s.codes[i], depth);
        size_t b = cellbucket(cell, pre, issolid);
        cell.prefix[b] = pre, cell.leaf[b] = static_cast<std::int32_t>(2 * (tree.size() - 1) + issolid);
    }
    const std::int32_t leaves = static_cast<std::int32_t>(tree.size());

    // Each pixel's leaf, and the leaves' sums.
    std::vector<std::uint16_t> leafof(pixels);
    std::uint32_t last = 0, lastcolour = 0;  // the latest pixel; the one whose cell was looked up
    std::uint64_t lastprefix = 0;
    std::int32_t lastleaf = 0;
    // The latest pixels of one leaf are summed here and added to it at the next leaf.
    std::uint64_t runpixels = 0;
    std::int64_t run0 = 0, run1 = 0, run2 = 0, run3 = 0;
    auto endrun = [&] {
        node& t = tree[lastleaf];
        t.pixels += runpixels, t.sum[0] += run0, t.sum[1] += run1, t.sum[2] += run2, t.sum[3] += run3;
        runpixels = 0, run0 = run1 = run2 = run3 = 0;
    };
    for (size_t i = 0; i < pixels; ++i) {
        std::uint32_t c = pixelkey(&rgba[4 * i]);
        if (i == 0 || c != last) {
            last = c;
            const std::uint64_t pre = prefixofcolour(c, depth);
            if (i == 0 || pre != lastprefix || solid(c) != solid(lastcolour)) {  // neighbours often share a cell
                lastprefix = pre, lastcolour = c;
                std::int32_t leaf = cell.leaf[cellbucket(cell, pre, solid(c))] >> 1;
                if (leaf != lastleaf) endrun(), lastleaf = leaf;
            }
        }
        leafof[i] = static_cast<std::uint16_t>(lastleaf);
        const std::int64_t a = c >> 24;
        ++runpixels, run0 += (c & 0xFF) * a, run1 += (c >> 8 & 0xFF) * a, run2 += (c >> 16 & 0xFF) * a, run3 += 255 * a;
    }
    endrun();

    // Internal node leaves + i sits between leaves i and i + 1; of two neighbouring internal
    // nodes the shallower is the ancestor (a tree of minima, built with a stack).
    std::vector<std::int32_t> stack;
    for (std::int32_t i = 0; i + 1 < leaves; ++i) {
        std::int32_t k = static_cast<std::int32_t>(tree.size());
        tree.push_back({});
        tree[k].left = i, tree[k].right = i + 1;
        std::int32_t below = -1;
        while (!stack.empty() && gap[stack.back() - leaves] > gap[i]) below = stack.back(), stack.pop_back();
        if (below >= 0) tree[k].left = below;
        if (!stack.empty()) tree[stack.back()].right = k;
        stack.push_back(k);
    }
    for (std::int32_t k = leaves; k < static_cast<std::int32_t>(tree.size()); ++k)
        tree[tree[k].left].parent = tree[tree[k].right].parent = k;
    const std::vector<std::uint32_t> leafcolour = mergeleaves(tree, leaves, stack.empty() ? 0 : stack.front());

    for (size_t i = 0; i < pixels; ++i) {
        const std::uint32_t c = leafcolour[leafof[i]];
        const std::uint8_t px[4] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                    static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
        std::memcpy(&rgba[4 * i], px, 4);
    }
}

}  // namespace tessmold
