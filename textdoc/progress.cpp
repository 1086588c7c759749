// The hook of progress.h: one registration per thread, so a load on
// another thread never reports into a caller's hook.
#include "textdoc/progress.h"

namespace textdoc {

namespace {
thread_local LineProgress* Current = nullptr;
}

void SetLineProgress(LineProgress* progress) { Current = progress; }
LineProgress* CurrentLineProgress() { return Current; }

}  // namespace textdoc
