/*
 * Checks how pictures become 256x256 textures: the fold of a 320x200 picture, the scaling of other
 * sizes, the list that keeps one texture per exact name, and what happens when a file is missing
 * or cut short. The fixture writes PCX files into a scratch directory and makes it the current
 * one, so the tests can ask for relative names. FindTexture adds what it builds to the list under
 * S.Root, and Count walks that list. Pixel values come from Mark, so a test works out which source
 * pixel a texel should show and compares the two.
 */
#include "scene/texture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/pcx.h"
#include "image/pcx_writer.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "tests/support/temp_dir.h"

using namespace scene;

namespace {

// Pixel (x, y) of the test pictures: non-zero and telling of its place.
uint8_t Mark(int x, int y) { return uint8_t((x * 7 + y * 13) % 251 + 1); }

// Pixels go in row by row, (x, y) at y * w + x: in a picture 320 wide, (1, 2) is element 641. Mark
// gives 1 to 251, so a 0 in a texture built from such a picture means that no pixel was put there.
std::vector<uint8_t> PictureFile(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = Mark(x, y);
    return image::EncodePcx(w, h, px.data(), nullptr);
}

struct Store : scene::OwnedScene {
    int Count() const {
        int n = 0;
        for (Texture* t = Root.Textures.Head; t; t = t->Next) ++n;
        return n;
    }
};

class TextureStore : public testing::Test {
protected:
    testsupport::TempDir Dir;
    std::unique_ptr<testsupport::InDirectory> In;
    Store S;
    void SetUp() override {
        Dir.Write("GRAPHICS/FOLD.PCX", PictureFile(320, 200));
        Dir.Write("wide.pcx", PictureFile(320, 240));
        Dir.Write("small.pcx", PictureFile(128, 128));
        Dir.Write("exact.pcx", PictureFile(256, 256));
        In = std::make_unique<testsupport::InDirectory>(Dir.Path);
    }
    // Leaves the scratch directory before Dir's destructor removes it.
    void TearDown() override { In.reset(); }
};

TEST_F(TextureStore, FoldsA320x200Picture) {
    Texture* t = FindTexture(S.Root.Textures, "GRAPHICS\\FOLD.PCX");
    ASSERT_NE(t, nullptr);
    auto texel = [&](int c, int r) { return t->Pixels[r * 256 + c]; };
    // Each case is texel column, texel row, picture x, picture y. The left 256 columns stay in
    // place for rows 0 to 191. The strip x = 256..319 is cut into three 64x64 tiles laid side by
    // side from row 192: texel (191, 255) is in tile 2 at offset (63, 63), so it shows x = 256 +
    // 63 = 319 and y = 2 * 64 + 63 = 191.
    const int cases[][4] = {{0, 0, 0, 0},       {255, 191, 255, 191}, {0, 192, 256, 0},
                            {63, 255, 319, 63}, {64, 192, 256, 64},   {191, 255, 319, 191}};
    for (auto& c : cases) EXPECT_EQ(texel(c[0], c[1]), Mark(c[2], c[3])) << c[0] << "," << c[1];
    // Three tiles fill columns 0 to 191 only, so the last 64x64 corner has no source and stays 0.
    for (int r = 192; r < 256; ++r)
        for (int c = 192; c < 256; ++c) ASSERT_EQ(texel(c, r), 0) << c << "," << r;
}

TEST_F(TextureStore, ScalesEveryOtherSize) {
    Texture* wide = FindTexture(S.Root.Textures, "wide.pcx");
    ASSERT_NE(wide, nullptr);
    // Column 255 * 320 / 256 rounds down to 318 and row 255 * 240 / 256 to 239. A fold would have
    // left this corner texel at 0.
    EXPECT_EQ(wide->Pixels[255 * 256 + 255], Mark(318, 239));  // scaled, not folded
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) ASSERT_EQ(wide->Pixels[r * 256 + c], Mark(c * 320 / 256, r * 240 / 256));

    Texture* small = FindTexture(S.Root.Textures, "small.pcx");
    ASSERT_NE(small, nullptr);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) ASSERT_EQ(small->Pixels[r * 256 + c], Mark(c / 2, r / 2));

    Texture* exact = FindTexture(S.Root.Textures, "exact.pcx");
    ASSERT_NE(exact, nullptr);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) ASSERT_EQ(exact->Pixels[r * 256 + c], Mark(c, r));
}

TEST_F(TextureStore, EmptyPictureGivesAnAllZeroTexture) {
    Dir.Write("empty.pcx", image::EncodePcx(0, 5, nullptr, nullptr));
    Texture* t = FindTexture(S.Root.Textures, "empty.pcx");
    ASSERT_NE(t, nullptr);
    for (uint8_t v : t->Pixels) ASSERT_EQ(v, 0);
}

TEST_F(TextureStore, OneTexturePerExactName) {
    // Taken before the first lookup, so the difference below covers the texture and whatever the
    // lookup left charged.
    const uint64_t before = plat::ChargedMemory();
    Texture* a = FindTexture(S.Root.Textures, "wide.pcx");
    EXPECT_EQ(FindTexture(S.Root.Textures, "wide.pcx"), a);
    EXPECT_EQ(S.Count(), 1);
    // The decoded picture is released once the texture is built.
    EXPECT_EQ(plat::ChargedMemory() - before, sizeof(Texture));

    // The same file under another spelling is another texture.
    Texture* b = FindTexture(S.Root.Textures, "WIDE.PCX");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->Name, "WIDE.PCX");
    EXPECT_EQ(std::memcmp(a->Pixels, b->Pixels, sizeof a->Pixels), 0);
    EXPECT_EQ(S.Count(), 2);

    // Each object keeps its own list.
    Store other;
    EXPECT_NE(FindTexture(other.Root.Textures, "wide.pcx"), a);
}

TEST_F(TextureStore, MissingFilesGiveNoTexture) {
    EXPECT_EQ(FindTexture(S.Root.Textures, "later.pcx"), nullptr);
    EXPECT_EQ(FindTexture(S.Root.Textures, ""), nullptr);
    EXPECT_EQ(FindTexture(S.Root.Textures, "GRAPHICS"), nullptr);  // a directory is not a file
    EXPECT_EQ(S.Root.Textures.Head, nullptr);
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("GRAPHICS"));
    EXPECT_FALSE(FileExists("/dev/zero"));  // would never end
    ASSERT_EQ(::mkfifo((Dir.Path + "/pipe.pcx").c_str(), 0600), 0);
    EXPECT_FALSE(FileExists("pipe.pcx"));    // and must not block
    EXPECT_EQ(FindTexture(S.Root.Textures, "/dev/zero"), nullptr);
    // The fixture wrote GRAPHICS/FOLD.PCX, so names are matched without regard to case.
    EXPECT_TRUE(FileExists("graphics/fold.pcx"));
    // Asking again tries the file again.
    Dir.Write("later.pcx", PictureFile(4, 4));
    EXPECT_NE(FindTexture(S.Root.Textures, "later.pcx"), nullptr);
    // Only the last lookup added to the list; a failed one leaves no entry that would hide the
    // file once it appears.
    EXPECT_EQ(S.Count(), 1);
}

TEST_F(TextureStore, UnreadablePictureIsARuntimeErrorAndLeavesTheList) {
    // Sixty bytes end inside the 128-byte PCX header, so decoding runs out of data. The code
    // starts at 0, so a lookup that throws nothing fails the check too.
    Dir.Write("short.pcx", std::vector<unsigned char>(60, 0));
    int code = 0;
    try {
        FindTexture(S.Root.Textures, "short.pcx");
    } catch (const plat::RuntimeError& e) {
        code = e.Code;
    }
    EXPECT_EQ(code, plat::ErrReadPastEnd);
    EXPECT_EQ(S.Root.Textures.Head, nullptr);
}

TEST(TextureBuild, HugeHeaderOnASmallFileBuildsCheaply) {
    // 65535x65535 claimed, one run of data: the texture samples zero rows.
    std::vector<uint8_t> f(128, 0);
    // The largest x and y are stored low byte first: 0xFFFE is 65534, and counting from 0 that
    // makes 65535 columns and rows.
    f[8] = 0xFE, f[9] = 0xFF, f[10] = 0xFE, f[11] = 0xFF;
    f[65] = 1;
    f[66] = f[67] = 0xFF;
    // A byte with its two top bits set is a run length, here 9, and the next byte is the value:
    // pixels 0 to 8 of the first row are 3. Texel 1 samples x = 65535 / 256 = 255, past the run.
    f.push_back(0xC9);
    f.push_back(3);
    image::PcxImage* image = nullptr;
    image::DecodePcx(f.data(), f.size(), image);
    auto texture = std::make_unique<Texture>();
    BuildTexture(*texture, *image);
    image::FreeImage(image);
    EXPECT_EQ(texture->Pixels[0], 3);  // pixel (0, 0)
    EXPECT_EQ(texture->Pixels[1], 0);  // pixel (255, 0)
    EXPECT_EQ(texture->Pixels[256], 0);
}

}  // namespace
