/*
 * Turns a built scene, or the files a model carried, into one list of paths and bytes, and puts
 * that list on the disk through a staged folder. StageOutFolder has to succeed first; WriteFolder
 * then fills the same folder object and commits it last. Problems reported by the staging calls
 * pass through Failed and become an ImportError that names the path and the reason.
 */
#include "tools/shpimport/write_scene.h"

#include "platform/files.h"
#include "scene/loader.h"
#include "tools/shpimport/import_error.h"
#include "tools/truecolour/texture_file.h"

namespace shpimport {

std::vector<OutFile> SceneSetFiles(const SceneSet& set) {
    std::vector<OutFile> out;
    for (const SceneFile& f : set.Files) out.push_back({f.Name, f.Text});
    const auto pcx = [&set](int w, int h, const std::vector<uint8_t>& indices) {
        const std::vector<uint8_t> b = truecolour::EncodeTexture(w, h, indices, set.Palette);
        return std::string(b.begin(), b.end());
    };
    for (const TextureFile& t : set.Textures) out.push_back({t.Name, pcx(t.Width, t.Height, t.Indices)});
    // The palette file is a picture of one pixel, index 1, encoded like the textures with the
    // set's palette.
    out.push_back({plat::Slashes(scene::PaletteFileName), pcx(1, 1, {1})});
    return out;
}

std::vector<OutFile> SourceFiles(const std::vector<roundtrip::SourceFile>& files) {
    std::vector<OutFile> out;
    // The slash added to a folder's name is what WriteFolder tells it by, so an empty folder is
    // made too.
    for (const roundtrip::SourceFile& f : files) out.push_back({f.Folder ? f.Name + "/" : f.Name, f.Bytes});
    return out;
}

namespace {

[[noreturn]] void Failed(const plat::WriteProblem& problem) {
    throw ImportError{"cannot write " + problem.Path + ": " + plat::ProblemReason(problem)};
}

}  // namespace

void StageOutFolder(plat::StagedFolder& folder, const std::string& outDir) {
    plat::WriteProblem problem;
    if (!plat::StageFolder(folder, outDir, ".shpimport-", &problem)) Failed(problem);
}

void WriteFolder(plat::StagedFolder& folder, const std::vector<OutFile>& files, const std::string& outDir) {
    plat::WriteProblem problem;
    for (const OutFile& f : files) {
        // Tested before this entry is written; earlier ones are still in the scratch folder, as
        // the commit comes after the loop.
        if (!roundtrip::SafeName(f.Path)) throw ImportError{"a file name that leads out of " + outDir + ": " + f.Path};
        const std::string path = plat::Slashes(f.Path);
        if (path.ends_with('/')) {
            if (!plat::MakeFolderIn(folder, path, &problem)) Failed(problem);
            continue;
        }
        if (!plat::WriteFolderFile(folder, path, f.Bytes.data(), f.Bytes.size(), &problem)) Failed(problem);
    }
    if (!plat::CommitFolder(folder, &problem)) Failed(problem);
}

}  // namespace shpimport
