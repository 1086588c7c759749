/*
 * Turns argv into a CommandLine by way of getopt_long, and offers the checks programs then make on
 * option values and operands. The caller's table becomes getopt_long's long and short lists, and
 * each result is mapped back to its table entry by index. Whatever is wrong ends in UsageError,
 * which does not return, so the code after such a call relies on the check having passed.
 */
#include "platform/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"

namespace plat {

namespace {

// getopt_long's value for table entry i; short letters stay below it.
constexpr int LongBase = 256;

std::string Shown(const OptionSpec& spec, bool asShort) {
    return asShort ? std::string("-") + spec.Short : std::string("--") + spec.Name;
}

// The reason for an option getopt_long did not take, from the text given.
std::string UnknownLongOption(const std::vector<OptionSpec>& table, const std::string& given) {
    // Cuts off the dashes and any value: "--fra=3" has its '=' at 5, so 3 characters from position
    // 2 give "fra".
    const std::string name = given.substr(2, given.find('=') == std::string::npos ? std::string::npos
                                                                                 : given.find('=') - 2);
    std::string matches;
    for (const OptionSpec& spec : table)
        if (std::strncmp(spec.Name, name.c_str(), name.size()) == 0)
            matches += (matches.empty() ? "" : ", ") + std::string("--") + spec.Name;
    // A comma in the list means at least two names matched. An empty name is a prefix of every
    // entry, so it is reported as unknown instead.
    if (!name.empty() && matches.find(',') != std::string::npos)
        return "option '--" + name + "' is ambiguous: " + matches;
    return "unknown option '--" + name + "'";
}

}  // namespace

void UsageError(const ProgramUsage& usage, const std::string& reason) {
    RaiseFatal(2, std::string(usage.Program) + ": " + reason + "\nTry '" + usage.Program + " --help'.", false);
}

bool ParseCommandLine(const ProgramUsage& usage, int argc, char** argv, const std::vector<OptionSpec>& programTable,
                      CommandLine& out) {
    // A copy, because the two built-in options go after the program's own; an entry's index here
    // is what getopt_long's values are decoded with.
    std::vector<OptionSpec> table = programTable;
    table.push_back({"help", 'h', false});
    table.push_back({"version", 0, false});

    std::vector<option> longs;
    std::string shorts = ":";  // a missing value is ':', not '?'
    for (size_t i = 0; i < table.size(); ++i) {
        const OptionSpec& spec = table[i];
        // Entry 2 returns 258, and 258 - LongBase finds table[2] again. Entries without a short
        // letter can be reached only this way.
        longs.push_back({spec.Name, spec.TakesValue ? required_argument : no_argument, nullptr, LongBase + int(i)});
        if (spec.Short) shorts += std::string(1, spec.Short) + (spec.TakesValue ? ":" : "");
    }
    // getopt_long stops at an all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});

    // The table index for a short letter, or -1; entries whose Short is 0 are passed over.
    auto byShort = [&](int letter) -> int {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].Short && table[i].Short == letter) return int(i);
        return -1;
    };

    out = CommandLine{};
    bool help = false, version = false;
    opterr = 0;
    optind = 0;  // glibc: start afresh, also when called again
    for (;;) {
        int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
        if (c == -1) break;
        // optind has normally moved past the argument just read, so the one before it is the text
        // to quote in a message.
        const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == ':') {
            // For a missing value optopt holds the option's own code, the long value or the short
            // letter, which also decides how the message spells it.
            int i = optopt >= LongBase ? optopt - LongBase : byShort(optopt);
            if (i < 0) UsageError(usage, "an option needs a value");
            UsageError(usage, "option '" + Shown(table[size_t(i)], optopt < LongBase) + "' needs a value");
        }
        if (c == '?') {
            // A long code here means a known option was given "=value" though it takes none.
            // Otherwise optopt is the unknown short letter, or 0 for a long name that is unknown
            // or ambiguous.
            if (optopt >= LongBase)
                UsageError(usage, "option '" + Shown(table[size_t(optopt - LongBase)], false) + "' takes no value");
            if (optopt != 0) UsageError(usage, std::string("unknown option '-") + char(optopt) + "'");
            UsageError(usage, UnknownLongOption(table, given));
        }
        const int i = c >= LongBase ? c - LongBase : byShort(c);
        if (i < 0) UsageError(usage, "unknown option '" + given + "'");
        const OptionSpec& spec = table[size_t(i)];
        // Only noted here and answered after the loop, so a bad option anywhere on the line still
        // stops the program, even beside --help.
        if (std::strcmp(spec.Name, "help") == 0) help = true;
        else if (std::strcmp(spec.Name, "version") == 0) version = true;
        else out.Options.push_back({spec.Name, spec.TakesValue && optarg ? optarg : ""});
    }
    // By default getopt_long moves operands behind the options as it scans, so they all stand from
    // optind on, in their own order.
    for (int k = optind; k < argc; ++k) out.Operands.push_back(argv[k]);

    if (help) {
        const char* manual = ProgramManual();
        std::fputs(manual && *manual ? manual : usage.Help, stdout);
        std::fflush(stdout);
        return false;
    }
    if (version) {
        std::printf("%s %s\n", usage.Program, SHPVIEW_VERSION);
        std::fflush(stdout);
        return false;
    }
    return true;
}

uint64_t NumberValue(const ProgramUsage& usage, const GivenOption& option, uint64_t min, uint64_t max) {
    const std::string& text = option.Value;
    // The largest uint64_t has 20 digits; longer text is refused, even if the extra digits are
    // leading zeros.
    bool ok = !text.empty() && text.size() <= 20;
    uint64_t v = 0;
    for (char c : text) {
        if (!ok) break;
        const uint64_t d = uint64_t(c - '0');
        // Asks whether v * 10 + d would pass max without computing it. For max 255, "25" followed
        // by 6 fails, as (255 - 6) / 10 is 24, while 5 gives 25 and passes. Testing d > max first
        // keeps max - d from wrapping.
        if (c < '0' || c > '9' || d > max || v > (max - d) / 10) ok = false;
        else v = v * 10 + d;
    }
    if (!ok || v < min)
        UsageError(usage, "option --" + option.Name + " wants a whole number from " + std::to_string(min) + " to " +
                              std::to_string(max) + ", not '" + text + "'");
    return v;
}

std::string OptionalOperand(const ProgramUsage& usage, const CommandLine& line, const char* what) {
    if (line.Operands.size() > 1)
        UsageError(usage, std::string("more than one ") + what + ": " + line.Operands[0] + " and " + line.Operands[1]);
    // An operand typed as "" is refused, so an empty result can only mean that none was given.
    if (!line.Operands.empty() && line.Operands[0].empty()) UsageError(usage, std::string("empty ") + what + " name");
    return line.Operands.empty() ? std::string() : line.Operands[0];
}

void EnterSceneDirectory(const ProgramUsage& usage, const std::string& dir, const char* sceneFile) {
    if (dir.empty()) return;
    // A scene file names its folder: cube/SCENE.SHP (in any letter case, as
    // the viewer finds its files) is cube.
    const std::optional<std::string> found = ResolveName(dir);
    const bool file = found && IsRegularPath(*found);
    const size_t slash = file ? found->find_last_of('/') : std::string::npos;
    const std::string base = slash == std::string::npos ? (found ? *found : dir) : found->substr(slash + 1);
    // "cube/SCENE.SHP" gives "cube", a bare "SCENE.SHP" gives "." and "/SCENE.SHP" gives "/",
    // where cutting at the slash would leave an empty name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : found->substr(0, slash);
    const bool named = file && SameIgnoringCase(base, sceneFile);
    std::string reason;
    // A file with another name is tried as it was given; when that fails, the reason below
    // replaces the system's.
    if (!ChangeDirectory(named ? folder : dir, &reason)) {
        if (file)
            reason = std::string("a file, not a folder (a folder's scene is its ") + sceneFile +
                     ": give the folder or that file)";
        UsageError(usage, "cannot enter " + dir + ": " + reason);
    }
}

}  // namespace plat
