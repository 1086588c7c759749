/*
 * Maps an RGBA picture to palette indices and measures how far its colours move. MapToPalette
 * first builds tables from the palette with MakeEntries, then goes through the pixels row by row:
 * transparent ones become 0, colours the palette holds take that entry, and the rest go to the
 * nearest entry in OKLab. Dithering carries the error of the last group to pixels not yet visited.
 * Opaque pixels are matched against entries 1 to 255 only, and the moved ones feed the report.
 */
#include "tools/truecolour/palette_map.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "image/palette.h"

namespace truecolour {
namespace {

// L is lightness, A and B the two colour axes. Straight-line distance here follows the eye better
// than distance in RGB does.
struct Lab {
    float L, A, B;
};

// Undoes the sRGB curve, which is a straight line near black: 10 gives 0.0392 and is divided by
// 12.92, 11 gives 0.0431 and takes the power.
float Linear(uint8_t v) {
    const float c = float(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Linear light, each component 0..1.
struct LinearRgb {
    float R, G, B;
};

// The casts keep the low byte: 0x102030 shifted by 8 is 0x1020, which leaves 0x20 for green.
LinearRgb ToLinear(uint32_t rgb) { return {Linear(uint8_t(rgb >> 16)), Linear(uint8_t(rgb >> 8)), Linear(uint8_t(rgb))}; }

// Linear sRGB to OKLab (Björn Ottosson's matrices).
Lab ToLab(const LinearRgb& c) {
    // The weights in each of the three sums add up to 1, so a grey gives equal l, m and s and its
    // A and B come out near 0; white has L near 1.
    const float r = c.R, g = c.G, b = c.B;
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Lab ToLab(uint32_t rgb) { return ToLab(ToLinear(rgb)); }

// Left squared, which ranks entries the same way and spares a root for every candidate.
float Distance2(const Lab& x, const Lab& y) {
    const float dl = x.L - y.L, da = x.A - y.A, db = x.B - y.B;
    return dl * dl + da * da + db * db;
}

// Their distance in OKLab, times 100 (a just visible difference is about 1 to 2).
double Difference(const Lab& x, const Lab& y) { return 100.0 * std::sqrt(double(Distance2(x, y))); }

uint32_t Rgb(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

uint32_t StoredColour(const StoredPalette& palette, int i) {
    return uint32_t(palette[size_t(i) * 3]) << 16 | uint32_t(palette[size_t(i) * 3 + 1]) << 8 |
           palette[size_t(i) * 3 + 2];
}

// Entries 1..255 as OKLab, and the lowest entry that holds each colour as
// the file stores it or, failing that, as the screen shows it.
struct Entries {
    std::array<Lab, 256> Colours;
    std::array<LinearRgb, 256> Light;
    std::unordered_map<uint32_t, uint8_t> Stored, Shown;
};

// The pointer leads into the maps of e and is good only while e lives; null means no entry has the
// colour. A stored match wins over a shown one.
const uint8_t* ExactIndex(const Entries& e, uint32_t rgb) {
    if (const auto it = e.Stored.find(rgb); it != e.Stored.end()) return &it->second;
    if (const auto it = e.Shown.find(rgb); it != e.Shown.end()) return &it->second;
    return nullptr;
}

Entries MakeEntries(const StoredPalette& palette) {
    Entries e;
    // Runs downwards so that the lowest number is written last and stays: if entries 7 and 20 are
    // equal, the maps keep 7. Distances use the shown colour, because that is what the viewer will
    // see.
    for (int i = 255; i >= 1; --i) {
        e.Light[size_t(i)] = ToLinear(ShownColour(palette, i));
        e.Colours[size_t(i)] = ToLab(e.Light[size_t(i)]);
        e.Stored[StoredColour(palette, i)] = uint8_t(i);
        e.Shown[ShownColour(palette, i)] = uint8_t(i);
    }
    // Light[0] stays unset; dithering reads Light only at an index from Nearest, which is at least
    // 1.
    e.Colours[0] = ToLab(ShownColour(palette, 0));
    return e;
}

// Starts at entry 1 so that an opaque pixel cannot become transparent. The strict comparison
// leaves a tie with the lower number.
uint8_t Nearest(const Entries& e, const Lab& c) {
    int best = 1;
    float bestD = Distance2(c, e.Colours[1]);
    for (int i = 2; i < 256; ++i) {
        const float d = Distance2(c, e.Colours[size_t(i)]);
        if (d < bestD) bestD = d, best = i;
    }
    return uint8_t(best);
}

// Largest difference first; equal differences by colour, so that the
// order does not depend on the standard library's sort.
bool MovedMore(const ColourMiss& a, const ColourMiss& b) {
    return a.Difference != b.Difference ? a.Difference > b.Difference : a.Rgb < b.Rgb;
}

// Keeps the few picture colours that moved most.
void NoteMiss(MapReport& report, const ColourMiss& miss) {
    constexpr size_t Kept = 5;
    std::vector<ColourMiss>& l = report.Largest;
    // A colour is listed once. Dithering can send the same colour to different entries, and then
    // its largest move is kept.
    for (ColourMiss& m : l)
        if (m.Rgb == miss.Rgb) {
            if (miss.Difference > m.Difference) m = miss;
            std::sort(l.begin(), l.end(), MovedMore);
            return;
        }
    // The list is sorted, so its last item is the smallest; a newcomer that only equals it does
    // not displace it.
    if (l.size() == Kept && l.back().Difference >= miss.Difference) return;
    if (l.size() == Kept) l.pop_back();
    l.push_back(miss);
    std::sort(l.begin(), l.end(), MovedMore);
}

}  // namespace

uint32_t ShownColour(const StoredPalette& palette, int index) {
    uint32_t rgb = 0;
    // Dropping two bits gives the 6-bit component that ShownComponent takes: 255 becomes 63.
    for (int c = 0; c < 3; ++c) rgb = rgb << 8 | image::ShownComponent(uint8_t(palette[size_t(index) * 3 + c] >> 2));
    return rgb;
}

std::vector<uint8_t> MapToPalette(const RgbaPicture& picture, const StoredPalette& palette, bool dither,
                                  MapReport& report) {
    report = MapReport{};
    const Entries entries = MakeEntries(palette);
    // A negative side counts as 0, which gives an empty result and skips both loops.
    const size_t w = size_t(std::max(picture.Width, 0)), h = size_t(std::max(picture.Height, 0));
    std::vector<uint8_t> out(w * h, 0);
    report.Pixels = w * h;
    // Without dithering a colour always goes to the same entry.
    std::unordered_map<uint32_t, uint8_t> nearestOf;
    // Bounds the memory used for pictures with very many colours; past it, new colours are still
    // matched but not remembered.
    constexpr size_t CacheLimit = size_t(1) << 20;
    // With dithering: the error in linear light carried into this row and
    // the next.  The colour it makes is kept within what a screen shows, so
    // the error cannot run away where the palette has no colour near.
    std::vector<LinearRgb> here(dither ? w + 2 : 0, LinearRgb{0, 0, 0}), below(dither ? w + 2 : 0, LinearRgb{0, 0, 0});
    double missSum = 0;
    uint64_t misses = 0;
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = &picture.Pixels[(y * w + x) * 4];
            // Alpha 127 is transparent and 128 opaque. The index is already 0, and any error
            // carried to this pixel is dropped.
            if (p[3] < 128) {
                ++report.Transparent;
                continue;
            }
            const uint32_t rgb = Rgb(p);
            // Comes before dithering, so areas in a palette colour stay flat: they neither use nor
            // pass on error.
            if (const uint8_t* exact = ExactIndex(entries, rgb)) {
                out[y * w + x] = *exact;
                ++report.Exact;
                continue;
            }
            // The picture's own colour, without carried error, so the reported difference is
            // measured from what the picture asked for.
            const Lab want = ToLab(rgb);
            uint8_t index;
            if (dither) {
                const LinearRgb c = ToLinear(rgb);
                // The rows have a spare cell at each end, hence the offset of 1. With w = 4, x = 0
                // writes below[0] and x = 3 writes here[5], with no edge tests.
                const LinearRgb& carried = here[x + 1];
                const auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
                const LinearRgb target{clamp(c.R + carried.R), clamp(c.G + carried.G), clamp(c.B + carried.B)};
                index = Nearest(entries, ToLab(target));
                const LinearRgb& got = entries.Light[index];
                const LinearRgb e{target.R - got.R, target.G - got.G, target.B - got.B};
                const auto add = [&e](LinearRgb& to, float share) {
                    to.R += e.R * share, to.G += e.G * share, to.B += e.B * share;
                };
                // The shares add up to 16/16, so an error of 0.16 gives 0.07 to the right and
                // 0.03, 0.05 and 0.01 to the row below.
                add(here[x + 2], 7.0f / 16);
                add(below[x], 3.0f / 16);
                add(below[x + 1], 5.0f / 16);
                add(below[x + 2], 1.0f / 16);
            } else if (const auto it = nearestOf.find(rgb); it != nearestOf.end()) {
                index = it->second;
            } else {
                index = Nearest(entries, want);
                if (nearestOf.size() < CacheLimit) nearestOf.emplace(rgb, index);
            }
            out[y * w + x] = index;
            const double d = Difference(want, entries.Colours[index]);
            missSum += d;
            ++misses;
            // Saves the call for moves too small to list; the 5 must agree with Kept in NoteMiss.
            if (report.Largest.size() < 5 || d > report.Largest.back().Difference)
                NoteMiss(report, ColourMiss{rgb, index, ShownColour(palette, index), d});
        }
        // The row just finished lands in below and must be cleared, or its error would be used
        // again two rows down.
        if (dither) {
            here.swap(below);
            std::fill(below.begin(), below.end(), LinearRgb{0, 0, 0});
        }
    }
    // The mean is over moved pixels, not distinct colours, and is 0 when none moved.
    report.MeanDifference = misses ? missSum / double(misses) : 0;
    return out;
}

}  // namespace truecolour
