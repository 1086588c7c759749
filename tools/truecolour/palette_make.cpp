#include "tools/truecolour/palette_make.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/palette.h"

namespace truecolour {
namespace {

// One colour of 6-bit components and how many pixels have it.
struct Bin {
    std::array<uint8_t, 3> C;
    uint64_t Count;
};

// A run [First, Last) of the bins, as median cut splits them.
struct Box {
    size_t First, Last;
    uint64_t Weight;
    int Axis;        // the component with the widest range
    int Range;       // that range
};

Box MakeBox(const std::vector<Bin>& bins, size_t first, size_t last) {
    Box b{first, last, 0, 0, 0};
    std::array<int, 3> lo{63, 63, 63}, hi{0, 0, 0};
    for (size_t i = first; i < last; ++i) {
        b.Weight += bins[i].Count;
        for (int c = 0; c < 3; ++c) {
            lo[size_t(c)] = std::min<int>(lo[size_t(c)], bins[i].C[size_t(c)]);
            hi[size_t(c)] = std::max<int>(hi[size_t(c)], bins[i].C[size_t(c)]);
        }
    }
    for (int c = 0; c < 3; ++c)
        if (hi[size_t(c)] - lo[size_t(c)] > b.Range) b.Range = hi[size_t(c)] - lo[size_t(c)], b.Axis = c;
    return b;
}

}  // namespace

StoredPalette MakePalette(const std::vector<const RgbaPicture*>& pictures, int& colours) {
    std::vector<uint64_t> histogram(size_t(1) << 18, 0);
    for (const RgbaPicture* p : pictures)
        for (size_t i = 0; i + 3 < p->Pixels.size(); i += 4)
            if (p->Pixels[i + 3] >= 128)
                ++histogram[size_t(p->Pixels[i] >> 2) << 12 | size_t(p->Pixels[i + 1] >> 2) << 6 |
                            size_t(p->Pixels[i + 2] >> 2)];
    std::vector<Bin> bins;
    for (size_t k = 0; k < histogram.size(); ++k)
        if (histogram[k]) bins.push_back({{uint8_t(k >> 12), uint8_t((k >> 6) & 63), uint8_t(k & 63)}, histogram[k]});

    constexpr size_t Entries = 255;
    std::vector<Box> boxes;
    if (!bins.empty()) boxes.push_back(MakeBox(bins, 0, bins.size()));
    while (boxes.size() < Entries) {
        // The box to split: the heaviest of those with more than one colour,
        // by weight times range so that rare but distant colours get an entry.
        size_t pick = boxes.size();
        uint64_t best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const uint64_t score = boxes[i].Weight * uint64_t(boxes[i].Range);
            if (boxes[i].Last - boxes[i].First > 1 && score > best) best = score, pick = i;
        }
        if (pick == boxes.size()) break;
        const Box b = boxes[pick];
        const int axis = b.Axis;
        // Ordered by the axis, colours equal on it by the whole colour: an
        // order of the bins alone, not of the standard library's sort
        // (whose ties differ between libraries), so the cut below and the
        // palette are the same in every build.
        std::sort(bins.begin() + long(b.First), bins.begin() + long(b.Last), [axis](const Bin& x, const Bin& y) {
            return x.C[size_t(axis)] != y.C[size_t(axis)] ? x.C[size_t(axis)] < y.C[size_t(axis)] : x.C < y.C;
        });
        // The weighted median, leaving at least one bin on each side.
        uint64_t seen = 0;
        size_t cut = b.First + 1;
        for (size_t i = b.First; i + 1 < b.Last; ++i) {
            seen += bins[i].Count;
            cut = i + 1;
            if (seen * 2 >= b.Weight) break;
        }
        boxes[pick] = MakeBox(bins, b.First, cut);
        boxes.push_back(MakeBox(bins, cut, b.Last));
    }
    // Darker colours first, so that the palette reads in order.
    std::vector<std::array<uint8_t, 3>> means;
    for (const Box& b : boxes) {
        std::array<uint64_t, 3> sum{0, 0, 0};
        for (size_t i = b.First; i < b.Last; ++i)
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += uint64_t(bins[i].C[size_t(c)]) * bins[i].Count;
        std::array<uint8_t, 3> m{};
        for (int c = 0; c < 3; ++c) m[size_t(c)] = uint8_t((sum[size_t(c)] + b.Weight / 2) / b.Weight);
        means.push_back(m);
    }
    std::sort(means.begin(), means.end(), [](const auto& x, const auto& y) {
        const int lx = 2 * x[0] + 5 * x[1] + x[2], ly = 2 * y[0] + 5 * y[1] + y[2];
        return lx != ly ? lx < ly : x < y;
    });
    StoredPalette palette{};
    for (size_t i = 0; i < means.size(); ++i)
        for (int c = 0; c < 3; ++c) palette[(i + 1) * 3 + size_t(c)] = image::ShownComponent(means[i][size_t(c)]);
    colours = int(means.size());
    return palette;
}

}  // namespace truecolour
