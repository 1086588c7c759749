/*
 * Turns the display's events into what the driver acts on and keeps the window title current.
 * NextDisplayEvent deals with full screen and screenshots itself and hands on the rest;
 * TakeDisplayEvents maps that to a stop reason, and WaitForQuit keeps polling through it until the
 * user is done. They share a WindowState, in which a screenshot's note stands in for BaseTitle
 * until NoteUntil. No timer clears the note: its end shows only when the title is next set, so
 * callers have to keep polling.
 */
#include "driver/window_policy.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "display/screen.h"
#include "driver/screenshots.h"
#include "platform/console.h"
#include "platform/folders.h"

namespace driver {
namespace {

using Clock = std::chrono::steady_clock;

const char* const WaitingTitle = "shpview - press Enter or close the window to quit";

void ShowTitle(const WindowState& w) {
    const std::string note = LastNote(w);
    display::SetTitle(note.empty() ? w.BaseTitle : "shpview - " + note);
}

void TakeScreenshot(WindowState& w, const display::Palette& palette) {
    SavedScreenshot saved = SaveScreenshot(display::ShownFrame(), palette);
    if (saved.Path.empty()) {
        std::fprintf(stderr, "shpview: screenshot not saved: %s\n", saved.Error.c_str());
        w.Note = "screenshot not saved: " + saved.Error;
    } else {
        std::fprintf(stderr, "shpview: screenshot saved as %s\n", saved.Path.c_str());
        w.Note = "saved " + saved.Path;
    }
    w.NoteUntil = Clock::now() + std::chrono::seconds(3);
}

}  // namespace

std::string LastNote(const WindowState& w) {
    if (w.Note.empty() || Clock::now() >= w.NoteUntil) return std::string();
    return w.Note;
}

display::ScreenEvent NextDisplayEvent(WindowState& w, const display::Palette& palette) {
    for (;;) {
        display::ScreenEvent event = display::PollEvent();
        switch (event) {
            case display::ScreenEvent::ToggleFullScreen:
                w.FullScreen = !w.FullScreen;
                display::SetFullScreen(w.FullScreen);
                break;
            case display::ScreenEvent::Screenshot: TakeScreenshot(w, palette); break;
            // With the queue drained the title is set again, which is also how an expired note
            // gives way to BaseTitle.
            case display::ScreenEvent::None: ShowTitle(w); return event;
            default: return event;
        }
    }
}

DisplayStop TakeDisplayEvents(WindowState& w, const display::Palette& palette) {
    DisplayStop stop = DisplayStop::None;
    switch (NextDisplayEvent(w, palette)) {
        // NextDisplayEvent has already refreshed the title on None; the other events leave that to
        // the call below.
        case display::ScreenEvent::None: return stop;
        case display::ScreenEvent::Enter: stop = DisplayStop::Enter; break;
        case display::ScreenEvent::Close: stop = DisplayStop::Close; break;
        default: stop = DisplayStop::Key; break;  // any other key
    }
    ShowTitle(w);
    return stop;
}

std::string SceneTitle(const std::string& mode) {
    std::string folder = plat::CurrentFolder();
    const size_t slash = folder.find_last_of('/');
    // "/home/cube" gives "cube"; for "/" nothing follows the slash, so the folder stays "/".
    if (slash != std::string::npos && slash + 1 < folder.size()) folder = folder.substr(slash + 1);
    std::string title = mode.empty() ? std::string("shpview") : "shpview " + mode;
    return folder.empty() ? title : title + " - " + folder;
}

void SetRunningTitle(WindowState& w, const std::string& title) {
    // WhileRunning keeps a second copy because WaitForQuit overwrites BaseTitle and restores it
    // from there.
    w.BaseTitle = w.WhileRunning = title;
    ShowTitle(w);
}

void WaitForQuit(WindowState& w, const display::Palette& palette) {
    w.BaseTitle = WaitingTitle;   // what to do now counts more than a note
    w.Note.clear();
    ShowTitle(w);
    for (;;) {
        // The bounded wait paces this loop, so that it serves both standard input and the window
        // without spinning.
        if (plat::StdinLineWithin(20)) {
            plat::StdinReadLine();
            break;
        }
        DisplayStop stop = TakeDisplayEvents(w, palette);
        if (stop == DisplayStop::Enter || stop == DisplayStop::Close) break;
    }
    w.BaseTitle = w.WhileRunning;
}

}  // namespace driver
