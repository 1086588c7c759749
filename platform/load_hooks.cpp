// The hooks of load_hooks.h: a chain per thread, so a load on another
// thread never reports into a caller's hooks.
#include "platform/load_hooks.h"

namespace plat {

namespace {
thread_local LoadHooks* Current = nullptr;
}

HookScope::HookScope(LoadHooks& hooks) : Hooks(hooks) {
    Hooks.Outer = Current;
    Current = &Hooks;
}

HookScope::~HookScope() {
    Current = Hooks.Outer;
    Hooks.Outer = nullptr;
}

LoadHooks* CurrentHooks() { return Current; }

void TellName(const std::string& name) {
    for (LoadHooks* h = Current; h; h = h->Outer)
        if (h->NameTold) h->NameTold(h->Context, name);
}

void CountLinesIn(LoadHooks* hooks, uint32_t lines) {
    for (LoadHooks* h = hooks; h; h = h->Outer) {
        h->Lines += lines;
        if (h->LinesRead) h->LinesRead(h->Context, h->Lines);
    }
}

}  // namespace plat
