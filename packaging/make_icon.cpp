// make_icon — turns one rendered frame into the square application icons.
//
//   make_icon FRAME.png SIZE OUT.png [SIZE OUT.png]...
//
// FRAME.png is an 8-bit indexed picture as shprender writes it (enlarged
// with the 4:3 correction, so its pixels are square).  Palette index 0 is
// the cleared frame buffer: it becomes transparent.  The square around
// everything else that was drawn (with a small margin) is scaled to each
// SIZE with an area-weighted filter and written as an RGBA PNG.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace icon {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // Width * Height * 4 bytes, row 0 at the top
};

// Reads an indexed PNG; index 0 is made fully transparent.
bool ReadIndexed(const char* name, Picture& pic) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_png(png, info, PNG_TRANSFORM_PACKING | PNG_TRANSFORM_STRIP_16, nullptr);
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
            png_get_PLTE(png, info, &plte, &entries) != 0) {
            pic.Width = int(png_get_image_width(png, info));
            pic.Height = int(png_get_image_height(png, info));
            png_bytepp rows = png_get_rows(png, info);
            pic.Rgba.assign(size_t(pic.Width) * pic.Height * 4, 0);
            for (int y = 0; y < pic.Height; ++y)
                for (int x = 0; x < pic.Width; ++x) {
                    int index = rows[y][x];
                    if (index == 0 || index >= entries) continue;
                    uint8_t* p = &pic.Rgba[(size_t(y) * pic.Width + x) * 4];
                    p[0] = plte[index].red;
                    p[1] = plte[index].green;
                    p[2] = plte[index].blue;
                    p[3] = 255;
                }
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

struct Square {
    int X = 0, Y = 0, Side = 1;  // may reach outside the picture
};

// The square around the drawn pixels, 5% margin, centred on them; the whole
// picture's central square when nothing was drawn.
Square FindSquare(const Picture& pic) {
    int x0 = pic.Width, y0 = pic.Height, x1 = -1, y1 = -1;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x)
            if (pic.Rgba[(size_t(y) * pic.Width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        x0 = 0, y0 = 0, x1 = pic.Width - 1, y1 = pic.Height - 1;
    }
    int side = std::max(x1 - x0 + 1, y1 - y0 + 1);
    side += std::max(2, side / 20) * 2;
    Square sq;
    sq.Side = side;
    sq.X = (x0 + x1 + 1 - side) / 2;
    sq.Y = (y0 + y1 + 1 - side) / 2;
    // Keep the square inside the picture along an axis where it fits.
    if (side <= pic.Width) sq.X = std::clamp(sq.X, 0, pic.Width - side);
    if (side <= pic.Height) sq.Y = std::clamp(sq.Y, 0, pic.Height - side);
    return sq;
}

// Area-weighted scaling of the square to size × size, in premultiplied alpha.
std::vector<uint8_t> Scale(const Picture& pic, const Square& sq, int size) {
    std::vector<uint8_t> out(size_t(size) * size * 4);
    double step = double(sq.Side) / size;
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            double fy0 = sq.Y + oy * step, fy1 = fy0 + step;
            double fx0 = sq.X + ox * step, fx1 = fx0 + step;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int y = int(std::floor(fy0)); y < fy1; ++y) {
                double wy = std::min<double>(y + 1, fy1) - std::max<double>(y, fy0);
                for (int x = int(std::floor(fx0)); x < fx1; ++x) {
                    double w = wy * (std::min<double>(x + 1, fx1) - std::max<double>(x, fx0));
                    if (w <= 0) continue;
                    area += w;
                    if (x < 0 || y < 0 || x >= pic.Width || y >= pic.Height) continue;
                    const uint8_t* p = &pic.Rgba[(size_t(y) * pic.Width + x) * 4];
                    double a = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * a * p[c];
                    sum[3] += w * p[3];
                }
            }
            uint8_t* o = &out[(size_t(oy) * size + ox) * 4];
            if (area <= 0 || sum[3] <= 0) continue;
            double alpha = sum[3] / area;
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::clamp(sum[c] / area * 255.0 / alpha + 0.5, 0.0, 255.0));
            o[3] = uint8_t(std::clamp(alpha + 0.5, 0.0, 255.0));
        }
    return out;
}

bool WriteRgba(const char* name, const std::vector<uint8_t>& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, name, 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace icon

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: make_icon FRAME.png SIZE OUT.png [SIZE OUT.png]...\n");
        return 2;
    }
    icon::Picture pic;
    if (!icon::ReadIndexed(argv[1], pic) || pic.Width == 0 || pic.Height == 0) {
        std::fprintf(stderr, "make_icon: %s is not an indexed PNG picture\n", argv[1]);
        return 1;
    }
    icon::Square sq = icon::FindSquare(pic);
    for (int i = 2; i + 1 < argc; i += 2) {
        int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
            return 2;
        }
        if (!icon::WriteRgba(argv[i + 1], icon::Scale(pic, sq, size), size)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
