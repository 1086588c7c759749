/*
 * Checks a scene's files for input that the loader ignores, reads otherwise than written or cannot
 * use, and gathers messages tied to a file and mostly to a line. WalkScene first settles whether
 * the palette picture can serve as a measure of the textures' colours, then walks the scene files
 * with SceneCheck as visitor. SceneCheck::Enter loads each file not yet examined and passes it to
 * CheckDocument, which sorts the block's lines by kind and runs a check for each kind. Those
 * checks share one DocumentCheck and rely on its order: points first, then the cylinders' Id
 * ranges, then faces and sub-objects. What stops the walk goes into the Walk's Failure, not into
 * the findings.
 */
#include "check/check.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include "check/picture_findings.h"
#include "image/pcx.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "scene/fields.h"
#include "scene/file_walk.h"
#include "scene/loader.h"

namespace check {

namespace {

// Entries must be in lower case, because CaseVariantOf compares them with the token after lowering
// it.
const char* const SceneKeywords[] = {"#object", "#end", "point", "face", "subobj", "pixelcyl"};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool Blank(std::string_view s) { return textdoc::Trim(std::string(s)).empty(); }

// The scene keyword that token spells in other letter case, or empty.
std::string CaseVariantOf(std::string_view token) {
    // "Point" lowers to "point" and differs from it, so "point" is returned; "point" itself and
    // "foo" both give the empty string.
    std::string low = plat::LowerAscii(token);
    for (const char* k : SceneKeywords)
        if (low == k && token != k) return k;
    return std::string();
}

// What a file name opens: nothing, the name itself, or a file found only by
// ignoring letter case.
struct NameStatus {
    bool Exists = false;
    int Problem = 0;  // why it cannot be read, for the error-reason table
    bool CaseOnly = false;
    // The path the name resolved to; messages quote it beside the written name when the two differ
    // in letter case.
    std::string Found;
    bool PictureChecked = false;  // the picture's own findings are made once per document
};

// A name that resolves to nothing gets ENOENT. One that resolves but cannot be opened keeps its
// own error number, also with Exists false, and this lets CheckFaceLine tell "does not exist" from
// "cannot be read".
NameStatus LookUp(const std::string& name) {
    NameStatus s;
    std::optional<std::string> path = plat::ResolveName(name);
    if (!path) {
        s.Problem = ENOENT;
        return s;
    }
    s.Problem = plat::OpenProblem(name);  // the texture store's test: FileExists
    s.Exists = s.Problem == 0;
    s.CaseOnly = plat::ResolvesByCaseOnly(name);
    s.Found = *path;
    return s;
}

// A point line's first definition of an Id.
struct PointAt {
    int32_t Line;
    scene::Vec3 Position;
};

// What the lines of one document have told so far, and its findings.
struct DocumentCheck {
    // File, Children and Pictures refer to the arguments of CheckDocument, so a DocumentCheck must
    // not outlive that call.
    const std::string& File;
    std::vector<scene::NamedFile>& Children;
    PictureChecks& Pictures;
    std::vector<Finding> Found;
    // Keyed by the name as written, so one spelling is looked up on disk once however many lines
    // use it.
    std::unordered_map<std::string, NameStatus> Names;
    std::unordered_map<int32_t, PointAt> Points;           // Id -> its first definition
    // Filled in file order by CheckPointLine; CheckDocument sorts it before CheckCylinderLine does
    // its binary search.
    std::vector<std::pair<int32_t, int32_t>> SortedIds;    // (Id, line) of each first definition
    // Ranges include both ends. One whose last Id is below its first may be in here too, and it
    // matches no Id.
    std::vector<std::pair<int32_t, int32_t>> Particles;    // the Id ranges of the cylinders
    std::unordered_map<int32_t, int32_t> AnchorLine;       // anchor Id -> line of its last sub-object

    void Add(int32_t line, std::string message) { Found.push_back(Finding{File, line, std::move(message)}); }

    // Returns the stored entry itself, not a copy, so that a caller can set PictureChecked for
    // later lines. The reference stays valid when further names are added, since an unordered_map
    // does not move its elements.
    NameStatus& Name(const std::string& name) {
        auto it = Names.find(name);
        if (it == Names.end()) it = Names.emplace(name, LookUp(name)).first;
        return it->second;
    }

    // The fields of a line that read otherwise than written, in field order.
    void Misread(int32_t line, const scene::FieldReadings& readings) {
        for (const scene::FieldReading& r : readings) {
            std::string m = r.Field + " " + Quoted(r.Written) + " reads as " + r.Value;
            if (!r.Note.empty()) m += "; " + r.Note;
            Add(line, m);
        }
    }

    // Lines that end in no file name pass an empty name and quoted as true, which leaves out the
    // hint about unquoted names. The hint also stays away when the name was in quotes, as the
    // cause must then be another.
    void Leftover(int32_t line, const std::string& left, const char* after, const std::string& name, bool quoted) {
        if (Blank(left)) return;
        std::string m = std::string("text after the ") + after + " is ignored: " + Quoted(textdoc::Trim(left));
        if (!name.empty() && !quoted)
            m += " (an unquoted name ends before the first \".\", \"\\\" or blank: write the whole name in double quotes)";
        Add(line, m);
    }

    // Needs Particles filled beforehand. With a cylinder of Ids 100 to 200, an undefined vertex
    // 150 gets the remark about particles, while 201 gets the plain message.
    std::string Undefined(int32_t id) const {
        std::string m = "vertex " + std::to_string(id) + " is not defined by any \"point\" line";
        for (const auto& [first, last] : Particles)
            if (id >= first && id <= last)
                return m + " (particle vertices do not exist yet when faces and sub-objects are read)";
        return m;
    }
};

// The block's own lines of each kind that the loader reads, in file order.
struct KindLines {
    // The pointers lead into the TextDocument, which must stay alive while they are used.
    std::vector<const textdoc::DocLine*> Points, Faces, SubObjects, Cylinders;
};

// The document's top-level lines; returns the "#object" line the loader reads.
const textdoc::DocLine* CheckTopLevel(DocumentCheck& c, const textdoc::TextDocument& doc) {
    // Stays null when no "#object" block turns up, which CheckDocument reports as an empty object.
    const textdoc::DocLine* block = nullptr;
    for (const textdoc::DocLine* line = doc.Head; line; line = line->Next) {
        if (line->Kind == textdoc::LineEmpty) continue;
        if (line->Kind == textdoc::LineBlock && line->Token == "#object") {
            if (!block)
                block = line;
            else
                c.Add(line->Number, "a second \"#object\" block is ignored: only the first one is read");
            continue;
        }
        std::string variant = CaseVariantOf(line->Token);
        std::string m = Quoted(line->Token) + " line outside the \"#object\" block is ignored";
        if (!variant.empty()) m += " (and keywords are case-sensitive: " + Quoted(variant) + ")";
        c.Add(line->Number, m);
    }
    return block;
}

void CheckObjectLine(DocumentCheck& c, const textdoc::DocLine& block) {
    if (!Blank(block.Rest)) c.Add(block.Number, "text after \"#object\" is ignored");
    // A closing "#end" is kept as the last child of its block, so looking at the tail is enough to
    // tell whether the block was closed. A null tail means the block has no lines at all.
    const textdoc::DocLine* last = block.Children.Tail;
    if (!last || last->Kind != textdoc::LineEnd || last->Token != "#end")
        c.Add(block.Number, "the \"#object\" block has no \"#end\": it runs to the end of the file");
}

// Gives one finding for the whole block, at its opening line; the lines inside are not examined,
// since they are ignored with it.
void CheckNestedBlock(DocumentCheck& c, const textdoc::DocLine& line) {
    std::string m = "nested " + Quoted(line.Token) + " block inside the object block is ignored with all its lines";
    const textdoc::DocLine* end = line.Children.Tail;
    if (!end || end->Kind != textdoc::LineEnd) m += "; it has no \"#end\", so it takes the rest of the file";
    c.Add(line.Number, m);
}

void CheckUnknownKeyword(DocumentCheck& c, const textdoc::DocLine& line) {
    std::string variant = CaseVariantOf(line.Token);
    if (!variant.empty())
        c.Add(line.Number, Quoted(line.Token) + " is not a keyword (keywords are case-sensitive: " + Quoted(variant) +
                               "); the line is ignored");
    else
        c.Add(line.Number, "unknown keyword " + Quoted(line.Token) + "; the line is ignored");
}

// The block's own lines: the cuts of each, the lines the loader passes
// over, and the rest sorted by kind.
KindLines SortBlockLines(DocumentCheck& c, const textdoc::DocLine& block) {
    KindLines kinds;
    for (const textdoc::DocLine* line = block.Children.Head; line; line = line->Next) {
        if (line->Kind == textdoc::LineEmpty) continue;
        // Tested before the kind, so a cut is also reported on nested blocks and unknown keywords.
        // The cut of the parameters is tested further down, where only lines with a known keyword
        // arrive.
        if (line->LineCut) c.Add(line->Number, "the line is longer than 255 characters and is cut there");
        if (line->Kind == textdoc::LineBlock) {
            CheckNestedBlock(c, *line);
            continue;
        }
        if (line->Kind == textdoc::LineEnd) continue;
        if (line->Kind != textdoc::LineNormal) {
            CheckUnknownKeyword(c, *line);
            continue;
        }
        if (line->RestCut) c.Add(line->Number, "the parameters are longer than 128 characters and are cut there");
        if (line->Token == "point") kinds.Points.push_back(line);
        else if (line->Token == "face") kinds.Faces.push_back(line);
        else if (line->Token == "subobj") kinds.SubObjects.push_back(line);
        else if (line->Token == "pixelcyl") kinds.Cylinders.push_back(line);
    }
    return kinds;
}

void CheckPointLine(DocumentCheck& c, const textdoc::DocLine& line) {
    scene::FieldReadings readings;
    scene::PointFields p = scene::ParsePoint(line.Rest, &readings);
    c.Misread(line.Number, readings);
    // When the Id is already there, emplace changes nothing and returns the existing entry. The
    // first definition is thus kept, and its line is the one the message names.
    auto [it, fresh] = c.Points.emplace(p.Id, PointAt{line.Number, p.Position});
    if (!fresh)
        c.Add(line.Number, "point Id " + std::to_string(p.Id) + " is defined again (first at line " +
                               std::to_string(it->second.Line) + "); every reference finds the first");
    else
        c.SortedIds.emplace_back(p.Id, line.Number);
    c.Leftover(line.Number, p.Left, "position", "", true);
}

// The viewer tells the side a face shows from the turn of its first three
// corners on the screen: with one vertex twice among them (or two at one
// place) they never turn, and on one line in space only the rounding of
// the projection makes them turn, one way or the other.
void CheckFaceSide(DocumentCheck& c, int32_t line, const scene::FaceFields& f) {
    // Points into c.Points; nothing is added to that map while the pointers are in use.
    const PointAt* p[3];
    for (int k = 0; k < 3; ++k) {
        auto it = c.Points.find(f.Corners[k]);
        if (it == c.Points.end()) return;  // reported as a missing corner
        p[k] = &it->second;
    }
    const std::string why = " (the viewer tells the side a face shows from its first three corners)";
    // Goes through the pairs 0-1, 0-2 and 1-2 and reports only the first that coincides. The
    // vertex numbers are compared before the positions, because one vertex used twice is also at
    // one place and would otherwise get the less exact message.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const std::string corners = "corners " + std::to_string(a) + " and " + std::to_string(b);
            if (f.Corners[a] == f.Corners[b]) {
                c.Add(line, "the face is never drawn: " + corners + " are both vertex " + std::to_string(f.Corners[a]) +
                                why);
                return;
            }
            const scene::Vec3 &u = p[a]->Position, &v = p[b]->Position;
            if (u.X == v.X && u.Y == v.Y && u.Z == v.Z) {
                c.Add(line, "the face is never drawn: " + corners + " (vertices " + std::to_string(f.Corners[a]) +
                                " and " + std::to_string(f.Corners[b]) + ") are at one place" + why);
                return;
            }
        }
    // Takes the two edges from corner 0 and tests whether all parts of their cross product are
    // zero, which means the three corners are on one line. For (0,0,0), (1,2,3) and (2,4,6) the
    // parts are 2*6-3*4, 3*2-1*6 and 1*4-2*2, all 0. The fourth corner plays no part.
    const scene::Vec3 &a = p[0]->Position, &b = p[1]->Position, &d = p[2]->Position;
    // Widened before subtracting, so that neither the differences nor the products below are
    // worked out in a 32-bit type.
    const int64_t ux = int64_t(b.X) - a.X, uy = int64_t(b.Y) - a.Y, uz = int64_t(b.Z) - a.Z;
    const int64_t vx = int64_t(d.X) - a.X, vy = int64_t(d.Y) - a.Y, vz = int64_t(d.Z) - a.Z;
    if (uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0)
        c.Add(line, "the face flickers on and off: its first three corners (vertices " + std::to_string(f.Corners[0]) +
                        ", " + std::to_string(f.Corners[1]) + " and " + std::to_string(f.Corners[2]) +
                        ") lie on one line, so the rounding on the screen decides from frame to frame whether it "
                        "is drawn" +
                        why);
}

// Looks the corners up among the points and the cylinder ranges, so both must be complete before
// the first face is checked.
void CheckFaceLine(DocumentCheck& c, const textdoc::DocLine& line) {
    scene::FieldReadings readings;
    scene::FaceFields f = scene::ParseFace(line.Rest, &readings);
    c.Misread(line.Number, readings);
    // Each missing corner gets a finding of its own; CheckFaceSide then gives up without a word if
    // one of the first three is missing.
    for (int k = 0; k < 4; ++k)
        if (!c.Points.count(f.Corners[k]))
            c.Add(line.Number, "face corner " + std::to_string(k) + ": " + c.Undefined(f.Corners[k]) +
                                   "; the face has no such corner");
    if (f.Texture.empty()) {
        c.Add(line.Number, line.RestCut ? "the face has no texture name (it starts after the cut at 128 characters)"
                                        : "the face has no texture name");
    } else {
        NameStatus& s = c.Name(f.Texture);
        if (!s.Exists && s.Problem != ENOENT)
            c.Add(line.Number, "texture file " + Quoted(f.Texture) + " cannot be read: " + plat::ReasonText(s.Problem) +
                                   "; the face has no texture");
        else if (!s.Exists)
            c.Add(line.Number, "texture file " + Quoted(f.Texture) + " does not exist; the face has no texture");
        else if (s.CaseOnly)
            c.Add(line.Number, "texture file " + Quoted(f.Texture) + " is found only as " + Quoted(s.Found) +
                                   " (letter case differs)");
        // The picture's own problems are put on the first face line that uses this name. A missing
        // or unreadable file, by contrast, is reported on every face that names it.
        if (s.Exists && !s.PictureChecked) {
            s.PictureChecked = true;
            for (const std::string& m : c.Pictures.Texture(s.Found))
                c.Add(line.Number, "texture file " + Quoted(f.Texture) + ": " + m);
        }
    }
    CheckFaceSide(c, line.Number, f);
    c.Leftover(line.Number, f.Left, "texture name", f.Texture, f.Quoted);
}

void CheckSubObjectLine(DocumentCheck& c, const textdoc::DocLine& line) {
    scene::FieldReadings readings;
    scene::SubObjectFields s = scene::ParseSubObject(line.Rest, &readings);
    c.Misread(line.Number, readings);
    if (!c.Points.count(s.Anchor)) {
        c.Add(line.Number, "sub-object anchor: " + c.Undefined(s.Anchor) + "; the sub-object is never placed");
    } else {
        auto [it, fresh] = c.AnchorLine.emplace(s.Anchor, line.Number);
        if (!fresh) {
            // The finding goes to the earlier line, not the one being read, which is one reason
            // why the findings are sorted by line at the end.
            c.Add(it->second, "this sub-object is never placed: line " + std::to_string(line.Number) +
                                  " hangs another sub-object on vertex " + std::to_string(s.Anchor));
            it->second = line.Number;
        }
    }
    // Only a difference in letter case is reported here. An empty name, or a file that cannot be
    // opened, ends the walk in SceneCheck::Enter, which gives the reason.
    if (!s.File.empty()) {
        const NameStatus& st = c.Name(s.File);
        if (st.Exists && st.CaseOnly)
            c.Add(line.Number, "sub-object file " + Quoted(s.File) + " is found only as " + Quoted(st.Found) +
                                   " (letter case differs)");
    }
    c.Leftover(line.Number, s.Left, "file name", s.File, s.Quoted);
    // Added even when the name is empty, so that the walk comes to this line and can fail on it.
    // The order is that of the sub-object lines in the file.
    c.Children.push_back(scene::NamedFile{s.File, line.Number});
}

void CheckCylinderLine(DocumentCheck& c, const textdoc::DocLine& line) {
    scene::FieldReadings readings;
    const scene::CylinderFields f = scene::ParseCylinder(line.Rest, &readings);
    c.Misread(line.Number, readings);
    // Equal Ids are fine and mean one particle. For an empty range there is nothing to compare
    // with the points, and the check ends here.
    if (f.LastId < f.FirstId) {
        c.Add(line.Number, "the last particle Id " + std::to_string(f.LastId) + " is below the first, " +
                               std::to_string(f.FirstId) + ": the cylinder has no particles");
        return;
    }
    // INT32_MIN as the line makes the search stop at the first point Id not below FirstId,
    // whatever its line. With points 5, 20 and 40, the range 10 to 30 finds 20 and reports it; the
    // range 21 to 39 finds 40, which is past its end. Only the lowest clashing Id is named.
    auto it = std::lower_bound(c.SortedIds.begin(), c.SortedIds.end(), std::make_pair(f.FirstId, INT32_MIN));
    if (it != c.SortedIds.end() && it->first <= f.LastId)
        c.Add(line.Number, "particle Ids " + std::to_string(f.FirstId) + " to " + std::to_string(f.LastId) +
                               " include the point Id " + std::to_string(it->first) + " of line " +
                               std::to_string(it->second));
    c.Leftover(line.Number, f.Left, "last field", "", true);
}

}  // namespace

// Appends to findings and children without clearing them, so one list can collect the findings of
// many files.
void CheckDocument(const std::string& file, const textdoc::TextDocument& doc, PictureChecks& pictures,
                   std::vector<Finding>& findings, std::vector<scene::NamedFile>& children) {
    DocumentCheck c{file, children, pictures, {}, {}, {}, {}, {}, {}};
    const textdoc::DocLine* block = CheckTopLevel(c, doc);
    if (!block) {
        // There is no line to blame, so the finding is put on the first.
        c.Add(1, "no \"#object\" block: the object is empty");
    } else {
        CheckObjectLine(c, *block);
        const KindLines kinds = SortBlockLines(c, *block);
        // In the loader's order: points, faces, sub-objects, cylinders.
        for (const textdoc::DocLine* line : kinds.Points) CheckPointLine(c, *line);
        std::sort(c.SortedIds.begin(), c.SortedIds.end());
        // The ranges are gathered ahead of the faces because Undefined consults them. No readings
        // are asked for here; CheckCylinderLine parses the same lines again and reports misread
        // fields, so they appear once.
        for (const textdoc::DocLine* line : kinds.Cylinders) {
            const scene::CylinderFields f = scene::ParseCylinder(line->Rest);
            c.Particles.emplace_back(f.FirstId, f.LastId);
        }
        for (const textdoc::DocLine* line : kinds.Faces) CheckFaceLine(c, *line);
        for (const textdoc::DocLine* line : kinds.SubObjects) CheckSubObjectLine(c, *line);
        for (const textdoc::DocLine* line : kinds.Cylinders) CheckCylinderLine(c, *line);
    }
    std::stable_sort(c.Found.begin(), c.Found.end(), [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    findings.insert(findings.end(), c.Found.begin(), c.Found.end());
}

namespace {
// "SCENE.SHP:6: " for the line that named the file or was being read.
std::string LinePrefix(const plat::ErrorPlace& place) {
    if (place.NamedIn.empty()) return std::string();
    return place.NamedIn + (place.Line > 0 ? ":" + std::to_string(place.Line) : "") + ": ";
}
}  // namespace

std::string StopReason(const plat::RuntimeError& e) {
    std::string m = LinePrefix(e.Place);
    // The file is named only when opening it was what failed; otherwise the prefix and the reason
    // stand alone.
    if (e.Place.Opening) m += Quoted(e.Place.File) + ": ";
    return m + e.Reason + " (" + plat::RuntimeErrorLine(e) + ")";
}

std::string StopReason(const plat::FatalError& e) {
    // Without a reason the message is passed on as it is, with no place in front.
    if (e.Reason.empty()) return e.Message;
    return LinePrefix(e.Place) + e.Reason + ": " + e.Message;
}

void CheckBuiltInName(const std::string& name, std::vector<Finding>& findings) {
    NameStatus s = LookUp(name);
    if (s.Exists && s.CaseOnly)
        findings.push_back(Finding{name, 0, "the file is found only as " + Quoted(s.Found) + " (letter case differs)"});
}

namespace {

// Examines the files in the loader's order, each file once however often
// it is named; stops where the loader would stop.
struct SceneCheck {
    Walk& Out;
    PictureChecks& Pictures;
    // Keeps the sub-object files each examined file names, so that a later visit can hand them to
    // the walk without loading or checking the file again.
    std::unordered_map<std::string, std::vector<scene::NamedFile>> Examined;  // by file key

    // Empty for a step that no file named, so the message then starts with the failure itself.
    static std::string Where(const scene::SceneFileStep& step) {
        return step.NamedIn.empty() ? std::string() : step.NamedIn + ":" + std::to_string(step.Line) + ": ";
    }

    // Returns false only after setting Out.Failure; on success children holds the files to visit
    // next.
    bool Enter(const scene::SceneFileStep& step, std::vector<scene::NamedFile>& children) {
        const std::string where = Where(step);
        if (step.Name.empty()) {
            Out.Failure = where + "the sub-object line names no file (run-time error 2)";
            return false;
        }
        if (int problem = plat::OpenProblem(step.Name)) {
            plat::ErrorReason r = plat::ReasonFor(problem);
            Out.Failure = where + "scene file " + Quoted(step.Name) +
                          (problem == ENOENT ? std::string(" does not exist") : " cannot be read: " + r.Text) +
                          " (run-time error " + std::to_string(r.Code) + ")";
            return false;
        }
        // Recorded on every visit, before the test for an examined file: a file named three times
        // gives three entries here, but its findings once.
        Out.Objects.push_back(ObjectEntry{step.Name, step.Depth});
        auto it = Examined.find(step.Key);
        if (it == Examined.end()) {
            textdoc::OwnedDocument doc;
            try {
                scene::LoadSceneDocument(doc.Doc, step.Name);
            } catch (const plat::RuntimeError& e) {
                // The file could be opened a moment ago, yet reading it may still fail, and that
                // ends the walk in the same way.
                Out.Failure = where + "scene file " + Quoted(step.Name) + " cannot be read: " + e.Reason + " (" +
                              plat::RuntimeErrorLine(e) + ")";
                return false;
            }
            std::vector<scene::NamedFile> named;
            CheckDocument(step.Name, doc.Doc, Pictures, Out.Findings, named);
            it = Examined.emplace(step.Key, std::move(named)).first;
        }
        // A copy, so the stored list stays whole for the next visit.
        children = it->second;
        return true;
    }

    // Nothing is kept per level of the walk, so there is nothing to undo.
    void Leave(const scene::SceneFileStep&) {}

    void Circle(const scene::SceneFileStep& step, const std::string& chain) {
        Out.Failure = Where(step) + "sub-object files name each other in a circle: " + chain;
    }
};

}  // namespace

// The answer is kept per path and depends on HasScene and Scene, so both must be settled before
// the first call; a later change would not reach the stored answers. A file that cannot be read is
// stored with an empty list and not tried again.
const std::vector<std::string>& PictureChecks::Texture(const std::string& path) {
    auto it = ByPath.find(path);
    if (it != ByPath.end()) return it->second;
    std::vector<std::string> found;
    try {
        found = TextureProblems(plat::ReadWholeFile(path, "LoadPcx.open"), HasScene ? &Scene : nullptr);
    } catch (const plat::RuntimeError&) {
        // A file that cannot be read stops the load, which says why.
    }
    return ByPath.emplace(path, std::move(found)).first->second;
}

Walk WalkScene(const std::string& rootFile, const std::string& paletteFile) {
    Walk w;
    CheckBuiltInName(rootFile, w.Findings);
    PictureChecks pictures;
    std::vector<uint8_t> palettePicture;
    try {
        palettePicture = plat::ReadWholeFile(paletteFile, "LoadPcxPalette.open");
        image::DecodePcxPalette(palettePicture.data(), palettePicture.size(), pictures.Scene);
        // Set only after decoding went through, so a palette picture that throws leaves HasScene
        // false and the textures are checked without a scene palette.
        pictures.HasScene = true;
    } catch (const plat::RuntimeError&) {
        // The scene cannot be shown without it; the load says why.
    }
    // A palette picture that is wrong itself says so; its colours are then
    // no measure of the textures'.
    const std::vector<std::string> paletteProblems =
        pictures.HasScene ? PalettePictureProblems(palettePicture) : std::vector<std::string>();
    // Has to come before the walk, which is where the textures are checked and their answers
    // stored.
    if (!paletteProblems.empty()) pictures.HasScene = false;
    SceneCheck check{w, pictures, {}};
    scene::WalkSceneFiles(rootFile, check);
    // After a failure the findings made so far are still returned, but those on the palette file
    // are left out.
    if (!w.Failure.empty()) return w;
    CheckBuiltInName(paletteFile, w.Findings);
    for (const std::string& m : paletteProblems) w.Findings.push_back(Finding{paletteFile, 0, m});
    return w;
}

std::string FindingLine(const Finding& f) {
    return f.File + (f.Line > 0 ? ":" + std::to_string(f.Line) : std::string()) + ": " + f.Message;
}

}  // namespace check
