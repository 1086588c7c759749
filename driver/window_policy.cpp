#include "driver/window_policy.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "display/screen.h"
#include "driver/driver.h"
#include "driver/screenshots.h"
#include "platform/console.h"
#include "platform/folders.h"

namespace driver {
namespace {

using Clock = std::chrono::steady_clock;

const char* const RunningTitle = "shpview";
const char* const WaitingTitle = "shpview - press Enter or close the window to quit";

std::string BaseTitle = RunningTitle;
std::string WhileRunning = RunningTitle;
std::string Note;                 // shown in the title for a while
Clock::time_point NoteUntil{};
bool FullScreen = false;

void ShowTitle() {
    display::SetTitle(LastNote().empty() ? BaseTitle : "shpview - " + Note);
}

void TakeScreenshot() {
    SavedScreenshot saved = SaveScreenshot(display::ShownFrame(), ScenePalette);
    if (saved.Path.empty()) {
        std::fprintf(stderr, "shpview: screenshot not saved: %s\n", saved.Error.c_str());
        Note = "screenshot not saved: " + saved.Error;
    } else {
        std::fprintf(stderr, "shpview: screenshot saved as %s\n", saved.Path.c_str());
        Note = "saved " + saved.Path;
    }
    NoteUntil = Clock::now() + std::chrono::seconds(3);
}

}  // namespace

const std::string& LastNote() {
    if (!Note.empty() && Clock::now() >= NoteUntil) Note.clear();
    return Note;
}

display::ScreenEvent NextDisplayEvent() {
    for (;;) {
        display::ScreenEvent event = display::PollEvent();
        switch (event) {
            case display::ScreenEvent::ToggleFullScreen:
                FullScreen = !FullScreen;
                display::SetFullScreen(FullScreen);
                break;
            case display::ScreenEvent::Screenshot: TakeScreenshot(); break;
            case display::ScreenEvent::None: ShowTitle(); return event;
            default: return event;
        }
    }
}

DisplayStop TakeDisplayEvents() {
    DisplayStop stop = DisplayStop::None;
    switch (NextDisplayEvent()) {
        case display::ScreenEvent::None: return stop;
        case display::ScreenEvent::Enter: stop = DisplayStop::Enter; break;
        case display::ScreenEvent::Close: stop = DisplayStop::Close; break;
        default: stop = DisplayStop::Key; break;  // any other key
    }
    ShowTitle();
    return stop;
}

std::string SceneTitle(const std::string& mode) {
    std::string folder = plat::CurrentFolder();
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < folder.size()) folder = folder.substr(slash + 1);
    std::string title = mode.empty() ? std::string(RunningTitle) : std::string(RunningTitle) + " " + mode;
    return folder.empty() ? title : title + " - " + folder;
}

void SetRunningTitle(const std::string& title) {
    BaseTitle = WhileRunning = title;
    ShowTitle();
}

void WaitForQuit() {
    BaseTitle = WaitingTitle;   // what to do now counts more than a note
    Note.clear();
    ShowTitle();
    for (;;) {
        if (plat::StdinLineWithin(20)) {
            plat::StdinReadLine();
            break;
        }
        DisplayStop stop = TakeDisplayEvents();
        if (stop == DisplayStop::Enter || stop == DisplayStop::Close) break;
    }
    BaseTitle = WhileRunning;
}

}  // namespace driver
