// shpimport — brings a model made elsewhere (glTF 2.0 or Wavefront OBJ)
// into the viewer: writes a scene folder with SCENE.SHP (the whole node
// tree, or with --instances also a scene file per reused mesh), the
// textures as PCX pictures in one palette and GRAPHICS/HOUSE.PCX.  What it did and changed goes to standard error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/letter_case.h"
#include "platform/memory.h"
#include "platform/options.h"
#include "platform/progress_line.h"
#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/read_gltf.h"
#include "tools/shpimport/read_obj.h"
#include "tools/shpimport/write_scene.h"
#include "tools/truecolour/texture_file.h"

namespace {

// The ranges in this text are checked elsewhere: Main passes them to NumberValue, with
// shpimport::LargestFit for --fit, and the memory figure stands for shpimport::ImportBudget. A
// limit changed there has to be changed here by hand.
const char* Usage =
    "usage: shpimport [options] IN.glb|IN.gltf|IN.obj OUTDIR\n"
    "Makes a glTF 2.0 or Wavefront OBJ model a scene for shpview: writes the\n"
    "folder OUTDIR (new, or empty) with SCENE.SHP, the textures as 256x256 PCX\n"
    "pictures in one palette, and GRAPHICS/HOUSE.PCX.  The node tree becomes\n"
    "one object, every node's transform applied.  Triangles become quads with\n"
    "a repeated corner (two triangles of one quad are joined back),\n"
    "coordinates whole units in the viewer's axes (y down, z away: glTF's y\n"
    "and z negated), the model centred on the axis the viewer turns it about.\n"
    "Lines and points are left out.\n"
    "  --palette PCX  the palette of an existing scene set (the last 768 bytes\n"
    "                 of PCX, as the viewer reads GRAPHICS\\HOUSE.PCX); default: one\n"
    "                 made from the textures (median cut; entry 0 transparent)\n"
    "  --scale S      one scene unit is S model units (metres in glTF), as\n"
    "                 shpexport --scale writes them\n"
    "  --fit N        make the largest extent N units (1..323, what the viewer\n"
    "                 draws without wrapping; default 60, which fills the\n"
    "                 viewer's picture as the demo does)\n"
    "  --faces N      simplify a model of more triangles to about N\n"
    "                 (1..10000000; default 1000: at the default fit, faces\n"
    "                 large enough on the screen to leave no pinholes)\n"
    "  --instances    a mesh that several nodes show: a sub-object for each\n"
    "                 (drawn whole at its anchor's depth); default: all in one\n"
    "  --frame K      the pose at frame K (70 a second) of the first animation\n"
    "                 (0..999999; default: the rest pose)\n"
    "  --foreign      a glTF file that shpexport wrote: its geometry as that of any\n"
    "                 model, not the scene set it carries\n"
    "  --allow-outside  read files the model names outside its own folder\n"
    "  --missing-textures=colour  a missing picture is a warning and the\n"
    "                 material's colour (default: an error)\n"
    "  -q, --quiet    no progress line (shown on standard error when that is a\n"
    "                 terminal, cleared at the end)\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "Exit status: 0 when OUTDIR was written, 1 when the model cannot be read\n"
    "or brought in, has nothing to show, needs more than the import's 1 GiB of\n"
    "memory, or OUTDIR cannot be written (nothing is written then), 2 for a bad\n"
    "command line.\n";

const plat::ProgramUsage Program{"shpimport", Usage};

enum class Format { Gltf, Obj, Unknown };

// Goes by the name alone, in any letter case; the file is not opened.
Format FormatOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A slash after the last dot means that the dot belongs to a folder: in "models.v2/chair" it
    // is no extension, and the format is Unknown.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return Format::Unknown;
    const std::string ext = plat::LowerAscii(name.substr(dot + 1));
    if (ext == "glb" || ext == "gltf") return Format::Gltf;
    if (ext == "obj") return Format::Obj;
    return Format::Unknown;
}

// A scene file names its folder, as it does for the other programs:
// out/SCENE.SHP (in any letter case) is out, not a folder of that name.
std::string OutFolder(const std::string& outDir) {
    // Just the last component is compared: "out/scene.shp" has its last slash at 3, the rest
    // matches, and "out" is returned. A bare "SCENE.SHP" stands for the current directory.
    const size_t slash = outDir.find_last_of('/');
    const std::string base = slash == std::string::npos ? outDir : outDir.substr(slash + 1);
    if (!plat::SameIgnoringCase(base, "SCENE.SHP")) return outDir;
    if (slash == std::string::npos) return ".";
    // For "/SCENE.SHP" the part before the slash is empty, so the root is named outright.
    return slash == 0 ? "/" : outDir.substr(0, slash);
}

// Checks the whole command line before it touches a file, then reads, builds and writes under one
// memory budget. Returns 0 when the folder was written or --help or --version was answered, and 1
// when the import failed. The UsageError calls are relied on not to return, as the lines after
// them use the values they checked.
int Main(int argc, char** argv) {
    plat::CommandLine line;
    // Each entry is the long name, the short letter (0 for none) and whether the option takes a
    // value. A name added here also needs its own branch in the loop below.
    if (!plat::ParseCommandLine(Program, argc, argv,
                                {{"palette", 0, true}, {"scale", 0, true}, {"fit", 0, true}, {"frame", 0, true}, {"quiet", 'q', false},
                                 {"faces", 0, true}, {"instances", 0, false}, {"foreign", 0, false},
                                 {"allow-outside", 0, false}, {"missing-textures", 0, true}}, line))
        return 0;
    // Two sets of choices: options steers BuildScene, reading steers ReadGltf and ReadObj.
    shpimport::ImportOptions options;
    shpimport::ReadOptions reading;
    std::string palettePath;
    std::optional<uint64_t> frame;
    for (const plat::GivenOption& o : line.Options) {
        if (o.Name == "palette") {
            if (o.Value.empty()) plat::UsageError(Program, "--palette needs a file name");
            palettePath = o.Value;
        } else if (o.Name == "scale") {
            char* end = nullptr;
            const double s = std::strtod(o.Value.c_str(), &end);
            // The empty text needs its own test, as strtod then leaves end at the terminating
            // zero, just as after a good number. "1.5m" fails on the m left over, "inf", "nan" and
            // "1e999" on isfinite, and "1e-400", which comes out as 0, on the last test.
            if (o.Value.empty() || *end || !std::isfinite(s) || s <= 0)
                plat::UsageError(Program, "--scale wants a number above 0, not '" + o.Value + "'");
            options.Scale = s;
        } else if (o.Name == "fit") {
            options.Fit = int(plat::NumberValue(Program, o, 1, shpimport::LargestFit));
        } else if (o.Name == "faces") {
            options.Faces = plat::NumberValue(Program, o, 1, 10000000);
        } else if (o.Name == "instances") {
            options.Instances = true;
        } else if (o.Name == "quiet") {
            options.Quiet = true;
        } else if (o.Name == "foreign") {
            reading.Carried = false;
        } else if (o.Name == "allow-outside") {
            reading.AllowOutside = true;
        } else if (o.Name == "missing-textures") {
            // Both spellings of colour are taken, but in lower case alone; another value is a
            // usage error rather than the default.
            if (o.Value == "colour" || o.Value == "color") reading.Missing = shpimport::MissingTextures::Colour;
            else if (o.Value == "error") reading.Missing = shpimport::MissingTextures::Fail;
            else plat::UsageError(Program, "--missing-textures wants colour or error, not '" + o.Value + "'");
        } else {
            // What is left here is --frame, by elimination. An option without a branch of its own
            // would be read as a frame number.
            frame = plat::NumberValue(Program, o, 0, 999999);
        }
    }
    // Accepted values are above 0, so each of the two tests true once its option was given.
    // Checked after the loop, so that their order on the command line does not matter.
    if (options.Scale && options.Fit) plat::UsageError(Program, "--scale and --fit exclude each other");
    if (line.Operands.size() != 2) plat::UsageError(Program, "wants IN and OUTDIR");
    const std::string& in = line.Operands[0];
    if (in.empty() || line.Operands[1].empty()) plat::UsageError(Program, "an empty file name");
    const std::string outDir = OutFolder(line.Operands[1]);
    const Format format = FormatOf(in);
    if (format == Format::Unknown) plat::UsageError(Program, "IN must end in .glb, .gltf or .obj: " + in);
    // Interrupted, the import leaves nothing behind.
    plat::CatchInterrupts();

    // The whole import, from the model file to the scene set written.
    plat::Budget budget{shpimport::ImportBudget, 0};
    // In force until Main returns, over the palette, the model, the building and the writing. The
    // budget is declared first and so outlives the scope that refers to it.
    const plat::BudgetScope scope(budget);
    try {
        // The palette comes before the model, so that an unreadable one ends the import before the
        // longer work. Its warnings go out under the palette's own name.
        if (!palettePath.empty()) {
            truecolour::StoredPalette palette{};
            std::string error;
            std::vector<std::string> warnings;
            if (!truecolour::ReadScenePalette(palettePath, palette, error, warnings))
                throw shpimport::ImportError{"cannot read the palette " + palettePath + ": " + error};
            for (const std::string& w : warnings)
                std::fprintf(stderr, "shpimport: %s: %s\n", palettePath.c_str(), w.c_str());
            options.Palette = palette;
        }
        // The frame goes to ReadGltf alone; ReadObj has no parameter for it.
        const shpimport::Model model =
            format == Format::Gltf ? shpimport::ReadGltf(in, frame, reading) : shpimport::ReadObj(in, reading);
        for (const std::string& w : model.Warnings) std::fprintf(stderr, "shpimport: %s: %s\n", in.c_str(), w.c_str());
        // Original is filled when the scene set that the model carries can be written back. This
        // branch then finishes the run: BuildScene is not called, and the options that shape its
        // result have no effect.
        if (!model.Original.empty()) {
            // What shpexport wrote, unchanged: its own files give the
            // same frames as before, byte for byte.  Edited where only
            // points moved: the same files with the points where they are.
            plat::StagedFolder folder;
            shpimport::StageOutFolder(folder, outDir);
            shpimport::WriteFolder(folder, shpimport::SourceFiles(model.Original), outDir);
            size_t files = 0;
            // Folder entries are left out of the count: five entries of which one is a folder are
            // reported as 4 files.
            for (const roundtrip::SourceFile& f : model.Original) files += !f.Folder;
            if (model.Edited) {
                std::fprintf(stderr, "shpimport: wrote %s from %s: the scene set shpexport wrote it from, %zu files, with the points moved since\n",
                             outDir.c_str(), in.c_str(), files);
                for (const std::string& m : model.Moved) std::fprintf(stderr, "shpimport: moved: %s\n", m.c_str());
                // Edited with nothing in Moved: the points did change, but by less than the whole
                // units the scene files hold.
                if (model.Moved.empty())
                    std::fprintf(stderr, "shpimport: no point moved by a whole unit: the files are as they were\n");
            } else {
                std::fprintf(stderr, "shpimport: wrote %s from %s: the scene set shpexport wrote it from, %zu files as they were\n",
                             outDir.c_str(), in.c_str(), files);
            }
            if (options.Palette || options.Scale || options.Fit || frame)
                std::fprintf(stderr, "shpimport: --palette, --scale, --fit and --frame are not used for it\n");
            return 0;
        }
        // Reached with Original empty, so here Edited means a change that could not be put back.
        // That is no error: the import goes on with the geometry.
        if (model.Edited)
            std::fprintf(stderr, "shpimport: %s was changed since shpexport wrote it, not in its points alone (%s): its geometry is imported as that of any model\n",
                         in.c_str(), model.NotPutBack.c_str());
        // The model is already in the viewer's position, so BuildScene must not centre it again.
        // The written scale is a default: a --scale or --fit from the command line goes before it.
        if (model.ViewUndone) {
            // Upright, where the viewer turns it, at the scale it was
            // written.
            options.Centre = false;
            if (!options.Scale && !options.Fit && model.WrittenScale) {
                options.Scale = model.WrittenScale;
                options.ScaleAsWritten = true;
            }
        }
        // Thrown before StageOutFolder, so a model refused here has left nothing on the disk. With
        // --foreign, reading.Carried is false and the reader is told to leave the carried set
        // alone.
        if (model.Damaged)
            throw shpimport::ImportError{in + ": the scene set shpexport wrote it from cannot be used: " + model.CarriedProblem +
                                         " (--foreign imports its geometry as that of any model)"};
        if (frame && format == Format::Gltf && model.Animation.empty())
            std::fprintf(stderr, "shpimport: %s has no animation: --frame is not used\n", in.c_str());
        shpimport::ImportReport report;
        plat::Progress progress;  // cleared also when an error ends the import
        // options outlives progress, so this pointer must not be followed after the try block.
        // When an error is thrown, progress is destroyed before the handler runs, and the message
        // does not land on a half-drawn line.
        options.Progress = &progress;
        plat::StagedFolder folder;
        shpimport::StageOutFolder(folder, outDir);
        // The set is complete in memory before the first file is written, so a failure while
        // building leaves just the scratch folder to remove.
        const shpimport::SceneSet set = shpimport::BuildScene(model, options, report);
        shpimport::WriteFolder(folder, shpimport::SceneSetFiles(set), outDir);
        // Ended before the messages below, which share standard error with the progress line.
        plat::EndProgress(progress);
        std::fprintf(stderr, "shpimport: wrote %s from %s\n", outDir.c_str(), in.c_str());
        for (const std::string& s : report.Did) std::fprintf(stderr, "shpimport: %s\n", s.c_str());
        for (const std::string& s : report.Changed) std::fprintf(stderr, "shpimport: changed: %s\n", s.c_str());
    } catch (const shpimport::ImportError& e) {
        std::fprintf(stderr, "shpimport: %s\n", e.Message.c_str());
        return 1;
    } catch (const plat::RuntimeError& e) {
        // What the budget stops outside the readers: building or writing.
        if (e.Code != plat::ErrOutOfMemory) throw;
        // The shift turns bytes into MiB: 1 GiB is 1073741824 bytes, and shifted by 20 that gives
        // 1024. Errors with another code were thrown on above, out of Main.
        std::fprintf(stderr, "shpimport: %s: not enough memory to build the scene (the import may use %llu MiB)\n",
                     in.c_str(), (unsigned long long)(shpimport::ImportBudget >> 20));
        return 1;
    }
    return 0;
}

}  // namespace

// RunProgram stands around Main, so what Main throws on arrives there.
int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
