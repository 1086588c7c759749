// page_memory.h — what loading may allocate in the page, the viewer's
// module and the tools' alike: far below the native figure, as a browser
// tab has a few hundred megabytes to spend, not gigabytes.
#pragma once
#include <cstdint>

namespace web {

constexpr uint64_t PageMemoryBudget = uint64_t(512) << 20;

}  // namespace web
