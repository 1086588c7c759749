/*
 * Draws images, text, lines and star fields as palette indices into FrameBuffer, and cuts, mirrors
 * and recolours the images and palettes they use. Image drawing first reduces the picture to its
 * visible columns and rows, so the inner loops need no bounds tests; lines cut their span the same
 * way, while text tests each pixel against the screen. ClipRect bounds images, lines and stars,
 * but not text, ClearRows or PutImageDirect. Star fields live in the caller's span: InitStars
 * fills it, then MoveStars and DrawStars work on it in turn, and all three must agree on the kind
 * of motion.
 */
#include "draw2d/drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/random.h"

namespace draw2d {

using display::FontBuffer;
using display::FontBytes;
using display::InitDisplay;
using display::PutPixel;

// PutImageDirect writes here; the other image, text, line and star routines write to FrameBuffer.
uint8_t VisibleScreen[FrameBytes];

namespace {

// Edges are inclusive, and a Max below its Min means empty. The 64-bit fields let positions and
// sizes be added without overflow before they are cut.
struct Box {
    int64_t MinX, MaxX, MinY, MaxY;
};

// ClipRect, kept inside the buffer whatever it has been set to.
Box ClipBox() {
    // A ClipRect set the wrong way round stays so here, and the callers then draw nothing.
    return Box{std::max<int64_t>(ClipRect.MinX, 0), std::min<int64_t>(ClipRect.MaxX, ScreenWidth - 1),
               std::max<int64_t>(ClipRect.MinY, 0), std::min<int64_t>(ClipRect.MaxY, ScreenHeight - 1)};
}

constexpr Box ScreenBox{0, ScreenWidth - 1, 0, ScreenHeight - 1};

// The image at (x, y) cut to box: visible columns [x0, x1], rows [y0, y1].
bool Visible(const PcxImage& image, int64_t x, int64_t y, const Box& box, int64_t& x0, int64_t& x1, int64_t& y0,
             int64_t& y1) {
    if (image.Width == 0 || image.Height == 0) return false;
    // A 20 wide image at x = -5 in a box from column 0 gives x0 = 0 and x1 = 14; the caller reads
    // from image column x0 - x = 5. The outputs mean something only when the result is true.
    x0 = std::max(x, box.MinX);
    x1 = std::min(x + image.Width - 1, box.MaxX);
    y0 = std::max(y, box.MinY);
    y1 = std::min(y + image.Height - 1, box.MaxY);
    return x0 <= x1 && y0 <= y1;
}

// Takes 64-bit positions because TileImage computes tile corners that may not fit the 16 bits of
// PutImage. Pixels of index 0 are transparent and leave the buffer as it was.
void DrawImage(int64_t x, int64_t y, const PcxImage& image) {
    int64_t x0, x1, y0, y1;
    if (!Visible(image, x, y, ClipBox(), x0, x1, y0, y1)) return;
    const size_t n = size_t(x1 - x0 + 1);
    for (int64_t row = y0; row <= y1; ++row) {
        const uint8_t* src = image.Pixels + size_t(row - y) * image.Width + size_t(x0 - x);
        uint8_t* dst = FrameBuffer + row * ScreenWidth + x0;
        for (size_t i = 0; i < n; ++i)
            if (src[i]) dst[i] = src[i];
    }
}

// Corner and size; a W and H of 0 stand for an empty cut.
struct Rect {
    int64_t X, Y, W, H;
};

// The rectangle (x1, y1)-(x2, y2) cut to the image; empty when it misses.
Rect CutToImage(const PcxImage& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Corners are not put in order: x1 beyond x2 gives the empty rectangle. In a 320 wide image,
    // columns 10 to 400 become X = 10, W = 310.
    const int64_t left = std::max<int64_t>(x1, 0), top = std::max<int64_t>(y1, 0);
    const int64_t right = std::min<int64_t>(x2, int64_t(image.Width) - 1);
    const int64_t bottom = std::min<int64_t>(y2, int64_t(image.Height) - 1);
    if (right < left || bottom < top) return Rect{0, 0, 0, 0};
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// dest may be source itself.  The source's row stride is taken before
// dest's size changes, and rows are copied forward: row j of the rectangle
// lands at j * W, which never lies behind the start of a source row still
// to be read (those start at (Y + j') * stride + X >= j' * W for j' > j).
void CopyRect(const PcxImage& source, const Rect& r, PcxImage& dest) {
    // Does not check that dest has room for W * H pixels; CopySubImage tests Capacity first and
    // MakeSubImage creates the image at that size. memmove is needed because a row may overlap its
    // own target when dest is source.
    const size_t stride = source.Width, w = size_t(r.W);
    const uint8_t* from = source.Pixels + size_t(r.Y) * stride + size_t(r.X);
    for (size_t j = 0; j < size_t(r.H); ++j) std::memmove(dest.Pixels + j * w, from + j * stride, w);
    dest.Width = uint16_t(r.W);
    dest.Height = uint16_t(r.H);
    dest.Rows = uint32_t(r.H);
}

// A rectangle that misses the source still makes an image, of size 0x0.
void MakeSubImage(const PcxImage& source, int64_t x1, int64_t y1, int64_t x2, int64_t y2, PcxImage*& image) {
    const Rect r = CutToImage(source, x1, y1, x2, y2);
    CreateImage(image, uint16_t(r.W), uint16_t(r.H));
    CopyRect(source, r, *image);
}

// The motion a kind string selects: 'x', 'y', 'z' or 0 for none.
char MotionOf(const std::string& kind) {
    // The order of this list decides, not the order in the string: "zx" gives 'x'.
    for (char c : {'x', 'y', 'z'})
        if (kind.find(c) != std::string::npos) return c;
    return 0;
}

// A negative count becomes 0 and a count beyond the span becomes its size, so the star loops stay
// inside it.
int StarCount(int count, size_t size) { return int(std::clamp<int64_t>(count, 0, int64_t(size))); }

// Both edges belong to the clip, hence the + 1: 0 to 319 is 320 wide.
int32_t ClipWidth() { return int32_t(ClipRect.MaxX) - ClipRect.MinX + 1; }
int32_t ClipHeight() { return int32_t(ClipRect.MaxY) - ClipRect.MinY + 1; }

// Where a star is seen from the origin (ox, oy); false at depth 0.
bool Project(const Star& s, int32_t ox, int32_t oy, int32_t& px, int32_t& py) {
    // Perspective by division: at depth 256 a star would appear at its own X and Y, and nearer
    // ones spread out from the origin. X = 50 at Z = 128 lands 100 pixels right of it. Multiplying
    // before dividing keeps the precision.
    if (s.Z == 0) return false;
    px = ox + int32_t(s.X) * 256 / s.Z;
    py = oy + int32_t(s.Y) * 256 / s.Z;
    return true;
}

// Tests ClipRect as it was set, which may reach beyond the buffer, so a true result alone does not
// allow a write to FrameBuffer.
bool InsideClip(int32_t x, int32_t y) {
    return x >= ClipRect.MinX && x <= ClipRect.MaxX && y >= ClipRect.MinY && y <= ClipRect.MaxY;
}

}  // namespace

void PutImage(int16_t x, int16_t y, const PcxImage& image) { DrawImage(x, y, image); }

// Stretches the image over the rectangle, both corners included and given in any order, by taking
// the nearest lower source pixel for each target pixel.
void PutImageScaled(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const PcxImage& image) {
    if (image.Width == 0 || image.Height == 0) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int64_t across = int64_t(x2) - x1 + 1, down = int64_t(y2) - y1 + 1;
    // Source pixels per target pixel in 16.16 fixed point. A width of 10 over 20 columns gives
    // 32768, so columns 0 and 1 read pixel 0 and column 19 reads pixel 9. Rounding the step down
    // keeps the index below Width.
    const uint64_t stepX = (uint64_t(image.Width) << 16) / uint64_t(across);
    const uint64_t stepY = (uint64_t(image.Height) << 16) / uint64_t(down);
    const Box box = ClipBox();
    // Clipping only limits the offsets from the corner; the steps still come from the full
    // rectangle, so a partly hidden image keeps its scale.
    const int64_t i0 = std::max<int64_t>(0, box.MinX - x1), i1 = std::min<int64_t>(x2, box.MaxX) - x1;
    const int64_t j0 = std::max<int64_t>(0, box.MinY - y1), j1 = std::min<int64_t>(y2, box.MaxY) - y1;
    for (int64_t j = j0; j <= j1; ++j) {
        const uint8_t* src = image.Pixels + size_t((uint64_t(j) * stepY) >> 16) * image.Width;
        const int64_t row = (y1 + j) * ScreenWidth + x1;
        for (int64_t i = i0; i <= i1; ++i) {
            const uint8_t v = src[(uint64_t(i) * stepX) >> 16];
            if (v) FrameBuffer[row + i] = v;
        }
    }
}

// Copies whole row pieces, so index 0 overwrites what was there instead of being transparent.
void PutImageDirect(int16_t x, int16_t y, const PcxImage& image) {
    int64_t x0, x1, y0, y1;
    if (!Visible(image, x, y, ScreenBox, x0, x1, y0, y1)) return;
    for (int64_t row = y0; row <= y1; ++row)
        std::memcpy(VisibleScreen + row * ScreenWidth + x0,
                    image.Pixels + size_t(row - y) * image.Width + size_t(x0 - x), size_t(x1 - x0 + 1));
}

void TileImage(int16_t offsetX, int16_t offsetY, const PcxImage& image) {
    const int64_t w = image.Width, h = image.Height;
    if (w == 0 || h == 0) return;
    // The remainder keeps the sign of the offset; a positive one is moved back a tile so that the
    // first tile starts at or before the clip's edge. Offset 40 with width 32 gives 8, then -24.
    int64_t ox = offsetX % w, oy = offsetY % h;
    if (ox > 0) ox -= w;
    if (oy > 0) oy -= h;
    const int64_t left = ClipRect.MinX + ox, top = ClipRect.MinY + oy;
    // May count one tile too many, which DrawImage then rejects: with left = -24, MaxX = 319 and w
    // = 32 it is 342 / 32 + 1 = 11, and tile 11 starts at 328.
    const int64_t lastI = (ClipRect.MaxX - left - 1) / w + 1, lastJ = (ClipRect.MaxY - top - 1) / h + 1;
    for (int64_t j = 0; j <= lastJ; ++j)
        for (int64_t i = 0; i <= lastI; ++i) DrawImage(left + i * w, top + j * h, image);
}

void CopySubImage(const PcxImage& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2, PcxImage& dest) {
    const Rect r = CutToImage(source, x1, y1, x2, y2);
    // Tested before anything is written, so a cut that is too large leaves dest as it was. With
    // dest the same as source this crops in place.
    if (uint64_t(r.W * r.H) > dest.Capacity) return;
    CopyRect(source, r, dest);
}

void NewSubImage(const PcxImage& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2, PcxImage*& image) {
    MakeSubImage(source, x1, y1, x2, y2, image);
}

// Cell i of the sheet, counted along rows of perRow cells, goes to frames[first + i]. With perRow
// 4, w 16 and gapX 1, cell 5 is the second in the second row, at x0 + 17. A slot outside the span
// is skipped without shifting the later cells.
void CutFrames(const PcxImage& sheet, int16_t x0, int16_t y0, int16_t w, int16_t h, int perRow, int16_t gapX,
               int16_t gapY, int first, int count, std::span<PcxImage*> frames) {
    if (perRow <= 0) return;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = int64_t(first) + i;
        if (at < 0 || at >= int64_t(frames.size())) continue;
        const int64_t x = x0 + (i % perRow) * (int64_t(w) + gapX);
        const int64_t y = y0 + (i / perRow) * (int64_t(h) + gapY);
        MakeSubImage(sheet, x, y, x + w - 1, y + h - 1, frames[size_t(at)]);
    }
}

void MirrorImage(const PcxImage& source, PcxImage& dest) {
    const size_t w = source.Width, h = source.Height;
    if (w * h > dest.Capacity) return;
    // Reversing in place needs its own path, as reverse_copy requires ranges that do not overlap.
    if (&source == &dest) {
        for (size_t j = 0; j < h; ++j) std::reverse(dest.Pixels + j * w, dest.Pixels + j * w + w);
        return;
    }
    dest.Width = source.Width;
    dest.Height = source.Height;
    dest.Rows = source.Rows;
    for (size_t j = 0; j < h; ++j)
        std::reverse_copy(source.Pixels + j * w, source.Pixels + j * w + w, dest.Pixels + j * w);
}

void NewMirrorImage(const PcxImage& source, PcxImage*& image) {
    CreateImage(image, source.Width, source.Height);
    MirrorImage(source, *image);
}

// Moves colours 0 to count - 1 up to base, with the pixels that use them, and clears every other
// palette entry. With count 16 and base 32, pixel 0 becomes 32, 15 becomes 47, and 16 or above
// becomes 0. Arguments that would leave the 256 entries change nothing.
void RelocateColors(PcxImage& image, Palette& palette, int count, int base) {
    if (count < 0 || base < 0 || count + base > 256) return;
    Palette moved{};
    std::copy(palette.begin(), palette.begin() + 3 * count, moved.begin() + 3 * base);
    palette = moved;
    const size_t n = size_t(image.Width) * image.Height;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t v = image.Pixels[i];
        image.Pixels[i] = v < count ? uint8_t(v + base) : 0;
    }
    image.Rows = image.Height;
}

// Weighs a by n - k and b by k: from 0 to 252 at k = 1, n = 4 gives 63. k is not limited to 0..n.
// The products are formed in 64 bits since 16 by 32 bits can exceed 32.
void LerpColor(ColorTriple& result, const ColorTriple& a, const ColorTriple& b, int32_t k, int32_t n) {
    if (n == 0) {
        result = a;
        return;
    }
    auto mix = [&](int16_t x, int16_t y) {
        return int16_t((int64_t(x) * (int64_t(n) - k) + int64_t(y) * k) / n);
    };
    result = ColorTriple{mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue)};
}

void GradientPalette(Palette& palette, int first, const ColorTriple& firstColor, int last,
                     const ColorTriple& lastColor) {
    if (first >= last) return;
    const int32_t n = last - first;
    for (int32_t k = 0; k <= n; ++k) {
        const int entry = first + k;
        // Entries outside the palette are skipped but still count as steps, so the rest keep their
        // shades: from -2 to 2, entry 0 gets the halfway colour.
        if (entry < 0 || entry > 255) continue;
        ColorTriple c;
        LerpColor(c, firstColor, lastColor, k, n);
        // Colours come in as 0..255 and the palette holds six bits a component: 252 becomes 63.
        palette[entry * 3] = uint8_t((c.Red >> 2) & 63);
        palette[entry * 3 + 1] = uint8_t((c.Green >> 2) & 63);
        palette[entry * 3 + 2] = uint8_t((c.Blue >> 2) & 63);
    }
}

void ClearRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount) {
    const int64_t top = std::max<int64_t>(firstRow, 0);
    // Added in 64 bits so that a large rowCount cannot overflow. Row -10 with 30 rows clears rows
    // 0 to 19.
    const int64_t end = std::min<int64_t>(int64_t(firstRow) + rowCount, ScreenHeight);
    if (end > top) std::memset(buffer + top * ScreenWidth, 0, size_t(end - top) * ScreenWidth);
}

void LoadFont(const std::string& name) {
    const std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadFont");
    InitDisplay();
    // A longer file is cut to the buffer; a shorter one leaves the remaining bytes of FontBuffer
    // unchanged.
    std::memcpy(FontBuffer, data.data(), std::min<size_t>(data.size(), FontBytes));
}

void DrawChar(int32_t x, int32_t y, uint8_t color, uint8_t character) {
    // Glyphs are 8 bytes each, one per row, after 4 leading bytes: character 65 starts at 524. The
    // highest bit is the leftmost pixel, and clear bits leave the background alone.
    const uint8_t* glyph = FontBuffer + 4 + 8 * character;
    for (int row = 0; row < 8; ++row) {
        const int64_t py = int64_t(y) + row;
        if (py < 0 || py >= ScreenHeight) continue;
        for (int bit = 0; bit < 8; ++bit) {
            const int64_t px = int64_t(x) + bit;
            if (px < 0 || px >= ScreenWidth) continue;
            if (glyph[row] & (0x80 >> bit)) FrameBuffer[py * ScreenWidth + px] = color;
        }
    }
}

void DrawText(int16_t x, int16_t y, uint8_t color, const std::string& text) {
    int32_t at = x;
    // Read as unsigned, so that characters from 128 up index forward into the font.
    for (unsigned char c : text) {
        DrawChar(at, y, color, c);
        at += 8;
    }
}

void DrawTextLines(int16_t x, int16_t y, uint8_t color, const std::string& text) {
    int32_t at = x, line = y;
    for (size_t i = 0; i < text.size(); ++i) {
        // A line break is the two characters backslash and n. A backslash before anything else is
        // dropped together with that character.
        if (text[i] == '\\') {
            if (i + 1 < text.size() && text[i + 1] == 'n') {
                at = x;
                line += 8;
            }
            ++i;
            continue;
        }
        DrawChar(at, line, color, uint8_t(text[i]));
        at += 8;
    }
}

void HLine(int32_t x, int32_t y, int32_t length, uint8_t color) {
    const Box box = ClipBox();
    if (y < box.MinY || y > box.MaxY || x > box.MaxX) return;
    const int64_t start = std::max<int64_t>(x, box.MinX);
    // One past the last pixel: x = 310 with length 16 ends at 320 and draws 10 pixels. A length of
    // 0 or less draws nothing.
    const int64_t end = std::min<int64_t>(int64_t(x) + length, box.MaxX + 1);
    if (end > start) std::memset(FrameBuffer + y * ScreenWidth + start, color, size_t(end - start));
}

void VLine(int32_t x, int32_t y, int32_t length, uint8_t color) {
    const Box box = ClipBox();
    if (x < box.MinX || x > box.MaxX || y > box.MaxY) return;
    // Rows above the clip are dropped from the front of the line; its lower end stays where it
    // was.
    const int64_t start = std::max<int64_t>(y, box.MinY);
    const int64_t end = std::min<int64_t>(int64_t(y) + length, box.MaxY + 1);
    for (int64_t row = start; row < end; ++row) FrameBuffer[row * ScreenWidth + x] = color;
}

void InitStars(const std::string& kind, int count, std::span<Star> stars) {
    const char motion = MotionOf(kind);
    if (!motion) return;
    const int32_t w = ClipWidth(), h = ClipHeight();
    const int n = StarCount(count, stars.size());
    for (int i = 0; i < n; ++i) {
        Star& s = stars[size_t(i)];
        // The + 1 keeps a draw of 0 from giving depth 0, which Project refuses.
        const int32_t z = plat::Random(255) + 1;
        s.Z = int16_t(z);
        if (motion == 'z') {
            // Offsets are signed around the centre, and Project turns them into four times the
            // drawn distance at any depth: a draw of 200 at z = 64 stores 40, seen 160 pixels from
            // the origin.
            s.X = int16_t((plat::Random(w) - 160) * z / 64);
            s.Y = int16_t((plat::Random(h) - 100) * z / 64);
        } else {
            // Scaling by depth cancels the division in Project: a draw of 100 at z = 128 stores
            // 50, which is seen at 100 again, so the stars cover the clip evenly.
            s.X = int16_t(plat::Random(w) * z / 256);
            s.Y = int16_t(plat::Random(h) * z / 256);
        }
    }
}

void MoveStars(const std::string& kind, int count, int16_t speed, std::span<Star> stars) {
    const char motion = MotionOf(kind);
    if (!motion) return;
    const int32_t w = ClipWidth(), h = ClipHeight();
    const int n = StarCount(count, stars.size());
    for (int i = 0; i < n; ++i) {
        Star& s = stars[size_t(i)];
        if (motion == 'z') {
            s.Z = int16_t(s.Z + speed);
            if (s.Z > 0 && s.Z < 256) continue;
            // Negative speed brings stars nearer, so a spent one restarts at the far end.
            // Otherwise it restarts at depth 0, unseen until the next move adds speed.
            s.Z = speed < 0 ? 255 : 0;
            s.X = int16_t(plat::Random(w) - 160);
            s.Y = int16_t(plat::Random(h) - 100);
            continue;
        }
        // Speed is added before projection, so near stars cross the screen faster: 2 units at Z =
        // 64 are 8 pixels.
        int16_t& along = motion == 'x' ? s.X : s.Y;
        along = int16_t(along + speed);
        int32_t px, py;
        if (Project(s, ClipRect.MinX, ClipRect.MinY, px, py) && InsideClip(px, py)) continue;
        // Re-enter at the edge the star moves in from, at a new depth.
        const int32_t z = plat::Random(255) + 1;
        const int32_t edge = motion == 'x' ? ClipRect.MaxX : ClipRect.MaxY;
        // Scaled by the new depth so that the projection lands near the edge: MaxX 319 with a draw
        // of 5 gives 304, stored as 152 at z = 128 and seen 304 from the origin.
        const int32_t at = speed < 0 ? (edge + plat::Random(20) - 20) * z / 256 : plat::Random(20) * z / 256;
        const int32_t across = plat::Random(motion == 'x' ? h : w) * z / 256;
        s.Z = int16_t(z);
        if (motion == 'x') {
            s.X = int16_t(at);
            s.Y = int16_t(across);
        } else {
            s.Y = int16_t(at);
            s.X = int16_t(across);
        }
    }
}

// The style holds a shape letter, 'n' for a dot, 'h' or 'v' for a line of 16 pixels, the first
// found in that order winning. A 'z' in it puts the origin at the clip's centre, as stars made for
// 'z' motion need.
void DrawStars(const std::string& style, int count, uint8_t farColor, uint8_t nearColor,
               std::span<const Star> stars) {
    char shape = 0;
    for (char c : {'n', 'h', 'v'})
        if (style.find(c) != std::string::npos) {
            shape = c;
            break;
        }
    if (!shape) return;
    const bool centred = style.find('z') != std::string::npos;
    const int32_t ox = centred ? (ClipRect.MinX + ClipRect.MaxX) >> 1 : ClipRect.MinX;
    const int32_t oy = centred ? (ClipRect.MinY + ClipRect.MaxY) >> 1 : ClipRect.MinY;
    const int n = StarCount(count, stars.size());
    for (int i = 0; i < n; ++i) {
        const Star& s = stars[size_t(i)];
        int32_t px, py;
        // The star's own point decides: a line that starts outside the clip is left out even if
        // its tail would reach inside.
        if (!Project(s, ox, oy, px, py) || !InsideClip(px, py)) continue;
        // Blends by depth between the two indices, so those between them should form a ramp: near
        // 31, far 16 and Z = 85 give 31 - 5 = 26.
        const uint8_t color = uint8_t(nearColor - s.Z * (int32_t(nearColor) - farColor) / 255);
        if (shape == 'n') {
            // InsideClip does not keep the point inside the buffer, so the dot is tested again;
            // HLine and VLine cut themselves.
            const Box box = ClipBox();
            if (px >= box.MinX && px <= box.MaxX && py >= box.MinY && py <= box.MaxY)
                FrameBuffer[py * ScreenWidth + px] = color;
        } else if (shape == 'h') HLine(px, py, 16, color);
        else VLine(px, py, 16, color);
    }
}

}  // namespace draw2d
