// The demo scene the build generates: the pictures it promises, the counts
// its root declares, a picture that stays inside the screen at every angle,
// and nothing for shpcheck to report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

std::string DemoDir() { return BinDir() + "/demo/scene"; }

// Splits text into lines without the carriage return of a CRLF ending and without leading blanks.
// Blank lines stay in the result as empty strings.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        out.push_back(start == std::string::npos ? "" : line.substr(start));
    }
    return out;
}

// The blank after the keyword is part of the match, so a longer word that merely begins with the
// keyword is not taken for it.
bool Starts(const std::string& line, const std::string& keyword) { return line.rfind(keyword + " ", 0) == 0; }

// Width and height from a PCX header.
std::pair<int, int> PcxSize(const std::string& path) {
    std::string h = ReadFile(path);
    // A PCX header is 128 bytes long. Anything shorter gives (0, 0), which the callers treat as no
    // picture.
    if (h.size() < 128) return {0, 0};
    // Words are little-endian. The cast to uint8_t keeps bytes from 128 up from turning negative
    // where char is signed.
    auto word = [&](int at) { return int(uint8_t(h[size_t(at)])) | int(uint8_t(h[size_t(at) + 1])) << 8; };
    // The header holds the first and last column and row, both inclusive, hence the + 1: columns 0
    // to 319 give a width of 320.
    return {word(8) - word(4) + 1, word(10) - word(6) + 1};
}

TEST(Demo, NamesTexturesOfEveryKindWithBackslashes) {
    ASSERT_TRUE(std::filesystem::exists(DemoDir() + "/SCENE.SHP"));
    ASSERT_EQ(PcxSize(DemoDir() + "/GRAPHICS/HOUSE.PCX").first > 0, true);
    // Gathers the distinct picture sizes that faces use, so that the checks after the loop can ask
    // for each kind.
    std::set<std::pair<int, int>> sizes;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DemoDir())) {
        if (entry.path().extension() != ".SHP") continue;
        ++files;
        for (const std::string& line : Lines(ReadFile(entry.path().string()))) {
            if (!Starts(line, "face")) continue;
            // The line ends in the quoted name GRAPHICS\NAME.PCX.
            const size_t open = line.size() < 2 ? std::string::npos : line.rfind('"', line.size() - 2);
            // The search for the opening quote starts just before the last character, so it cannot
            // find the closing one. Lines under two characters skip it, since size() - 2 would
            // wrap around.
            ASSERT_TRUE(open != std::string::npos && line.back() == '"') << line;
            std::string name = line.substr(open + 1, line.size() - open - 2);
            // "GRAPHICS\" has 9 characters and ".PCX" has 4, so more than 13 means that the name
            // between them is not empty.
            ASSERT_TRUE(Matches(name, "GRAPHICS\\*.PCX") && name.size() > 13) << line;
            // Walks only the part between the folder and the extension, which must be capital
            // letters.
            for (size_t k = 9; k + 4 < name.size(); ++k) ASSERT_TRUE(name[k] >= 'A' && name[k] <= 'Z') << line;
            // Index 8 is the backslash after GRAPHICS; the host needs a slash there to find the
            // file.
            name[8] = '/';
            auto size = PcxSize(DemoDir() + "/" + name);
            ASSERT_GT(size.first, 0) << name;
            sizes.insert(size);
        }
    }
    EXPECT_GE(files, 5);
    EXPECT_TRUE(sizes.count({256, 256}));   // used as it is
    EXPECT_TRUE(sizes.count({320, 200}));   // folded
    bool scaled = false;
    // Becomes true once a picture has neither of the two sizes checked above.
    for (auto s : sizes) scaled |= s != std::pair<int, int>{256, 256} && s != std::pair<int, int>{320, 200};
    EXPECT_TRUE(scaled);
}

// The root's counts as its file declares them: points and particles of its
// own cylinders; faces, sub-objects and cylinders.
std::pair<long, long> DeclaredCounts() {
    // Counts from the text of the root file alone, independently of the loader. A sub-object adds
    // one to the faces, whatever its own file holds.
    long vertices = 0, faces = 0;
    for (const std::string& line : Lines(ReadFile(DemoDir() + "/SCENE.SHP"))) {
        if (Starts(line, "point")) ++vertices;
        if (Starts(line, "face") || Starts(line, "subobj")) ++faces;
        if (Starts(line, "pixelcyl")) {
            ++faces;
            // Each "(...)" group read as a blank.
            std::string plain;
            for (size_t k = 0; k < line.size(); ++k) {
                // A "(" without a ")" after it is copied like other characters. For a complete
                // group, k moves to its ")" and the loop steps past it. "pixelcyl 0 (0,0,0)
                // (0,0,0) 1 20" thus leaves the words pixelcyl, 0, 1 and 20.
                const size_t close = line[k] == '(' ? line.find(')', k) : std::string::npos;
                if (close == std::string::npos) {
                    plain += line[k];
                } else {
                    plain += ' ';
                    k = close;
                }
            }
            std::istringstream in(plain);
            std::string keyword, mode;
            long first = 0, last = 0;
            in >> keyword >> mode >> first >> last;
            // Both ends of the range count: 1 to 20 gives 20 particles.
            vertices += last - first + 1;
        }
    }
    return {vertices, faces};
}

// The viewer finds the scene in its working directory and the renderer gets it as an operand; both
// must print the same two numbers.
TEST(Demo, ViewerAndRendererPrintTheDeclaredCounts) {
    auto [vertices, faces] = DeclaredCounts();
    ASSERT_GT(vertices, 0);
    std::string expected = std::to_string(vertices) + "\n" + std::to_string(faces) + "\n";

    ProgramResult r = RunTool("shpview", {}, {.WorkDir = DemoDir(), .Stdin = "\n"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, expected);

    TempDir frames;
    r = RunTool("shprender", {"--raw", "--out", frames.Path, DemoDir()});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, expected);
}

TEST(Demo, ShowsWellInsideThePictureAtEveryAngle) {
    TempDir out;
    ProgramResult r =
        RunTool("shprender", {"--frames", "360", "--raw", "--out", out.Path, DemoDir()}, {.TimeoutSeconds = 120});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    constexpr int W = 320, H = 200, Margin = 4;
    for (int k = 0; k < 360; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.raw", k);
        std::string frame = ReadFile(out.Path + name);
        // A raw frame is one byte for each pixel, 64000 in all. The assertion stops the test
        // before a short frame could be indexed past its end.
        ASSERT_EQ(frame.size(), size_t(W * H));
        int drawn = 0, nearEdge = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (frame[size_t(y * W + x)] == 0) continue;
                ++drawn;
                // With a margin of 4, columns 0 to 3 and 316 to 319 and rows 0 to 3 and 196 to 199
                // must stay empty.
                if (x < Margin || x >= W - Margin || y < Margin || y >= H - Margin) ++nearEdge;
            }
        EXPECT_EQ(nearEdge, 0) << "frame " << k;
        // More than 8000 of the 64000 pixels must be drawn, so an empty or tiny picture cannot
        // pass the edge check by showing nothing.
        EXPECT_GT(drawn, W * H / 8) << "frame " << k;
    }
}

TEST(Demo, ShpcheckFindsNothing) {
    if (!std::filesystem::exists(Program("shpcheck"))) GTEST_SKIP() << "shpcheck is not built";
    ProgramResult r = RunTool("shpcheck", {DemoDir()});
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
    // Looks for finding lines as well as the exit code, so a finding that leaves the code at 0
    // still fails the test.
    for (const std::string& line : Lines(r.Stdout)) EXPECT_FALSE(Matches(line, "*.SHP:%: *")) << line;
}

}  // namespace
