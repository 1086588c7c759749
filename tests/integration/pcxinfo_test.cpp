/*
 * Runs the pcxinfo program on small PCX files built in memory and checks its exit code, its
 * listing, its warnings and the PNG pictures it writes. Header and Palette build the two ends of a
 * file, SmallPicture joins them around a few run-length coded bytes, and Listing gives the text
 * expected for such a header. A test writes these bytes into its own temporary directory, runs the
 * tool there and compares the results. PNG output is read back with libpng and compared with the
 * formula behind Palette. Several of the odd inputs are SmallPicture with one header byte or a few
 * data bytes changed.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"

using namespace testsupport;

namespace {

// Builds a 128-byte PCX header. The 16-bit fields are stored low byte first, so an xmax of 65534
// becomes FE FF. XMin, YMin and VDPI stay 0 and Listing expects them so: a change here needs the
// same change there.
std::string Header(int xmax, int ymax, int bytesPerLine) {
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    h[8] = char(xmax & 0xFF), h[9] = char(xmax >> 8);
    h[10] = char(ymax & 0xFF), h[11] = char(ymax >> 8);
    h[12] = char(300 & 0xFF), h[13] = char(300 >> 8);  // HDPI
    h[65] = 1;
    h[66] = char(bytesPerLine & 0xFF), h[67] = char(bytesPerLine >> 8);
    h[68] = 1;
    return h;
}

// Entry i is (i, 255 - i, i / 2), 8 bits per component.
std::string Palette() {
    std::string p;
    // Appends three bytes per entry, 768 in all. The 0C marker that goes before a palette is left
    // to the caller, so a test can leave it out.
    for (int i = 0; i < 256; ++i) p += {char(i), char(255 - i), char(i / 2)};
    return p;
}

// 3x2: row 0 is 7 7 7, row 1 is 1 C8 C8 (lines padded to 4 bytes).
std::string SmallPicture() {
    // C3 07 is a run of three 7s and 00 pads the row; 01 stands for itself, C2 C8 is a run of two
    // and 09 pads. C8 needs a run code because a byte with its two top bits set is read as a
    // count. The length 7 is given since the data holds a zero byte, at which a plain literal
    // would end.
    return Header(2, 1, 4) + std::string("\xC3\x07\x00\x01\xC2\xC8\x09", 7) + "\x0C" + Palette();
}

// The width and height are passed in rather than worked out from xmax and ymax, so the expected
// text does not rest on the same arithmetic as the tool's.
std::string Listing(const std::string& name, int xmax, int ymax, int bpl, int w, int h) {
    return name + "\n" + "Manufacturer: 10\nVersion:      5\nEncoding:     1\nBitsPerPixel: 8\n" +
           "XMin:         0\nYMin:         0\nXMax:         " + std::to_string(xmax) +
           "\nYMax:         " + std::to_string(ymax) + "\nHDPI:         300\nVDPI:         0\n" +
           "NPlanes:      1\nBytesPerLine: " + std::to_string(bpl) +
           "\nPaletteInfo:  1\nHScreenSize:  0\nVScreenSize:  0\n" + "Width:        " + std::to_string(w) +
           "\nHeight:       " + std::to_string(h) + "\n";
}

TEST(Pcxinfo, ListsHeadersAndDecodedSizes) {
    TempDir dir;
    // Asked for below with a backslash and in other letter case; the listing must repeat the name
    // as it was given.
    dir.Write("GRAPHICS/Small.pcx", SmallPicture());
    // A header that claims 65535x65535 over a few bytes of data.
    dir.Write("huge.pcx", Header(65534, 65534, 65535) + std::string(40, '\xFF'));
    // Forty FF bytes are twenty runs of 63, 1260 bytes in all, so the data of huge.pcx ends inside
    // its first row of 65535. The claimed size must neither fail the run nor keep it past its time
    // limit.
    ProgramResult r = RunTool("pcxinfo", {"graphics\\SMALL.PCX", "huge.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, Listing("graphics\\SMALL.PCX", 2, 1, 4, 3, 2) + "\n" +
                            Listing("huge.pcx", 65534, 65534, 65535, 65535, 65535));
    EXPECT_EQ(r.Stderr, "pcxinfo: huge.pcx: the picture data ends at row 0 of 65535: the rows from there on are blank or garbage\n");
}

TEST(Pcxinfo, WarnsWhenThePictureIsNotShownAsMeant) {
    TempDir dir;
    std::string planes = SmallPicture();
    planes[65] = 3;  // three planes of 4 bytes: the data runs out in row 0
    // Only the bit count in the header changes; the data still fills both rows, so the bit depth
    // is the one warning.
    std::string nibbles = SmallPicture();
    nibbles[3] = 4;
    std::string cut = SmallPicture();  // row 1 lost: the decoder runs into the palette
    // Takes out C2 C8 09, which leaves 01 as the only byte of a row of four.
    cut.erase(128 + 4, 3);
    // Longer than a header, so it is turned down for its first byte and not for its size.
    std::string noise(300, '\x58');
    struct Case {
        std::string Name, Bytes, Warnings;
        int Exit;
    };
    const std::vector<Case> cases = {
        {"ok.pcx", SmallPicture(), "", 0},
        {"planes.pcx", planes,
         "pcxinfo: planes.pcx: 24-bit colour in 3 planes: only the first plane is read\n"
         "pcxinfo: planes.pcx: the picture data ends at row 0 of 2: the rows from there on are blank or garbage\n",
         0},
        {"nibbles.pcx", nibbles,
         "pcxinfo: nibbles.pcx: 4 bits per pixel: each byte of 2 pixels is read as one pixel\n", 0},
        {"cut.pcx", cut, "pcxinfo: cut.pcx: the picture data ends at row 1 of 2: the rows from there on are blank or garbage\n", 0},
        {"noise.bin", noise, "pcxinfo: noise.bin: not a PCX picture (a PCX file starts with the byte 10)\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dir.Write(c.Name, c.Bytes);
        ProgramResult r = RunTool("pcxinfo", {c.Name}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
        EXPECT_EQ(r.ExitCode, c.Exit);
        EXPECT_EQ(r.Stderr, c.Warnings);
        EXPECT_EQ(r.Stdout.empty(), c.Exit != 0) << r.Stdout;  // no listing for what is no PCX file
        // The same file again with --png, which takes the output name first: warnings and exit
        // code must not depend on the kind of output.
        ProgramResult png = RunTool("pcxinfo", {"--png", c.Name + ".png", c.Name}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
        EXPECT_EQ(png.ExitCode, c.Exit);
        EXPECT_EQ(png.Stderr, c.Warnings);
    }
}

// Only a.pcx gives a listing, so the files that fail before, between and after must add no blank
// line. The exit code is the 2 of none.pcx, which fails first, although noise.bin alone would give
// 1.
TEST(Pcxinfo, ListingsAreSeparatedByOneBlankLineOnly) {
    TempDir dir;
    dir.Write("a.pcx", SmallPicture());
    dir.Write("noise.bin", std::string(200, '\x58'));
    ProgramResult r = RunTool("pcxinfo", {"none.pcx", "a.pcx", "noise.bin", "a.pcx", "none.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, Listing("a.pcx", 2, 1, 4, 3, 2) + "\n" + Listing("a.pcx", 2, 1, 4, 3, 2));
}

TEST(Pcxinfo, UnreadableFilesAreReportedAndTheRestListed) {
    TempDir dir;
    dir.Write("ok.pcx", SmallPicture());
    dir.Write("short.pcx", std::string(50, '\x01'));
    ProgramResult r = RunTool("pcxinfo", {"none.pcx", "ok.pcx", "short.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(r.ExitCode, 2);  // the first failure's run-time error
    // The search text stops at 0x because the address after it is not fixed.
    EXPECT_NE(r.Stderr.find("pcxinfo: cannot read none.pcx: no such file (Runtime error 2 at 0x"), std::string::npos)
        << r.Stderr;
    EXPECT_NE(r.Stderr.find("cannot read short.pcx: the file is 50 bytes, shorter than the 128-byte PCX header "
                                "(Runtime error 100"),
              std::string::npos)
        << r.Stderr;
    EXPECT_NE(r.Stdout.find("ok.pcx\nManufacturer: 10\n"), std::string::npos) << r.Stdout;

    // Alone, the short file gives 100, so the 2 above comes from none.pcx standing first.
    EXPECT_EQ(RunTool("pcxinfo", {"short.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true}).ExitCode, 100);
}

TEST(Pcxinfo, WritesAnIndexedPngWithTheFilesPalette) {
    TempDir dir;
    dir.Write("small.pcx", SmallPicture());
    ProgramResult r = RunTool("pcxinfo", {"--png", "out.png", "small.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir.Path + "/out.png").c_str())) << image.message;
    // Has to be checked before format is overwritten: until then it tells how the file is stored,
    // afterwards what libpng converts the pixels to.
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE works from the format, width and height, so the format must be set first.
    // Here it gives 3 * 2 * 3 = 18 bytes.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    // The decoded rows without their padding bytes 0 and 9. Index C8 is 200, whose colour is (200,
    // 55, 100).
    const int index[] = {7, 7, 7, 1, 0xC8, 0xC8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rgb[i * 3], index[i]) << i;
        EXPECT_EQ(rgb[i * 3 + 1], 255 - index[i]) << i;
        EXPECT_EQ(rgb[i * 3 + 2], index[i] / 2) << i;
    }

    // XMax 65535 with XMin 0 makes 65536 columns, which is 0 in 16 bits, and the picture counts as
    // empty. The option is given in its --png= form here.
    dir.Write("empty.pcx", Header(65535, 3, 4) + Palette());
    ProgramResult e = RunTool("pcxinfo", {"--png=e.png", "empty.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(e.ExitCode, 1);
    EXPECT_NE(e.Stderr.find("empty picture"), std::string::npos) << e.Stderr;
    EXPECT_EQ(RunTool("pcxinfo", {"--png", "x.png", "missing.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true}).ExitCode, 2);
}

// The colours as the file stores them, and a swatch of 16x16 cells of 24
// pixels, each in its colour with its number in it.
TEST(Pcxinfo, ListsAndDrawsThePalette) {
    TempDir dir;
    dir.Write("small.pcx", SmallPicture());
    ProgramResult r = RunTool("pcxinfo", {"--palette", "--png", "swatch.png", "small.pcx"},
                              {.WorkDir = dir.Path, .KeepStdinOpen = true});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
    std::string listed;
    for (int i = 0; i < 256; ++i)
        listed += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(255 - i) + " " +
                  std::to_string(i / 2) + "\n";
    EXPECT_EQ(r.Stdout, listed);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir.Path + "/swatch.png").c_str())) << image.message;
    ASSERT_EQ(image.width, 384u);
    ASSERT_EQ(image.height, 384u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    // A sample of cells with the first and the last among them. Number 200 is column 8 of row 12,
    // so its cell starts at (192, 288).
    for (int i : {0, 1, 17, 128, 200, 255}) {
        SCOPED_TRACE(i);
        const int left = (i % 16) * 24, top = (i / 16) * 24;
        // Turns a position inside the cell into the address of its three colour bytes in the whole
        // picture.
        auto at = [&](int x, int y) { return &rgb[(size_t(top + y) * 384 + size_t(left + x)) * 3]; };
        const uint8_t* corner = at(23, 23);  // below the number
        EXPECT_EQ(corner[0], i);
        EXPECT_EQ(corner[1], 255 - i);
        EXPECT_EQ(corner[2], i / 2);
        int ink = 0;
        // Counts the pixels in the cell's upper left part whose red differs from the cell's
        // colour; a blank cell would give 0.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) ink += at(x, y)[0] != i;
        EXPECT_GT(ink, 5) << "the number is drawn";
    }

    // Any file's last 768 bytes are what the viewer takes: listed, with a warning.
    dir.Write("plain.pcx", Header(0, 0, 2) + std::string(1, '\x05') + Palette());
    // The byte before this palette is 05 and not the 0C marker that SmallPicture writes, which
    // brings the warning.
    r = RunTool("pcxinfo", {"--palette", "plain.pcx"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.substr(0, 20), "0 0 255 0\n1 1 254 0\n") << r.Stdout;
    EXPECT_EQ(r.Stderr, "pcxinfo: plain.pcx: no 256-colour palette at its end: these are its last 768 bytes, which "
                        "the viewer takes as one\n");

    // 128 + 100 bytes cannot hold 768 palette bytes, hence code 100. The PNG is long enough with
    // its 1008 bytes but is refused with code 1.
    dir.Write("short.pcx", Header(0, 0, 2) + std::string(100, '\0'));
    dir.Write("a.png", "\x89PNG\r\n\x1a\n" + std::string(1000, '\0'));
    const struct {
        std::vector<std::string> Args;
        int Exit;
    } failing[] = {{{"--palette", "short.pcx"}, 100},
                   {{"--palette", "missing.pcx"}, 2},
                   {{"--palette", "a.png"}, 1},
                   {{"--palette", "small.pcx", "small.pcx"}, 2},
                   {{"--palette", "--png", "/no/such/dir/s.png", "small.pcx"}, 1}};
    for (const auto& f : failing) {
        SCOPED_TRACE(f.Args.back());
        r = RunTool("pcxinfo", f.Args, {.WorkDir = dir.Path, .KeepStdinOpen = true});
        EXPECT_EQ(r.ExitCode, f.Exit) << r.Stderr;
        EXPECT_NE(r.Stderr, "");
    }
}

TEST(Pcxinfo, OptionsAndUsage) {
    TempDir dir;
    ProgramResult help = RunTool("pcxinfo", {"--help"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Stdout.rfind("usage: pcxinfo FILE...", 0), 0u) << help.Stdout;
    EXPECT_NE(help.Stdout.find("8 bits"), std::string::npos);

    ProgramResult version = RunTool("pcxinfo", {"--version"}, {.WorkDir = dir.Path, .KeepStdinOpen = true});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Stdout, std::string("pcxinfo ") + SHPVIEW_VERSION + "\n");

    // The first element names its type so that the type of the braced list can be deduced; the
    // empty braces are a run without arguments. The last two are --png without a name and --png
    // with two pictures.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--frobnicate", "a.pcx"}, {}, {"--png"}, {"--png", "o.png", "a", "b"}}) {
        ProgramResult r = RunTool("pcxinfo", bad, {.WorkDir = dir.Path, .KeepStdinOpen = true});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Stderr.find("Try 'pcxinfo --help'."), std::string::npos) << r.Stderr;
        EXPECT_EQ(r.Stdout, "");
    }
}

}  // namespace
