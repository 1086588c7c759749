#include "tools/shpexport/files.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/letter_case.h"

namespace shpexport {

int WriteFailureCode(const WriteFailure& failure) {
    switch (failure.Errno) {
        case ENOENT:
        case ENOTDIR:
            return plat::ErrFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return plat::ErrAccessDenied;
    }
    return plat::ErrWriteFailed;
}

std::string WriteFailureReason(const WriteFailure& failure) {
    return failure.Errno ? plat::ReasonText(failure.Errno) : failure.Reason;
}

namespace {

[[noreturn]] void Fail(const std::string& path, int err) { throw WriteFailure{path, err, ""}; }

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Staging::~Staging() {
    if (Scratch.empty()) return;
    for (const std::string& name : Names) plat::RemoveEntry(Scratch + "/" + name);
    plat::RemoveEntry(Scratch);
}

void BeginStaging(Staging& staging, const std::string& outPath) {
    staging.Dir = DirectoryOf(outPath);
    int err = 0;
    staging.Scratch = plat::CreateScratchFolder(staging.Dir, ".shpexport-", err);
    if (staging.Scratch.empty()) Fail(outPath, err);
}

void StageFile(Staging& staging, const std::string& name, const std::string& bytes) {
    const std::string path = staging.Scratch + "/" + name;
    const std::string shown = staging.Dir + "/" + name;
    FILE* f = plat::OpenForWriting(path);
    if (!f) Fail(shown, errno);
    staging.Names.push_back(name);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) Fail(shown, err ? err : EIO);
}

void StageWrittenFile(Staging& staging, const std::string& name) { staging.Names.push_back(name); }

void RenameStaged(Staging& staging, const std::string& from, const std::string& to) {
    for (std::string& name : staging.Names) {
        if (name != from) continue;
        if (const int err = plat::RenameReplacing(staging.Scratch + "/" + from, staging.Scratch + "/" + to); err != 0)
            Fail(staging.Dir + "/" + to, err);
        name = to;
        return;
    }
}

void CommitStaging(Staging& staging) {
    // A directory in the way of any file stops the export before a single
    // file is put in place.
    for (const std::string& name : staging.Names) {
        const std::string target = staging.Dir + "/" + name;
        if (plat::IsFolderEntry(target)) Fail(target, EISDIR);
    }
    // Should a rename still fail, the files of this export that are in
    // place already are taken away again: an export is there whole or not.
    std::vector<std::string> placed;
    for (const std::string& name : staging.Names) {
        const std::string target = staging.Dir + "/" + name;
        if (const int err = plat::RenameReplacing(staging.Scratch + "/" + name, target); err != 0) {
            for (const std::string& done : placed) plat::RemoveEntry(done);
            Fail(target, err);
        }
        placed.push_back(target);
    }
    staging.Names.clear();
}

namespace {
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushPng(png_structp) {}
}  // namespace

std::string EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw WriteFailure{"", 0, "PNG encoding failed"};
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * size_t(width) * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::string> PictureFileNames(const ExportScene& scene, const std::string& stem) {
    std::vector<std::string> names;
    for (const Picture& pic : scene.Pictures) {
        std::string base = pic.Name;
        const size_t slash = base.find_last_of("\\/");
        if (slash != std::string::npos) base = base.substr(slash + 1);
        const size_t dot = base.find('.');
        if (dot != std::string::npos) base = base.substr(0, dot);
        std::string clean;
        for (char c : base)
            if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') &&
                clean.size() < 64)
                clean += c;
        if (clean.empty()) clean = "texture";
        std::string name = stem + "-" + clean + ".png";
        const auto isTaken = [&names](const std::string& candidate) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return plat::SameIgnoringCase(n, candidate); });
        };
        for (int n = 2; isTaken(name); ++n) name = stem + "-" + clean + "-" + std::to_string(n) + ".png";
        names.push_back(name);
    }
    return names;
}

}  // namespace shpexport
