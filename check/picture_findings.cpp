/*
 * Examines the bytes of a picture file and puts into words what is wrong with them.
 * FindPictureFindings is the shared first step: it tests the size, then the first byte, and only
 * then the header, the rows and the palette. TextureProblems and PalettePictureProblems turn its
 * result into messages, both stopping early at a file that is not PCX. Only the texture side goes
 * on to decode pixels and compare palettes, and only when the scene's colours are given.
 */
#include "check/picture_findings.h"

#include <array>

#include "image/file_kind.h"
#include "image/pcx.h"
#include "platform/errors.h"

namespace check {

namespace {

// "a PNG picture, not a PCX picture", or empty for a PCX file.
std::string NotPcx(const std::vector<uint8_t>& file) {
    // One matching byte is enough to pass as PCX. An empty file passes too, which keeps file[0]
    // from being read.
    if (file.empty() || file[0] == image::PcxManufacturer) return std::string();
    if (const char* kind = image::PictureKindOf(file.data(), file.size()))
        return std::string("a ") + kind + " picture, not a PCX picture";
    return "not a PCX picture (a PCX file starts with the byte 10)";
}

// The picture's form in words, or empty for 8 bits per pixel in one plane.
std::string FormWords(const image::PcxHeader& h) {
    const unsigned bits = h.BitsPerPixel, planes = h.NPlanes;
    if (bits == 8 && planes == 1) return std::string();
    if (bits == 8 && (planes == 3 || planes == 4))
        return std::to_string(8 * planes) + "-bit colour in " + std::to_string(planes) + " planes";
    // Other forms are spelt out, and the planes are named only when there is more than one: 1 bit
    // in 4 planes gives "1 bit per pixel in 4 planes".
    std::string m = bits == 1 ? std::string("1 bit per pixel") : std::to_string(bits) + " bits per pixel";
    if (planes != 1) m += " in " + std::to_string(planes) + " planes";
    return m;
}

// How the viewer reads a texture of that form.
std::string FormEffect(const image::PcxHeader& h) {
    // Called only when FormWords gave text, so at least one of the two tests below holds and the
    // result is not empty. For 4 bits in one plane, 8 / 4 gives "each byte of 2 pixels"; depths
    // other than 1, 2 and 4 get no pixel count.
    const unsigned bits = h.BitsPerPixel;
    std::string m;
    if (h.NPlanes != 1) m = "only the first plane is read";
    if (bits != 8) {
        const std::string each = bits == 1 || bits == 2 || bits == 4
                                     ? "each byte of " + std::to_string(8 / bits) + " pixels is read as one pixel"
                                     : "each byte is read as one pixel";
        m += m.empty() ? each : ", and " + each;
    }
    return m;
}

// The colours other than 0 that the picture's decoded rows use, and how
// many of them its own palette shows otherwise than scene; the pixels of
// colour 0, and whether its own palette gives colour 0 another colour
// than scene's (a picture made without the viewer's transparency in mind).
struct PaletteUse {
    uint32_t Used = 0;
    uint32_t Differ = 0;
    uint64_t Pixels = 0, Zero = 0;
    bool ZeroVisible = false;
    std::array<uint8_t, 3> OwnZero{};
};

bool SameOnScreen(const image::Palette& own, const image::Palette& scene, size_t c) {
    for (size_t k = 0; k < 3; ++k)
        if (own[3 * c + k] != scene[3 * c + k]) return false;
    return true;
}

// The palette is found by counting back from the end of the file, so the file must hold at least
// PaletteBytes; TextureProblems calls this only when NoPalette is false.
PaletteUse ComparePalettes(const std::vector<uint8_t>& file, const image::Palette& scene) {
    PaletteUse u;
    image::OwnedImage owned;
    try {
        image::DecodePcx(file.data(), file.size(), owned.Image);
    } catch (const plat::RuntimeError&) {
        // Still all zero and false here, so the caller adds no palette message.
        return u;  // the load reports it
    }
    const image::PcxImage* picture = owned.Image;
    std::array<bool, 256> used{};
    const size_t pixels = size_t(picture->Rows) * picture->Width;
    for (size_t i = 0; i < pixels; ++i) {
        used[picture->Pixels[i]] = true;
        u.Zero += picture->Pixels[i] == 0;
    }
    u.Pixels = pixels;
    const image::StoredPalette stored = image::StoredPaletteAt(file.data() + file.size() - image::PaletteBytes);
    const image::Palette own = image::ViewerPalette(stored);
    // Starts at 1 because colour 0 is judged apart, by Zero and ZeroVisible.
    for (size_t c = 1; c < 256; ++c) {
        if (!used[c]) continue;
        ++u.Used;
        u.Differ += !SameOnScreen(own, scene, c);
    }
    u.ZeroVisible = !SameOnScreen(own, scene, 0);
    // Taken from the stored bytes, not from own, so the message quotes the file's components
    // rather than the converted ones that were compared.
    u.OwnZero = {stored[0], stored[1], stored[2]};
    return u;
}

}  // namespace

PictureFindings FindPictureFindings(const std::vector<uint8_t>& file) {
    PictureFindings f;
    // Must come before the header is parsed, which needs PcxHeaderBytes bytes.
    if (file.size() < image::PcxHeaderBytes) return f;
    f.NotPcx = NotPcx(file);
    if (!f.NotPcx.empty()) return f;
    const image::PcxHeader h = image::ParsePcxHeader(file.data());
    f.Form = FormWords(h);
    if (!f.Form.empty()) f.FormEffect = FormEffect(h);
    const uint32_t height = image::PcxHeight(h);
    // A count of complete lines is also the number, from 0, of the first row that is not complete:
    // 57 complete lines are rows 0 to 56, so the message says row 57.
    const uint32_t rows = image::PcxCompleteLines(h, file.data() + image::PcxHeaderBytes,
                                                  image::PcxEncodedBytes(file.data(), file.size()));
    if (rows < height)
        f.DataEnds = "the picture data ends at row " + std::to_string(rows) + " of " + std::to_string(height) +
                     ": the rows from there on are blank or garbage";
    f.NoPalette = !image::PcxHasPalette(file.data(), file.size());
    return f;
}

std::vector<std::string> TextureProblems(const std::vector<uint8_t>& file, const image::Palette* scene) {
    std::vector<std::string> out;
    const PictureFindings f = FindPictureFindings(file);
    if (!f.NotPcx.empty()) {
        out.push_back(f.NotPcx + ": the face shows whatever its bytes decode to");
        return out;
    }
    if (!f.Form.empty())
        out.push_back(f.Form + ": " + f.FormEffect + " (the viewer reads 8 bits per pixel in one plane)");
    if (!f.DataEnds.empty()) out.push_back(f.DataEnds);
    // The size is tested again because a short file leaves Form empty and NoPalette false, just as
    // a good picture does.
    if (file.size() >= image::PcxHeaderBytes && f.Form.empty() && scene && !f.NoPalette) {
        const PaletteUse u = ComparePalettes(file, *scene);
        if (u.Differ > 0) {
            // Differ is at least 1 and at most Used. Testing Used == 1 first avoids "all 1
            // colours"; 12 of 12 gives "all 12 colours", 3 of 12 gives "3 of the 12 colours".
            const std::string in = u.Used == 1          ? std::string("the one colour")
                                   : u.Differ == u.Used ? "all " + std::to_string(u.Used) + " colours"
                                                        : std::to_string(u.Differ) + " of the " +
                                                              std::to_string(u.Used) + " colours";
            out.push_back("its own palette differs from the scene's in " + in +
                          " it uses: the face shows the scene's colours, not its own");
        }
        // Independent of Differ: a picture painted wholly in colour 0 has Used 0 and can still get
        // this message.
        if (u.Zero > 0 && u.ZeroVisible)
            out.push_back(std::to_string(u.Zero) + " of its " + std::to_string(u.Pixels) +
                          (u.Pixels == 1 ? " pixel" : " pixels") +
                          " will be transparent: they use colour 0, which the viewer leaves transparent, though its "
                          "own palette gives colour 0 the colour (" +
                          std::to_string(u.OwnZero[0]) + ", " + std::to_string(u.OwnZero[1]) + ", " +
                          std::to_string(u.OwnZero[2]) + ")");
    }
    return out;
}

std::vector<std::string> PalettePictureProblems(const std::vector<uint8_t>& file) {
    std::vector<std::string> out;
    const std::string whatever = "the scene's colours are its last 768 bytes, whatever they hold";
    const PictureFindings f = FindPictureFindings(file);
    if (!f.NotPcx.empty()) {
        out.push_back(f.NotPcx + ": " + whatever);
        return out;
    }
    // No return here, so a wrong form and a missing palette can both be reported. DataEnds is
    // passed over, since the colours do not come from the rows.
    if (!f.Form.empty()) out.push_back(f.Form + ", where the palette picture needs 8 bits per pixel in one plane");
    if (f.NoPalette) out.push_back(std::string(NoPaletteWords) + ": " + whatever);
    return out;
}

}  // namespace check
