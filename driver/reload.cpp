#include "driver/reload.h"

#include <chrono>
#include <new>
#include <unordered_set>

#include "image/pcx.h"
#include "platform/counted.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/load_hooks.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "scene/loader.h"

namespace driver {
namespace {

// The names a load asks for, each once, in the order first asked.
struct FileLog {
    std::vector<std::string> Names;
    std::unordered_set<std::string> Seen;
};

void NoteName(void* log, const std::string& name) {
    FileLog& l = *static_cast<FileLog*>(log);
    // insert reports true only for a name not met before, so a file asked for twice is listed
    // once, at its first place.
    if (l.Seen.insert(name).second) l.Names.push_back(name);
}

// Notes every name ResolveName is given while it lives; the hooks before
// it are back on every path out.
struct NotingNames {
    plat::LoadHooks Hooks;
    plat::HookScope Scope;
    explicit NotingNames(FileLog& log) : Hooks{NoteName, nullptr, &log}, Scope(Hooks) {}
};

// The scene and its palette; the reason when they cannot be loaded.
std::string TryLoad(Viewer& into) {
    plat::BudgetScope charged(into.Scene.Budget);
    try {
        scene::LoadObject(into.Scene.Root, scene::SceneFileName);
        image::LoadPcxPalette(into.Palette, scene::PaletteFileName);
        return std::string();
    } catch (const plat::RuntimeError& e) {
        return check::StopReason(e);
    } catch (const plat::FatalError& e) {
        return check::StopReason(e);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    }
}

}  // namespace

LoadReport LoadSceneSet(Viewer& into) {
    const auto start = std::chrono::steady_clock::now();
    LoadReport report;
    Viewer next;
    // Particles are placed at random during the load, so the same start state is needed for the
    // same frame 0 each time.
    plat::ResetRandom();
    FileLog log;
    {
        // This block ends the noting before the checker runs below, so names looked up there do
        // not enter the log.
        NotingNames noting(log);
        report.Error = TryLoad(next);
    }
    report.Files = std::move(log.Names);
    report.Ok = report.Error.empty();
    if (report.Ok) {
        report.Vertices = next.Scene.Root.Vertices.Count;
        report.Faces = next.Scene.Root.Faces.Count;
        // The checker's findings, as shpcheck lists them.
        check::Walk walk = check::WalkScene(scene::SceneFileName, scene::PaletteFileName);
        report.Findings = std::move(walk.Findings);
    }
    // A half-loaded tree goes with next.
    into = report.Ok ? std::move(next) : Viewer{};
    report.Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                              .count();
    return report;
}

std::string ResultLine(const LoadReport& report, const char* word) {
    if (!report.Ok) return "the scene cannot be shown: " + report.Error;
    return std::string(word) + ": " + plat::Counted(uint64_t(report.Vertices), "vertex", "vertices") + ", " +
           plat::Counted(uint64_t(report.Faces), "face", "faces") + ", " +
           plat::Counted(report.Findings.size(), "finding", "findings") + " (" +
           std::to_string(report.Milliseconds) + " ms)";
}

std::vector<std::string> LoadReportLines(const LoadReport& report, const char* word) {
    std::vector<std::string> lines;
    if (!report.Ok) {
        lines.push_back("shpview: " + ResultLine(report, word));
        return lines;
    }
    for (const check::Finding& f : report.Findings)
        lines.push_back(check::FindingLine(f));
    lines.push_back(ResultLine(report, word));
    return lines;
}

}  // namespace driver
