#include "tools/shpimport/write_scene.h"

#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "scene/loader.h"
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

void Write(const std::string& path, const std::string& bytes, const std::string& shown) {
    try {
        plat::WriteWholeFile(path, bytes, "shpimport.write");
    } catch (const plat::RuntimeError& e) {
        throw ImportError{"cannot write " + shown + ": " + e.Reason};
    }
}

}  // namespace

std::vector<OutFile> SceneSetFiles(const SceneSet& set) {
    std::vector<OutFile> out;
    for (const SceneFile& f : set.Files) out.push_back({f.Name, f.Text});
    const auto pcx = [&set](int w, int h, const std::vector<uint8_t>& indices) {
        const std::vector<uint8_t> b = texture::EncodeTexture(w, h, indices, set.Palette);
        return std::string(b.begin(), b.end());
    };
    for (const TextureFile& t : set.Textures) out.push_back({t.Name, pcx(t.Width, t.Height, t.Indices)});
    out.push_back({plat::Slashes(scene::PaletteFileName), pcx(1, 1, {1})});
    return out;
}

std::vector<OutFile> SourceFiles(const std::vector<roundtrip::SourceFile>& files) {
    std::vector<OutFile> out;
    for (const roundtrip::SourceFile& f : files) out.push_back({f.Name, f.Bytes});
    return out;
}

void WriteFolder(const std::vector<OutFile>& files, const std::string& outDir) {
    std::error_code ec;
    fs::path out = fs::path(outDir).lexically_normal();
    if (!out.has_filename()) out = out.parent_path();
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) throw ImportError{"cannot write " + outDir + ": it is a file"};
        if (!fs::is_empty(out, ec)) throw ImportError{"cannot write " + outDir + ": it exists and is not empty (nothing is replaced)"};
    }
    const std::string parent = out.has_parent_path() ? out.parent_path().string() : ".";
    int err = 0;
    Scratch scratch{plat::CreateScratchFolder(parent, ".shpimport-", err)};
    if (scratch.Path.empty()) throw ImportError{"cannot write " + outDir + ": " + plat::ReasonText(err)};
    for (const OutFile& f : files) {
        if (!roundtrip::SafeName(f.Path)) throw ImportError{"a file name that leads out of " + outDir + ": " + f.Path};
        const std::string path = plat::Slashes(f.Path);
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) {
            fs::create_directories(scratch.Path + "/" + path.substr(0, slash), ec);
            if (ec) throw ImportError{"cannot write " + outDir + "/" + path.substr(0, slash) + ": " + ec.message()};
        }
        Write(scratch.Path + "/" + path, f.Bytes, outDir + "/" + path);
    }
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
