// The page's tools module: shpcheck, shptex, shpimport, shpexport and
// shprender with their own main functions (each tool's main is built under
// the name <tool>_main), chosen by the program name the page's script
// gives as argv[0].  The script starts a fresh instance of the module for
// every run, so each run has a fresh in-memory folder and fresh state, as a
// process on the command line has.  What loading may allocate is the
// page's budget (that of the viewer's module), not the command line's, so
// a scene or a model that asks for more stops with the same line as on the
// command line, before the module's memory runs out.
#include <cstdio>
#include <cstring>

#include "platform/file_mask.h"
#include "platform/memory.h"
#include "web/page_memory.h"

int shpcheck_main(int argc, char** argv);
int shptex_main(int argc, char** argv);
int shpimport_main(int argc, char** argv);
int shpexport_main(int argc, char** argv);
int shprender_main(int argc, char** argv);

namespace {

struct Tool {
    const char* Name;
    int (*Main)(int, char**);
};

constexpr Tool Tools[] = {
    {"shpcheck", shpcheck_main},   {"shptex", shptex_main},       {"shpimport", shpimport_main},
    {"shpexport", shpexport_main}, {"shprender", shprender_main},
};

}  // namespace

int main(int argc, char** argv) {
    plat::UseShellFileMask();
    plat::SetDefaultMemoryBudget(web::PageMemoryBudget);
    const char* name = argc > 0 ? argv[0] : "";
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    for (const Tool& tool : Tools)
        if (std::strcmp(name, tool.Name) == 0) return tool.Main(argc, argv);
    std::fprintf(stderr, "%s: not a tool of the page (shpcheck, shptex, shpimport, shpexport, shprender)\n", name);
    return 2;
}
