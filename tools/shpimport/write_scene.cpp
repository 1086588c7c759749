#include "tools/shpimport/write_scene.h"

#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "tools/shpimport/import_error.h"
#include "tools/texture/texture_file.h"

namespace shpimport {
namespace fs = std::filesystem;

namespace {

// Removes the scratch folder on every way out but the one that renamed it.
struct Scratch {
    std::string Path;
    ~Scratch() {
        if (Path.empty()) return;
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

void Write(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& shown) {
    try {
        plat::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()), "shpimport.write");
    } catch (const plat::RuntimeError& e) {
        throw ImportError{"cannot write " + shown + ": " + e.Reason};
    }
}

}  // namespace

void WriteSceneSet(const SceneSet& set, const std::string& outDir) {
    std::error_code ec;
    fs::path out = fs::path(outDir).lexically_normal();
    if (out.has_filename() == false) out = out.parent_path();
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) throw ImportError{"cannot write " + outDir + ": it is a file"};
        if (!fs::is_empty(out, ec)) throw ImportError{"cannot write " + outDir + ": it exists and is not empty (nothing is replaced)"};
    }
    const std::string parent = out.has_parent_path() ? out.parent_path().string() : ".";
    int err = 0;
    Scratch scratch{plat::CreateScratchFolder(parent, ".shpimport-", err)};
    if (scratch.Path.empty()) throw ImportError{"cannot write " + outDir + ": " + plat::ReasonText(err)};
    for (const SceneFile& f : set.Files)
        Write(scratch.Path + "/" + f.Name, std::vector<uint8_t>(f.Text.begin(), f.Text.end()), outDir + "/" + f.Name);
    for (const TextureFile& t : set.Textures)
        Write(scratch.Path + "/" + t.Name, texture::EncodeTexture(t.Width, t.Height, t.Indices, set.Palette), outDir + "/" + t.Name);
    fs::create_directory(scratch.Path + "/GRAPHICS", ec);
    if (ec) throw ImportError{"cannot write " + outDir + "/GRAPHICS: " + ec.message()};
    const std::vector<uint8_t> one{1};
    Write(scratch.Path + "/GRAPHICS/HOUSE.PCX", texture::EncodeTexture(1, 1, one, set.Palette), outDir + "/GRAPHICS/HOUSE.PCX");
    // The scratch folder is private to this user; the scene is not.
    fs::permissions(scratch.Path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec, ec);
    if (fs::exists(out, ec)) fs::remove(out, ec);  // empty, as checked
    fs::rename(scratch.Path, out, ec);
    if (ec) throw ImportError{"cannot write " + outDir + ": " + ec.message()};
    scratch.Path.clear();
}

}  // namespace shpimport
