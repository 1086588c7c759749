#include "image/gif_writer.h"

#include <gif_lib.h>

#include <cstring>

#include "image/pacing.h"
#include "platform/errors.h"
#include "platform/staged_file.h"

namespace image {

struct GifOutput {
    GifFileType* File = nullptr;
    plat::StagedFile Staged;        // what File writes to: the GIF gets its name when complete
    std::vector<uint8_t> Pending;   // bytes not yet written to Staged
    std::string WriteReason;        // of the first write to Staged that failed
    int Width = 0, Height = 0;
    std::vector<uint8_t> Previous;  // the picture as shown after the last frame
    bool First = true;
};

namespace {

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "GIF encoding failed";
}

// A write that failed is told by the reason of its errno, as the other
// tools tell it; giflib's own words only for what giflib alone knows.
std::string Reason(const GifOutput* gif, int code) {
    return gif->WriteReason.empty() ? GifError(code) : gif->WriteReason;
}

// Writes the pending bytes to the staged file; false once a write failed.
bool WritePending(GifOutput* gif) {
    if (!gif->WriteReason.empty()) return false;
    std::string why;
    const bool ok = plat::WriteStaged(gif->Staged, gif->Pending.data(), gif->Pending.size(), &why);
    gif->Pending.clear();
    if (!ok) gif->WriteReason = why.empty() ? "write failed" : why;
    return ok;
}

bool Fail(GifOutput* gif, std::string* error) {
    if (error) *error = Reason(gif, gif->File ? gif->File->Error : 0);
    return false;
}

// giflib's output function: the bytes go to the staged file of the
// GifOutput, 64 KiB at a time.
int WriteBytes(GifFileType* f, const GifByteType* bytes, int n) {
    auto* gif = static_cast<GifOutput*>(f->UserData);
    if (!gif->WriteReason.empty()) return 0;
    gif->Pending.insert(gif->Pending.end(), bytes, bytes + n);
    if (gif->Pending.size() >= 65536 && !WritePending(gif)) return 0;
    return n;
}

bool PutLoopExtension(GifFileType* f) {
    static const uint8_t app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const uint8_t loop[] = {1, 0, 0};  // sub-block 1: repeat forever
    return EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(f, sizeof app, app) == GIF_OK &&
           EGifPutExtensionBlock(f, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(f) == GIF_OK;
}

}  // namespace

int PacedDelay(uint64_t i, int rate) {
    // End of frame i at (i + 1) / rate seconds, rounded to centiseconds.
    return int(PacedTime(i + 1, rate, 100) - PacedTime(i, rate, 100));
}

uint64_t DueFrame(uint64_t j, int rate, int delay) {
    return uint64_t((unsigned __int128)j * unsigned(delay) * unsigned(rate) / 100);
}

GifOutput* OpenGif(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                   std::string* error) {
    auto* gif = new GifOutput;
    if (!plat::StageFile(gif->Staged, path, error)) {
        delete gif;
        return nullptr;
    }
    int code = 0;
    GifFileType* f = EGifOpen(gif, WriteBytes, &code);
    if (!f) {
        if (error) *error = Reason(gif, code);
        delete gif;
        return nullptr;
    }
    gif->File = f;
    gif->Width = width;
    gif->Height = height;
    gif->Previous.assign(size_t(width) * height, 0);
    EGifSetGifVersion(f, true);

    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {
        size_t at = size_t(i) * 3;
        colors[i].Red = at + 2 < rgb.size() ? rgb[at] : 0;
        colors[i].Green = at + 2 < rgb.size() ? rgb[at + 1] : 0;
        colors[i].Blue = at + 2 < rgb.size() ? rgb[at + 2] : 0;
    }
    ColorMapObject* map = GifMakeMapObject(256, colors);
    bool ok = map && EGifPutScreenDesc(f, width, height, 8, 0, map) == GIF_OK && PutLoopExtension(f);
    GifFreeMapObject(map);
    if (!ok) {
        Fail(gif, error);
        DropGif(gif);
        return nullptr;
    }
    return gif;
}

bool AddGifFrame(GifOutput* gif, const uint8_t* pixels, int delay, std::string* error) {
    const int w = gif->Width, h = gif->Height;
    uint8_t* prev = gif->Previous.data();

    // The rectangle that changed (the whole picture for the first frame).
    int left = 0, top = 0, right = w - 1, bottom = h - 1;
    if (!gif->First) {
        left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; ++y) {
            const uint8_t* a = pixels + size_t(y) * w;
            const uint8_t* b = prev + size_t(y) * w;
            if (std::memcmp(a, b, size_t(w)) == 0) continue;
            int x0 = 0, x1 = w - 1;
            while (a[x0] == b[x0]) ++x0;
            while (a[x1] == b[x1]) --x1;
            if (x0 < left) left = x0;
            if (x1 > right) right = x1;
            if (top > y) top = y;
            bottom = y;
        }
        if (right < 0) left = top = right = bottom = 0;  // nothing changed: one unchanged pixel
    }
    const int rw = right - left + 1, rh = bottom - top + 1;

    // A colour that none of the changed pixels uses stands for "unchanged".
    int transparent = -1;
    if (!gif->First) {
        bool used[256] = {};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                size_t at = size_t(y) * w + x;
                if (pixels[at] != prev[at]) used[pixels[at]] = true;
            }
        for (int c = 255; c >= 0 && transparent < 0; --c)
            if (!used[c]) transparent = c;
    }

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = transparent < 0 ? NO_TRANSPARENT_COLOR : transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif->File, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK ||
        EGifPutImageDesc(gif->File, left, top, rw, rh, false, nullptr) != GIF_OK)
        return Fail(gif, error);

    std::vector<GifPixelType> line(static_cast<size_t>(rw));
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* a = pixels + size_t(y) * w + left;
        const uint8_t* b = prev + size_t(y) * w + left;
        for (int x = 0; x < rw; ++x) line[x] = (transparent >= 0 && a[x] == b[x]) ? GifPixelType(transparent) : a[x];
        if (EGifPutLine(gif->File, line.data(), rw) != GIF_OK) return Fail(gif, error);
    }
    std::memcpy(prev, pixels, gif->Previous.size());
    gif->First = false;
    return true;
}

bool CloseGif(GifOutput* gif, std::string* error) {
    int code = 0;
    bool ok = EGifCloseFile(gif->File, &code) == GIF_OK;
    gif->File = nullptr;
    if (!ok && error) *error = Reason(gif, code);
    if (ok && !WritePending(gif)) {
        ok = false;
        if (error) *error = gif->WriteReason;
    }
    if (ok) ok = plat::CommitStaged(gif->Staged, error);
    delete gif;
    return ok;
}

void DropGif(GifOutput* gif) {
    if (!gif) return;
    if (gif->File) EGifCloseFile(gif->File, nullptr);
    delete gif;
}

}  // namespace image
