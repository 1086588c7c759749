// The procedural pictures of the demo scene.  Each is painted in the units
// of the surface it covers, so that features keep their proportions after
// the texture store folds or scales the picture to 256x256 and the faces
// stretch it over walls and roofs.
#include <cmath>
#include <vector>

#include "demo/demo_art.h"

namespace demo {
namespace {

struct Rect {
    double X, Y, W, H;
    bool Contains(double x, double y, double grow = 0) const {
        return x >= X - grow && x < X + W + grow && y >= Y - grow && y < Y + H + grow;
    }
};

// A timber-framed plastered wall, in wall units (x to the right, y down).
struct WallPlan {
    double Width, Height;
    int Light;                   // shade offset: positive faces the light
    std::vector<Rect> Windows;
    bool HasDoor = false;
    Rect Door{};
    std::vector<double> Posts;   // vertical timbers besides the corner posts
    int Seed;
};

int Noisy(int seed, double x, double y, double cell, double amount) {
    return int(std::lround((Fractal(seed, x, y, cell, 3) - 0.5) * 2 * amount));
}

uint8_t WallTexel(const WallPlan& w, double x, double y) {
    const int L = w.Light;
    const double plinth = w.Height - 2.4;
    // Stone plinth along the ground.
    if (y >= plinth) {
        double row = (y - plinth) / 1.2;
        int r = int(row);
        double off = (r % 2) ? 1.3 : 0;
        double col = (x + off) / 2.6;
        int c = int(std::floor(col));
        bool mortar = row - r < 0.12 || col - c < 0.06;
        if (mortar) return Colour(Stone, 4 + L);
        return Colour(Stone, 8 + L + int(Hash(w.Seed, c, r) * 3) - 1 + Noisy(w.Seed + 1, x * 8, y * 8, 6, 0.8));
    }
    // The door, its frame and a stone lintel above it.
    if (w.HasDoor) {
        const Rect& d = w.Door;
        if (Rect{d.X - 0.6, d.Y - 1.0, d.W + 1.2, 0.8}.Contains(x, y)) return Colour(Stone, 9 + L - int((y - d.Y + 1.0) * 2));
        if (d.Contains(x, y, 0.35) && !d.Contains(x, y)) return Colour(Wood, 3 + L);
        if (d.Contains(x, y)) {
            double dx = x - d.X, dy = y - d.Y;
            double kx = d.X + d.W * 0.8 - x, ky = d.Y + d.H * 0.55 - y;
            if (kx * kx + ky * ky < 0.12) return Colour(Gold, 12 + L);
            if (std::fmod(dx, d.W / 4) < 0.12) return Colour(Wood, 2 + L);  // gaps between planks
            if (std::fabs(dy - d.H * 0.2) < 0.25 || std::fabs(dy - d.H * 0.78) < 0.25) return Colour(Wood, 4 + L);
            return Colour(Wood, 7 + L + Noisy(w.Seed + 2, x * 3, y * 12, 4, 1.2));
        }
    }
    // Windows: shutters, a wooden frame, four lit panes and a flower box.
    for (const Rect& win : w.Windows) {
        double sw = win.W * 0.42;
        Rect left{win.X - sw - 0.2, win.Y, sw, win.H}, right{win.X + win.W + 0.2, win.Y, sw, win.H};
        for (const Rect* s : {&left, &right})
            if (s->Contains(x, y)) {
                double sx = x - s->X;
                if (std::fmod(sx, s->W / 3) < 0.1 || y - s->Y < 0.15 || s->Y + s->H - y < 0.15)
                    return Colour(Shutter, 3 + L);
                return Colour(Shutter, 8 + L + Noisy(w.Seed + 3, x * 4, y * 4, 5, 0.8));
            }
        Rect box{win.X - 0.3, win.Y + win.H + 0.35, win.W + 0.6, 0.9};
        if (box.Contains(x, y)) return Colour(Wood, 4 + L);
        if (Rect{box.X, box.Y - 0.6, box.W, 0.6}.Contains(x, y)) {
            double h = Hash(w.Seed + 4, int(x * 6), int(y * 6));
            if (h < 0.35) return Colour(Blossom, 11 + L);
            if (h < 0.45) return Colour(Gold, 12 + L);
            if (h < 0.8) return Colour(Grass, 7 + L);
        }
        if (win.Contains(x, y, 0.4) && !win.Contains(x, y)) return Colour(Wood, 5 + L);
        if (win.Contains(x, y)) {
            double cx = x - (win.X + win.W / 2), cy = y - (win.Y + win.H / 2);
            if (std::fabs(cx) < 0.18 || std::fabs(cy) < 0.18) return Colour(Wood, 5 + L);
            // Warm light inside, brightest at the centre of the window.
            double glow = 1 - std::sqrt(cx * cx / (win.W * win.W) + cy * cy / (win.H * win.H)) * 1.4;
            return Colour(Gold, 8 + int(glow * 6) + L / 2);
        }
    }
    // Timber: corner posts, the beam under the eaves, the middle rail and posts.
    if (x < 0.9 || x > w.Width - 0.9 || y < 1.0) return Colour(Wood, 4 + L + Noisy(w.Seed + 5, x * 6, y * 6, 4, 0.8));
    bool inOpening = false;
    for (const Rect& win : w.Windows)
        if (Rect{win.X - win.W * 0.42 - 0.3, win.Y - 0.5, win.W * 1.84 + 0.6, win.H + 1.9}.Contains(x, y)) inOpening = true;
    if (w.HasDoor && w.Door.Contains(x, y, 0.7)) inOpening = true;
    if (!inOpening) {
        if (std::fabs(y - w.Height * 0.5) < 0.4) return Colour(Wood, 5 + L);
        for (double p : w.Posts)
            if (std::fabs(x - p) < 0.4) return Colour(Wood, 5 + L);
    }
    // Plaster, a little uneven.
    int s = 11 + L + Noisy(w.Seed + 6, x * 10, y * 10, 14, 1.4);
    if (Hash(w.Seed + 7, int(x * 9), int(y * 9)) < 0.015) s -= 2;
    return Colour(Plaster, s);
}

void PaintWall(Picture& p, int x0, int y0, int w, int h, const WallPlan& plan) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            double x = (px + 0.5) * plan.Width / w, y = (py + 0.5) * plan.Height / h;
            p.At(x0 + px, y0 + py) = WallTexel(plan, x, y);
        }
}

// Writes texel (c, r) of the 256x256 texture that a 320x200 picture folds into.
void PutFolded(Picture& p, int c, int r, uint8_t v) {
    if (r < 192) {
        p.At(c, r) = v;
    } else if (c < 192) {
        p.At(256 + c % 64, 64 * (c / 64) + (r - 192)) = v;
    }
}

uint8_t Planks(int seed, double x, double y, int light) {
    double plank = x / 8;
    int n = int(plank);
    if (plank - n < 0.14) return Colour(Wood, 2 + light);
    return Colour(Wood, 7 + light + int(Hash(seed, n, 0) * 3) - 1 + Noisy(seed + 1, x * 2, y * 0.4, 3, 1.0));
}

uint8_t StoneBlocks(int seed, double x, double y, int light) {
    int r = int(y / 10);
    double off = (r % 2) ? 8 : 0;
    int c = int(std::floor((x + off) / 16));
    double fy = y - r * 10, fx = x + off - c * 16;
    if (fy < 1.2 || fx < 1.2) return Colour(Stone, 3 + light);
    int s = 8 + light + int(Hash(seed, c, r) * 4) - 2 + Noisy(seed + 1, x, y, 4, 1.0);
    if (fy < 2.5) s += 2;  // lit top edge of each block
    return Colour(Stone, s);
}

}  // namespace

Picture PalettePicture() {
    Picture p(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p.At(x, y) = uint8_t((y * 16 / 200) * 16 + x * 16 / 320);
    return p;
}

Picture WallPicture() {
    Picture p(256, 256);
    WallPlan front{36, 18, 1, {{4.5, 4.5, 4.5, 5}, {27, 4.5, 4.5, 5}}, true, {15.8, 6.8, 4.4, 8.8}, {12.5, 23.5}, 11};
    WallPlan back{36, 18, -3, {{6, 4.5, 4, 5}, {26, 4.5, 4, 5}}, false, {}, {12, 18, 24}, 12};
    PaintWall(p, 0, 0, 256, 128, front);
    PaintWall(p, 0, 128, 256, 128, back);
    return p;
}

Picture SidePicture() {
    Picture p(320, 200);
    for (uint8_t& v : p.Pixels) v = Colour(Stone, 6);  // rows the fold does not use
    WallPlan lit{22, 18, 0, {{9.4, 5, 3.2, 4.5}}, false, {}, {4.5, 17.5}, 21};
    WallPlan dark{22, 18, -2, {{9.4, 5, 3.2, 4.5}}, false, {}, {4.5, 17.5}, 22};
    PaintWall(p, 0, 0, 256, 80, lit);
    PaintWall(p, 0, 80, 256, 80, dark);
    for (int r = 160; r < 192; ++r)
        for (int c = 0; c < 256; ++c) {
            if (c < 128) {  // water
                double ripple = std::sin(c * 0.35 + std::sin(r * 0.5) * 2) + std::sin(r * 0.6 - c * 0.12);
                int s = 7 + int(std::lround(ripple * 1.5)) + Noisy(31, c, r, 8, 1.0);
                if (Hash(32, c, r) < 0.02) s = 14;
                p.At(c, r) = Colour(Water, s);
            } else {  // soot in the mouth of the chimney
                p.At(c, r) = Colour(Grey, 2 + Noisy(33, c, r, 6, 1.0));
            }
        }
    for (int r = 192; r < 256; ++r)
        for (int c = 0; c < 192; ++c) {
            int lc = c % 64, lr = r - 192;
            uint8_t v = 0;
            if (c < 64) {  // planks: lit upper half, shaded lower half
                v = Planks(41, lc, lr, lr < 32 ? 1 : -2);
            } else if (c < 128) {  // a sail: lattice frame with canvas, open outer cells
                bool frame = lc < 3 || lc > 60 || lr < 3 || lr > 60;
                bool bar = (lc % 16) < 2 || std::abs(lr - 32) < 2;
                if (frame || bar) {
                    v = Colour(Wood, 6 + (lr < 32 ? 1 : 0));
                } else if (lr < 32 || (lc / 16 + lr / 32) % 2 == 0) {
                    v = Colour(Canvas, 11 + Noisy(42, lc, lr, 6, 1.2) - (lr > 32 ? 1 : 0));
                } else {
                    v = 0;  // transparent: the lattice shows the sky
                }
            } else {  // stone blocks for the chimney and the fountain
                v = StoneBlocks(43, lc * 1.0, lr * 1.0, 0);
            }
            PutFolded(p, c, r, v);
        }
    return p;
}

Picture RoofPicture() {
    Picture p(256, 256);
    for (int y = 0; y < 200; ++y) {
        int light = y < 100 ? 1 : -3;
        int ly = y % 100;
        for (int x = 0; x < 256; ++x) {
            int row = ly / 10;
            double fy = (ly % 10) / 10.0;
            int off = (row % 2) ? 8 : 0;
            int tile = (x + off) / 16;
            double fx = ((x + off) % 16) / 16.0;
            // Each tile: round lower edge, lit at the top, a shadow under the row above.
            double edge = 0.82 + 0.18 * std::sin(fx * 3.14159);
            int s;
            if (fy > edge || fx < 0.07) {
                s = 3;
            } else {
                s = 10 - int(fy * 4) + int(Hash(51 + y / 100, tile, row) * 3) - 1;
            }
            uint8_t v = Colour(Tile, s + light + Noisy(52, x, y, 5, 0.7));
            if (Hash(53, tile, row + y / 100 * 10) < 0.03 && s > 4) v = Colour(Grass, 5 + light + int(fy * 3));  // moss
            p.At(x, y) = v;
        }
    }
    // The ground's sides: a lip of turf over layers of earth with pebbles.
    for (int y = 200; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            double depth = y - 200 + Noisy(54, x, 0, 6, 2.0);
            uint8_t v;
            if (depth < 6) {
                v = Colour(Grass, 6 - int(depth / 3));
            } else {
                int band = int((depth + Noisy(55, x, y, 20, 3.0)) / 9);
                v = Colour(Earth, 7 - band % 3 - int(depth / 28) + Noisy(56, x, y, 3, 0.8));
                if (Hash(57, x / 3, y / 2) < 0.05) v = Colour(Stone, 7 + int(Hash(58, x, y) * 3));
            }
            p.At(x, y) = v;
        }
    return p;
}

Picture GrassPicture() {
    Picture p(128, 128);
    for (int py = 0; py < 128; ++py)
        for (int px = 0; px < 128; ++px) {
            // Ground units: x to the right, z away from the front edge.
            double x = -GroundHalf + (px + 0.5) * 2 * GroundHalf / 128, z = -GroundHalf + (py + 0.5) * 2 * GroundHalf / 128;
            double r = std::sqrt(x * x + z * z);
            auto cobble = [&](double cx, double cz, int light) {
                double gx = cx / 1.6, gz = cz / 1.6;
                int ix = int(std::floor(gx)), iz = int(std::floor(gz));
                bool joint = gx - ix < 0.18 || gz - iz < 0.18;
                return joint ? Colour(Stone, 4 + light) : Colour(Stone, 8 + light + int(Hash(61, ix, iz) * 4) - 2);
            };
            uint8_t v;
            if (std::fabs(x) < 19 && z > 13.5) {
                v = Colour(Earth, 5 + Noisy(62, x, z, 3, 1.0));  // under the house
            } else if (r < 12.5) {
                v = r > 11.6 ? Colour(Stone, 5) : cobble(x + 40, z + 40, 0);  // the square
            } else if (std::fabs(x) < 2.8 && z < 14) {
                v = std::fabs(x) > 2.2 ? Colour(Earth, 6) : cobble(x + 40, z + 40, -1);  // paths
            } else if (std::fabs(z) < 2.4 && std::fabs(x) > 12) {
                double bend = std::sin(x * 0.25) * 0.8;
                v = std::fabs(z - bend) < 1.9 ? Colour(Earth, 8 + Noisy(63, x, z, 2, 1.2)) : Colour(Grass, 6);
            } else {
                int s = 7 + Noisy(64, x * 6, z * 6, 18, 2.2);
                double h = Hash(65, px / 2, py / 2);
                if (h < 0.06) s += 2;
                else if (h < 0.12) s -= 2;
                v = Colour(Grass, s);
                double f = Hash(66, px, py);
                if (f < 0.012) v = Colour(Blossom, 12);
                else if (f < 0.022) v = Colour(Gold, 13);
                else if (f < 0.026) v = Colour(Grey, 14);
                if (std::fabs(x) > GroundHalf - 1.5 || std::fabs(z) > GroundHalf - 1.5) v = Colour(Grass, s - 2);
            }
            p.At(px, py) = v;
        }
    return p;
}

Picture TreePicture() {
    Picture p(64, 128);
    const int bandLight[4] = {3, 5, 7, 9};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t v;
            if (y < 96) {
                int band = y / 24;
                double t = (y % 24) / 24.0;
                double across = std::fabs(x - 31.5) / 32.0;
                double tier = t * 4 + across * 0.6;
                double frac = tier - std::floor(tier);
                int s = bandLight[band] + (frac < 0.35 ? 2 : 0) - (frac > 0.85 ? 2 : 0);
                s += Noisy(71 + band, x * 3, y * 5, 6, 1.2);
                v = Colour(Pine, s);
            } else {
                int light = y < 112 ? 0 : -2;
                int s = 5 + light + Noisy(75, x * 4, y * 0.5, 3, 1.5);
                if (Hash(76, x / 2, y / 6) < 0.1) s -= 2;
                v = Colour(Wood, s);
            }
            p.At(x, y) = v;
        }
    return p;
}

}  // namespace demo
