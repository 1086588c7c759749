/*
 * Brings finished bytes into a staged folder and chooses the names of the picture files beside the
 * main one. BeginStaging comes first, then StageFile for each file. Problems reported by the
 * platform layer pass through Failed and leave as WriteFailure, which WriteFailureCode and
 * WriteFailureReason later turn into a number and a text.
 */
#include "tools/shpexport/files.h"

#include <algorithm>
#include <cerrno>

#include "image/picture_io.h"
#include "platform/errors.h"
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
    // Also reached with Errno 0, as when the PNG encoder fails.
    return plat::ErrWriteFailed;
}

std::string WriteFailureReason(const WriteFailure& failure) {
    return failure.Errno ? plat::ReasonText(failure.Errno) : failure.Reason;
}

void Failed(const plat::WriteProblem& problem) { throw WriteFailure{problem.Path, problem.Errno, problem.Reason}; }

void BeginStaging(plat::StagedFolder& staging, const std::string& outPath) {
    const size_t slash = outPath.rfind('/');
    // "/a/b.glb" gives "/a" and "b.glb" gives "."; "/b.glb" needs its own case, because cutting at
    // position 0 would leave an empty name.
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : outPath.substr(0, slash);
    plat::WriteProblem problem;
    if (!plat::StageFilesIn(staging, dir, ".shpexport-", &problem)) {
        // Names the output the user asked for in place of the scratch folder.
        problem.Path = outPath;
        Failed(problem);
    }
}

void StageFile(plat::StagedFolder& staging, const std::string& name, const std::string& bytes) {
    plat::WriteProblem problem;
    if (!plat::WriteFolderFile(staging, name, bytes.data(), bytes.size(), &problem)) Failed(problem);
}

std::string PngBytes(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> png;
    std::string why;
    if (!image::EncodeRgbaPng(width, height, rgba.data(), png, &why)) throw WriteFailure{"", 0, why};
    return std::string(png.begin(), png.end());
}

std::vector<std::string> PictureFileNames(const ExportScene& scene, const std::string& stem) {
    std::vector<std::string> names;
    for (const Picture& pic : scene.Pictures) {
        std::string base = pic.Name;
        const size_t slash = base.find_last_of("\\/");
        if (slash != std::string::npos) base = base.substr(slash + 1);
        const size_t dot = base.find('.');
        // Cuts at the first dot, so "TEX\WALL.OLD.PCX" becomes "WALL".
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
        // Each numbered candidate is tested again, since a picture may already own that name. With
        // stem "out", "A\WALL.PCX" and "B\wall.pcx" give "out-WALL.png" and "out-wall-2.png".
        for (int n = 2; isTaken(name); ++n) name = stem + "-" + clean + "-" + std::to_string(n) + ".png";
        names.push_back(name);
    }
    return names;
}

}  // namespace shpexport
