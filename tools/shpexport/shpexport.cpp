// shpexport — loads a scene as the viewer does and writes it in a format
// that other 3-D programs read: glTF 2.0 (.glb, or .gltf with its files
// beside it) with the object tree, textures, particles and the turn of the
// view as an animation, or Wavefront OBJ (.obj with .mtl and pictures) of
// one frame.  Loading failures end the run with the viewer's own run-time
// error line and exit code.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/interrupt.h"
#include "platform/staged_folder.h"
#include "scene/loader.h"
#include "platform/counted.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/options.h"
#include "tools/shpexport/files.h"
#include "tools/shpexport/gltf.h"
#include "tools/shpexport/obj.h"
#include "tools/shpexport/scene.h"
#include "tools/shpexport/sources.h"

namespace {

// Turns a scene directory and an output name into one export run. ExportMain drives it:
// ParseOptions fills an Options, the output path is made absolute, and then the process enters the
// scene's directory and loads the scene. The staging folder is opened before BuildExport runs the
// frames. Its ExportScene, with the source files added for glTF, goes to WriteExport, which stages
// the output and commits it last. Usage errors leave through BadUsage and write failures through
// WriteFailed; neither returns.
const char* Usage =
    "usage: shpexport [options] [DIR] OUT\n"
    "Loads the scene SCENE.SHP of DIR (default: the current directory) as shpview\n"
    "does and writes it to OUT, whose ending chooses the format:\n"
    "  .glb   glTF 2.0, one binary file\n"
    "  .gltf  glTF 2.0 JSON, with OUT's name .bin and the textures as PNG beside it\n"
    "  .obj   Wavefront OBJ of one frame, with its .mtl and the PNG textures\n"
    "         beside it\n"
    "  --frame K        pose and particles of frame K (0..999999, default 0)\n"
    "  --no-animation   glTF: no animation, only the pose of frame K\n"
    "  --no-particles   leave the pixel cylinders' particles out\n"
    "  --scale S        metres per scene unit (default 1)\n"
    "  -q, --quiet      no progress line (shown on standard error when that is a\n"
    "                   terminal, cleared at the end)\n"
    "  --lit            glTF: plain lit materials instead of unlit ones (for viewers\n"
    "                   that draw unlit materials white)\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "glTF axes: +Y up, +Z towards the viewer (the scene's y and z negated).  A\n"
    "relative OUT is taken from the directory shpexport was started in.\n";

enum class Format { Glb, Gltf, Obj };

// What the command line decides. Export is handed to BuildExport as it stands, after ExportMain
// has adjusted it for OBJ and hung the progress counter on it. SceneDir stays empty when OUT is
// the single operand. Out keeps the user's spelling for messages, while the writing uses the
// absolute path.
struct Options {
    shpexport::ExportOptions Export;
    std::string SceneDir;
    std::string Out;
    Format Form = Format::Glb;
    bool Quiet = false;
    shpexport::GltfMaterials Materials = shpexport::GltfMaterials::Unlit;
};

const plat::ProgramUsage Program{"shpexport", Usage};

[[noreturn]] void BadUsage(const std::string& message) { plat::UsageError(Program, message); }

// Lowers text but not ending, so ending must be passed in lower case: "ROOM.GLB" matches ".glb",
// but nothing would match ".GLB".
bool EndsWith(const std::string& text, const std::string& ending) {
    return plat::LowerAscii(text).ends_with(ending);
}

// Looks at the last path component alone, so a dot in a directory name cannot choose the format.
// Returns a format or ends the run; a new format needs a row here and a case in WriteExport.
Format FormatOf(const std::string& out) {
    const std::string name = plat::BaseName(out);
    const struct {
        const char* Ending;
        Format Form;
    } endings[] = {{".glb", Format::Glb}, {".gltf", Format::Gltf}, {".obj", Format::Obj}};
    for (const auto& e : endings) {
        if (!EndsWith(name, e.Ending)) continue;
        // A bare ending such as "out/.glb" leaves the base name as long as the ending itself, 4
        // characters here, with nothing in front of it.
        if (name.size() == std::strlen(e.Ending)) BadUsage("OUT needs a name before its ending: " + out);
        return e.Form;
    }
    // No return follows because BadUsage is [[noreturn]].
    BadUsage("OUT must end in .glb, .gltf or .obj: " + out);
}

// Parses the command line; returns -1 to go on, or 0 after --help or
// --version.
int ParseOptions(int argc, char** argv, Options& opt) {
    plat::CommandLine line;
    if (!plat::ParseCommandLine(Program, argc, argv,
                                {{"frame", 0, true}, {"scale", 0, true}, {"no-animation", 0, false},
                                 {"no-particles", 0, false}, {"lit", 0, false}, {"quiet", 'q', false}},
                                line))
        return 0;
    for (const plat::GivenOption& o : line.Options) {
        if (o.Name == "frame") {
            opt.Export.Frame = uint32_t(plat::NumberValue(Program, o, 0, 999999));
        } else if (o.Name == "scale") {
            const std::string& text = o.Value;
            char* end = nullptr;
            errno = 0;
            // strtod reports trouble in several ways, so the test below needs all its parts: "2x"
            // leaves end on the x, "1e999" sets errno, and "inf" and "nan" parse cleanly but are
            // not finite. errno is cleared first because strtod leaves it alone on success, and an
            // older error would reject a good number.
            const double s = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || errno || !std::isfinite(s) || s <= 0)
                BadUsage("option --scale wants a number above 0, not '" + text + "'");
            opt.Export.Scale = s;
        } else if (o.Name == "no-animation") {
            opt.Export.Animation = false;
        } else if (o.Name == "no-particles") {
            opt.Export.Particles = false;
        } else if (o.Name == "quiet") {
            opt.Quiet = true;
        } else if (o.Name == "lit") {
            opt.Materials = shpexport::GltfMaterials::Lit;
        }
    }
    const std::vector<std::string>& positional = line.Operands;
    if (positional.empty()) BadUsage("no OUT given");
    if (positional.size() > 2) BadUsage("more than a scene directory and OUT: " + positional[2]);
    // OUT is the last operand, whether or not a directory comes before it. With "rooms out.glb"
    // the directory is "rooms"; with "out.glb" alone there is none.
    opt.Out = positional.back();
    if (positional.size() == 2) opt.SceneDir = positional[0];
    // Done while parsing, so that a wrong ending stops the run before the scene is loaded.
    opt.Form = FormatOf(opt.Out);
    return -1;
}

// A failure that carries no path of its own is reported against OUT as the user typed it.
[[noreturn]] void WriteFailed(const shpexport::WriteFailure& f, const std::string& out) {
    const plat::RuntimeError e{shpexport::WriteFailureCode(f), plat::SiteAddress("shpexport.write")};
    plat::RaiseCannot("shpexport", "write", f.Path.empty() ? out : f.Path, shpexport::WriteFailureReason(f), e);
}

// The scratch folder is made before the long work, so that a folder that
// takes no files stops the export before it.
void BeginExport(plat::StagedFolder& staging, const Options& opt, const std::string& outPath) {
    try {
        shpexport::BeginStaging(staging, outPath);
    } catch (const shpexport::WriteFailure& f) {
        WriteFailed(f, opt.Out);
    }
}

// Stages the complete output first and commits it as the last step, so an exception during staging
// skips the commit. The staging folder must already have been opened by BeginExport for the same
// outPath, since the name used here is that path's last component.
void WriteExport(plat::StagedFolder& staging, const shpexport::ExportScene& scene, const Options& opt,
                 const std::string& outPath) {
    const std::string name = plat::BaseName(outPath);
    try {
        switch (opt.Form) {
            case Format::Glb:
                shpexport::StageFile(staging, name, shpexport::GlbBytes(scene, opt.Materials));
                break;
            case Format::Gltf:
                shpexport::StageGltf(scene, staging, name, opt.Materials);
                break;
            case Format::Obj:
                shpexport::StageObj(scene, staging, name);
                break;
        }
        plat::WriteProblem problem;
        if (!plat::CommitFolder(staging, &problem)) shpexport::Failed(problem);
    } catch (const shpexport::WriteFailure& f) {
        WriteFailed(f, opt.Out);
    }
}

// For OBJ, names the frame and leaves out particles and animation, which ExportMain has switched
// off for that format.
void Summarise(const shpexport::ExportScene& scene, const Options& opt) {
    const size_t triangles = size_t(scene.TriangleCount), textures = scene.Pictures.size();
    std::string what;
    if (opt.Form == Format::Obj) {
        what = "frame " + std::to_string(opt.Export.Frame) + ", " + plat::Counted(triangles, "triangle", "triangles") +
               ", " + plat::Counted(textures, "texture", "textures");
    } else {
        // Empty TurnSamples mean that no animation was built, so the text follows the scene that
        // was made and not the option.
        const std::string pose = scene.TurnSamples.empty() ? "posed at frame " + std::to_string(opt.Export.Frame)
                                                           : std::string("one turn animated");
        what = plat::Counted(scene.Nodes.size(), "node", "nodes") + ", " + plat::Counted(scene.Meshes.size(), "mesh", "meshes") +
               ", " + plat::Counted(triangles, "triangle", "triangles") + " drawn, " +
               plat::Counted(scene.Materials.size(), "material", "materials") + ", " +
               plat::Counted(textures, "texture", "textures") + ", " +
               plat::Counted(size_t(scene.ParticleCount), "particle", "particles") + ", " + pose;
    }
    std::fprintf(stderr, "shpexport: wrote %s: %s\n", opt.Out.c_str(), what.c_str());
    // Printed when either count is above zero; the other then appears as a zero.
    if (scene.UndrawnQuads || scene.UndrawnSubObjects)
        std::fprintf(stderr, "shpexport: left out what the viewer never draws: %s, %s\n",
                     plat::Counted(size_t(scene.UndrawnQuads), "quad", "quads").c_str(),
                     plat::Counted(size_t(scene.UndrawnSubObjects), "sub-object", "sub-objects").c_str());
}

int ExportMain(int argc, char** argv) {
    Options opt;
    const int code = ParseOptions(argc, argv, opt);
    if (code >= 0) return code;
    // OBJ holds a single pose, so both are off before BuildExport runs, whatever the command line
    // said.
    if (opt.Form == Format::Obj) {
        opt.Export.Animation = false;
        opt.Export.Particles = false;
    }

    // OUT is taken from where we were started, not from the scene.
    const std::string outPath = plat::AbsolutePath(opt.Out, true);
    // Changes the working directory, so the relative OUT had to be resolved before this.
    // CollectSourceFiles also depends on it, as it opens files by the names the scene gives.
    plat::EnterSceneDirectory(Program, opt.SceneDir, scene::SceneFileName);
    // Interrupted, the export leaves nothing behind.
    plat::CatchInterrupts();

    driver::StartUp();
    driver::Viewer viewer;
    // Nothing may draw the scene between this and BuildExport, which runs the frames from 0 itself
    // and needs the tree as loaded.
    driver::LoadScene(viewer);
    plat::StagedFolder staging;
    BeginExport(staging, opt, outPath);
    plat::Progress progress;
    // Frames 0 to Frame are all run, hence the one more: --frame 0 counts 1 frame, --frame 999999
    // counts 1000000.
    plat::StartProgress(progress, "frame", uint64_t(opt.Export.Frame) + 1, opt.Quiet);
    opt.Export.Progress = &progress;
    shpexport::ExportScene scene = shpexport::BuildExport(viewer.Scene.Root, viewer.Palette, opt.Export);
    // The scene set goes with a glTF file only when every file of it is
    // inside the scene's folder, where shpimport can put it back.
    std::string outside;
    // For OBJ the list stays empty and the loop below does nothing.
    if (opt.Form != Format::Obj) scene.Sources = shpexport::CollectSourceFiles(viewer.Scene.Root);
    for (const roundtrip::SourceFile& s : scene.Sources)
        if (roundtrip::FolderPath(s.Name).empty()) {
            // The name is copied before the clear, because s refers into the vector being emptied.
            // The break must follow at once, as the loop's iterators are no longer valid.
            outside = s.Name;
            scene.Sources.clear();
            break;
        }
    WriteExport(staging, scene, opt, outPath);
    // Comes before the summary, so that the progress line is finished when the messages go to the
    // same standard error.
    plat::EndProgress(progress);
    Summarise(scene, opt);
    // A notice and not a failure: the export has been written by now and the run still returns 0.
    if (!outside.empty())
        std::fprintf(stderr,
                     "shpexport: the scene names %s, outside its folder: %s carries no scene set, and shpimport "
                     "brings back its geometry, not the scene files\n",
                     outside.c_str(), opt.Out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(ExportMain, argc, argv); }
