// load_hooks.h — what a caller hears of the loads that run on its thread:
// every name ResolveName is given (so every file a load reads or looks for:
// the watch mode learns from it which files a load depends on), and how
// many lines the text readers have read (the web page's status line).
//
// A caller fills a LoadHooks and sets it with a HookScope for the loads it
// wants to follow.  Scopes nest: every hook set on the thread hears, the
// innermost first, so a load that notes its names inside a page that counts
// its lines serves both.  The readers add the lines they read to each
// hook's Lines and call LinesRead with the new total every LinesPerReport
// lines and once at the end of each document.  The hooks must not throw:
// they run in the middle of a load.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct LoadHooks {
    void (*NameTold)(void* context, const std::string& name) = nullptr;
    void (*LinesRead)(void* context, uint64_t lines) = nullptr;
    void* Context = nullptr;
    uint64_t Lines = 0;          // lines read since the hooks were set
    LoadHooks* Outer = nullptr;  // the hooks set before, kept by the scope
};

constexpr uint32_t LinesPerReport = 4096;   // a power of two

// Sets hooks on this thread while it lives; the ones before are back on
// every path out.
struct HookScope {
    LoadHooks& Hooks;
    explicit HookScope(LoadHooks& hooks);
    ~HookScope();
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

// The innermost hooks set on this thread; nullptr for none.
LoadHooks* CurrentHooks();

// Tells every hook set the name.
void TellName(const std::string& name);

// Adds lines to every hook's total and reports it; nothing without one.
void CountLinesIn(LoadHooks* hooks, uint32_t lines);
inline void CountLines(uint32_t lines) {
    if (LoadHooks* h = CurrentHooks(); h && lines) CountLinesIn(h, lines);
}

}  // namespace plat
