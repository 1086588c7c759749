#include "tools/shpimport/write_scene.h"

#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "scene/loader.h"
#include "tools/shpimport/import_error.h"
#include "tools/truecolour/texture_file.h"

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
        const std::vector<uint8_t> b = truecolour::EncodeTexture(w, h, indices, set.Palette);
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

namespace {

// Moves every entry of scratch into out, which was empty.  Each rename is
// whole; when one fails (or its name was taken meanwhile) the ones already
// moved go back, so out is left as it was.
void MoveEntries(const std::string& scratch, const fs::path& out, const std::string& outDir) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch, ec)) names.push_back(e.path().filename());
    if (ec) throw ImportError{"cannot write " + outDir + ": " + ec.message()};
    std::vector<fs::path> moved;
    for (const fs::path& name : names) {
        const fs::path target = out / name;
        std::string reason;
        if (fs::exists(fs::symlink_status(target, ec))) {
            reason = name.string() + " appeared there meanwhile (nothing is replaced)";
        } else {
            fs::rename(fs::path(scratch) / name, target, ec);
            if (ec) reason = ec.message();
        }
        if (!reason.empty()) {
            for (const fs::path& back : moved) fs::rename(out / back, fs::path(scratch) / back, ec);
            throw ImportError{"cannot write " + outDir + ": " + reason};
        }
        moved.push_back(name);
    }
}

}  // namespace

void WriteFolder(const std::vector<OutFile>& files, const std::string& outDir) {
    std::error_code ec;
    fs::path out = fs::path(outDir).lexically_normal();
    if (!out.has_filename()) out = out.parent_path();
    // An empty folder that exists (the current one, say) cannot be renamed
    // over: the scene is made inside it and its entries moved out.
    bool into = false;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) throw ImportError{"cannot write " + outDir + ": it is a file"};
        if (!fs::is_empty(out, ec)) throw ImportError{"cannot write " + outDir + ": it exists and is not empty (nothing is replaced)"};
        into = true;
    }
    const std::string parent = into ? out.string() : out.has_parent_path() ? out.parent_path().string() : ".";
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
    if (into) {
        MoveEntries(scratch.Path, out, outDir);
        return;  // the scratch folder, empty now, goes
    }
    // The scratch folder is private to this user; the scene is not.
    fs::permissions(scratch.Path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec, ec);
    fs::rename(scratch.Path, out, ec);
    if (ec) throw ImportError{"cannot write " + outDir + ": " + ec.message()};
    scratch.Path.clear();
}

}  // namespace shpimport
