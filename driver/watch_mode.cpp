#include "driver/watch_mode.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace driver {
namespace {

using Clock = std::chrono::steady_clock;

void Say(const WatchSession& s, const std::string& line) {
    if (!s.Messages) return;
    std::fprintf(s.Messages, "%s\n", line.c_str());
    std::fflush(s.Messages);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void AddOnce(std::vector<std::string>& to, const std::string& name) {
    if (!Contains(to, name)) to.push_back(name);
}

void CountShown(WatchSession& s) {
    const Clock::time_point now = Clock::now();
    if (s.RateFrames == 0) s.RateSince = now;
    ++s.RateFrames;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.RateSince).count();
    if (spent >= 1000) {
        s.Rate = int((s.RateFrames - 1) * 1000 / spent);
        s.RateFrames = 0;
    }
}

// Before frame FrameCounter runs, shown or not: a checkpoint when one is
// due, while the scene's state is still that of a run from frame 0.
void NoteNextFrame(WatchSession& s) {
    if (s.FromStart) NoteFrame(s.Back, s.View.Scene.Root, s.View.FrameCounter);
    if (s.View.FrameCounter == UINT16_MAX) s.FromStart = false;  // the counter starts again, the scene does not
}

// The scene moves on by one frame that is not shown.
void RunAhead(WatchSession& s) {
    NoteNextFrame(s);
    RunUnseenFrame(s.View);
}

// The vertices and faces of the whole tree: what one frame's work grows with.
int64_t SceneWork(const scene::SceneObject& root) {
    int64_t work = 0;
    scene::ForEachObject(root, [&](const scene::SceneObject& obj) {
        work += int64_t(obj.Vertices.Count) + obj.Faces.Count;
    });
    return work;
}

// While catching up, the frame that steps count from: the one caught up
// with when paused, the one before it (the last shown) when running.
uint16_t CatchUpBase(const WatchSession& s) {
    return s.Paused || s.CatchUpTo == 0 ? s.CatchUpTo : uint16_t(s.CatchUpTo - 1);
}

// While catching up, a step or Home moves the frame to catch up with; one
// behind the frames run goes back to the nearest checkpoint first.
void Retarget(WatchSession& s, uint16_t target) {
    s.Paused = true;
    s.CatchUpTo = target;
    if (target < s.View.FrameCounter) {
        s.View.FrameCounter = RewindTo(s.Back, s.View.Scene.Root, target);
        s.FromStart = true;
    }
    CatchUpSlice(s);
}

void StepForward(WatchSession& s, int frames) {
    if (s.CatchingUp) return Retarget(s, uint16_t(CatchUpBase(s) + frames));
    s.Paused = true;
    for (int i = 1; i < frames; ++i) RunAhead(s);
    RunOn(s);
}

void StepBack(WatchSession& s, int frames) {
    if (s.CatchingUp) {
        const uint16_t base = CatchUpBase(s);
        return Retarget(s, base >= frames ? uint16_t(base - frames) : uint16_t(0));
    }
    s.Paused = true;
    ShowFrameFromStart(s, s.Shown >= frames ? uint16_t(s.Shown - frames) : uint16_t(0));
}

}  // namespace

void BeginWatch(WatchSession& s) {
    std::string why;
    s.Watching = plat::OpenWatch(s.Watch, &why);
    if (!s.Watching) Say(s, "shpview: cannot watch the scene's files (" + why + "); saving does not reload");
    Reload(s);
}

void Reload(WatchSession& s) {
    // Files the last good scene had that a change took away.
    for (const std::string& name : s.Changed)
        if (Contains(s.Present, name) && !plat::ResolveName(name)) {
            Say(s, "shpview: " + name + " was deleted");
            s.Present.erase(std::find(s.Present.begin(), s.Present.end(), name));
        }
    s.Changed.clear();

    Viewer next;
    const char* word = s.Loads == 0 ? "loaded" : "reloaded";
    LoadReport report = LoadSceneSet(next);
    ++s.Loads;
    for (const std::string& line : LoadReportLines(report, word)) Say(s, line);
    s.Result = ResultLine(report, word);
    s.Failed = !report.Ok;

    // What this load looked at, and what the last good one did: a file that
    // stopped the load may be fixed, and so may any the shown scene reads.
    std::vector<std::string> follow = report.Files;
    if (report.Ok) {
        // The new scene runs from frame 0 to the frame the viewer is at: a
        // paused scene shows its frame again, a running one goes on with
        // the next, both as a run from frame 0 has them.
        s.CatchUpTo = s.Paused && s.AnyShown ? s.Shown : s.View.FrameCounter;
        std::swap(s.View, next);   // the scene shown before goes with next
        s.GoodFiles = report.Files;
        s.Present.clear();
        for (const std::string& name : s.GoodFiles)
            if (plat::ResolveName(name)) s.Present.push_back(name);
        BeginReplay(s.Back, s.View.Scene.Root);
        s.FromStart = true;
        s.CatchingUp = true;
        s.CatchUpFrames = std::max<int64_t>(1, s.SliceWork / std::max<int64_t>(1, SceneWork(s.View.Scene.Root)));
        CatchUpSlice(s);
    } else {
        for (const std::string& name : s.GoodFiles) AddOnce(follow, name);
    }
    if (s.Watching) {
        std::vector<std::string> warnings;
        plat::WatchFiles(s.Watch, follow, warnings);
        for (const std::string& w : warnings) Say(s, "shpview: " + w);
    }
}

bool TakeChanges(WatchSession& s, int waitMs) {
    if (s.Watching) {
        int wait = waitMs;
        if (!s.Changed.empty()) {
            const auto left = SettleMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.LastChange).count();
            wait = int(std::clamp<int64_t>(left, 0, waitMs));
        }
        std::vector<std::string> changed = plat::ChangedFiles(s.Watch, wait);
        if (!changed.empty()) {
            for (const std::string& name : changed) AddOnce(s.Changed, name);
            s.LastChange = Clock::now();
        }
    }
    if (s.Changed.empty() || Clock::now() - s.LastChange < std::chrono::milliseconds(SettleMs)) return false;
    Reload(s);
    return true;
}

bool CatchUpSlice(WatchSession& s) {
    if (!s.CatchingUp) return false;
    for (int64_t n = 0; n < s.CatchUpFrames && s.View.FrameCounter != s.CatchUpTo; ++n) RunAhead(s);
    if (s.View.FrameCounter != s.CatchUpTo) return true;
    s.CatchingUp = false;
    if (s.Paused && s.AnyShown) RunOn(s);
    return true;
}

void RunOn(WatchSession& s) {
    NoteNextFrame(s);
    s.Shown = s.View.FrameCounter;
    RunFrame(s.View);
    s.AnyShown = true;
    CountShown(s);
}

void ShowFrameFromStart(WatchSession& s, uint16_t target) {
    s.View.FrameCounter = RewindTo(s.Back, s.View.Scene.Root, target);
    s.FromStart = true;
    while (s.View.FrameCounter != target) RunAhead(s);
    RunOn(s);
}

void HandleEvent(WatchSession& s, display::ScreenEvent event) {
    using display::ScreenEvent;
    switch (event) {
        case ScreenEvent::Close:
        case ScreenEvent::Escape:
        case ScreenEvent::LetterQ: s.Quit = true; break;
        case ScreenEvent::Space:
            s.Paused = !s.Paused;
            s.RateFrames = 0;
            break;
        case ScreenEvent::Right: StepForward(s, 1); break;
        case ScreenEvent::ShiftRight: StepForward(s, 10); break;
        case ScreenEvent::Left: StepBack(s, 1); break;
        case ScreenEvent::ShiftLeft: StepBack(s, 10); break;
        case ScreenEvent::Home:
            if (s.CatchingUp)
                Retarget(s, 0);
            else
                ShowFrameFromStart(s, 0);
            break;
        case ScreenEvent::F1: s.Readout = !s.Readout; break;
        default: break;  // other keys do nothing here
    }
}

std::vector<std::string> ReadoutLines(const WatchSession& s) {
    std::vector<std::string> lines;
    const char* stays = s.GoodFiles.empty() ? "nothing to show until the scene loads"
                                            : "the last good scene stays on the screen";
    const std::string catching = "catching up with frame " + std::to_string(s.CatchUpTo) + ": " +
                                 std::to_string(s.View.FrameCounter * 100 / std::max(1, int(s.CatchUpTo))) + " %";
    if (!s.Readout) {
        if (s.Failed) lines = {s.Result, stays};
        if (s.CatchingUp) lines.push_back(catching);
        return lines;
    }
    if (s.CatchingUp) lines.push_back(catching);
    lines.push_back("frame " + std::to_string(s.Shown) + "  " +
                    (s.Paused ? std::string("paused") : "running, " + std::to_string(s.Rate) + " fps"));
    const scene::SceneObject& root = s.View.Scene.Root;
    lines.push_back(std::to_string(root.Vertices.Count) + " vertices, " + std::to_string(root.Faces.Count) + " faces");
    lines.push_back("scene " + plat::CurrentFolder());
    lines.push_back("last load: " + s.Result);
    if (s.Failed) lines.push_back(stays);
    if (const std::string note = LastNote(s.Window); !note.empty()) lines.push_back(note);
    lines.push_back("Space pause  Left/Right step (Shift: 10)  Home frame 0  F1 readout  Esc/Q quit");
    return lines;
}

void EndWatch(WatchSession& s) {
    plat::CloseWatch(s.Watch);
    s.Watching = false;
}

int WatchMain() {
    OpenDisplay();
    WatchSession s;
    SetRunningTitle(s.Window, SceneTitle("--watch"));
    BeginWatch(s);
    Clock::time_point readoutAt{};
    bool title = false;  // the title says the viewer is catching up
    while (!s.Quit) {
        for (display::ScreenEvent e = NextDisplayEvent(s.Window, s.View.Palette);
             e != display::ScreenEvent::None && !s.Quit; e = NextDisplayEvent(s.Window, s.View.Palette))
            HandleEvent(s, e);
        if (s.Quit) break;
        TakeChanges(s, s.Paused && !s.CatchingUp ? 15 : 0);
        CatchUpSlice(s);
        if (s.CatchingUp != title) {
            title = s.CatchingUp;
            SetRunningTitle(s.Window, title ? SceneTitle("--watch") + " (catching up)" : SceneTitle("--watch"));
        }
        if (!s.Paused && !s.CatchingUp) RunOn(s);
        // A running frame number changes too fast to read: the lines follow
        // ten times a second, a paused scene's at once.
        const Clock::time_point now = Clock::now();
        if (s.Paused || now - readoutAt >= std::chrono::milliseconds(100)) {
            display::SetOverlay(ReadoutLines(s));
            readoutAt = now;
        }
    }
    EndWatch(s);
    display::SetTextMode();
    plat::WriteLine(std::to_string(s.View.Scene.Root.Vertices.Count));
    plat::WriteLine(std::to_string(s.View.Scene.Root.Faces.Count));
    return 0;
}

}  // namespace driver
