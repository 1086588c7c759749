#include "check/check.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "scene/fields.h"
#include "scene/loader.h"

namespace check {

namespace {

const char* const SceneKeywords[] = {"#object", "#end", "point", "face", "subobj", "pixelcyl"};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool Blank(std::string_view s) { return textdoc::Trim(std::string(s)).empty(); }

// The scene keyword that token spells in other letter case, or empty.
std::string CaseVariantOf(std::string_view token) {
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
    std::string Found;
};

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

struct Checker {
    const std::string& File;
    std::vector<Finding> Found;
    std::unordered_map<std::string, NameStatus> Names;

    void Add(int32_t line, std::string message) { Found.push_back(Finding{File, line, std::move(message)}); }

    const NameStatus& Name(const std::string& name) {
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

    void Leftover(int32_t line, const std::string& left, const char* after, const std::string& name, bool quoted) {
        if (Blank(left)) return;
        std::string m = std::string("text after the ") + after + " is ignored: " + Quoted(textdoc::Trim(left));
        if (!name.empty() && !quoted)
            m += " (an unquoted name ends before the first \".\", \"\\\" or blank: write the whole name in double quotes)";
        Add(line, m);
    }
};

struct Range {
    int64_t First, Last;
};

}  // namespace

void CheckDocument(const std::string& file, const textdoc::TextDocument& doc, std::vector<Finding>& findings,
                   std::vector<ChildRef>& children) {
    Checker c{file, {}, {}};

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

    if (!block) {
        c.Add(1, "no \"#object\" block: the object is empty");
    } else {
        if (!Blank(block->Rest)) c.Add(block->Number, "text after \"#object\" is ignored");
        const textdoc::DocLine* last = block->Children.Tail;
        if (!last || last->Kind != textdoc::LineEnd || last->Token != "#end")
            c.Add(block->Number, "the \"#object\" block has no \"#end\": it runs to the end of the file");

        std::vector<const textdoc::DocLine*> points, faces, subobjs, cylinders;
        for (const textdoc::DocLine* line = block->Children.Head; line; line = line->Next) {
            if (line->Kind == textdoc::LineEmpty) continue;
            if (line->LineCut) c.Add(line->Number, "the line is longer than 255 characters and is cut there");
            switch (line->Kind) {
            case textdoc::LineBlock: {
                std::string m = "nested " + Quoted(line->Token) + " block inside the object block is ignored with all its lines";
                const textdoc::DocLine* end = line->Children.Tail;
                if (!end || end->Kind != textdoc::LineEnd)
                    m += "; it has no \"#end\", so it takes the rest of the file";
                c.Add(line->Number, m);
                continue;
            }
            case textdoc::LineEnd:
                continue;
            case textdoc::LineNormal:
                break;
            default: {
                std::string variant = CaseVariantOf(line->Token);
                if (!variant.empty())
                    c.Add(line->Number, Quoted(line->Token) + " is not a keyword (keywords are case-sensitive: " +
                                            Quoted(variant) + "); the line is ignored");
                else
                    c.Add(line->Number, "unknown keyword " + Quoted(line->Token) + "; the line is ignored");
                continue;
            }
            }
            if (line->RestCut) c.Add(line->Number, "the parameters are longer than 128 characters and are cut there");
            if (line->Token == "point") points.push_back(line);
            else if (line->Token == "face") faces.push_back(line);
            else if (line->Token == "subobj") subobjs.push_back(line);
            else if (line->Token == "pixelcyl") cylinders.push_back(line);
        }

        // Points first, as the loader reads them.
        std::unordered_map<int32_t, int32_t> pointLine;
        std::vector<std::pair<int32_t, int32_t>> sortedIds;  // (Id, line) of each first definition
        for (const textdoc::DocLine* line : points) {
            scene::FieldReadings readings;
            scene::PointFields p = scene::ParsePoint(line->Rest, &readings);
            c.Misread(line->Number, readings);
            auto [it, fresh] = pointLine.emplace(p.Id, line->Number);
            if (!fresh)
                c.Add(line->Number, "point Id " + std::to_string(p.Id) + " is defined again (first at line " +
                                        std::to_string(it->second) + "); every reference finds the first");
            else
                sortedIds.emplace_back(p.Id, line->Number);
            c.Leftover(line->Number, p.Left, "position", "", true);
        }
        std::sort(sortedIds.begin(), sortedIds.end());

        std::vector<scene::CylinderFields> cyl;
        std::vector<Range> ranges;
        std::vector<scene::FieldReadings> cylReadings;
        for (const textdoc::DocLine* line : cylinders) {
            cylReadings.emplace_back();
            cyl.push_back(scene::ParseCylinder(line->Rest, &cylReadings.back()));
            ranges.push_back(Range{cyl.back().FirstId, cyl.back().LastId});
        }
        auto particleId = [&](int32_t id) {
            for (const Range& r : ranges)
                if (id >= r.First && id <= r.Last) return true;
            return false;
        };
        auto undefined = [&](int32_t id) {
            std::string m = "vertex " + std::to_string(id) + " is not defined by any \"point\" line";
            if (particleId(id)) m += " (particle vertices do not exist yet when faces and sub-objects are read)";
            return m;
        };

        for (const textdoc::DocLine* line : faces) {
            scene::FieldReadings readings;
            scene::FaceFields f = scene::ParseFace(line->Rest, &readings);
            c.Misread(line->Number, readings);
            for (int k = 0; k < 4; ++k)
                if (!pointLine.count(f.Corners[k]))
                    c.Add(line->Number, "face corner " + std::to_string(k) + ": " + undefined(f.Corners[k]) +
                                            "; the face has no such corner");
            if (f.Texture.empty()) {
                c.Add(line->Number, line->RestCut ? "the face has no texture name (it starts after the cut at 128 characters)"
                                                  : "the face has no texture name");
            } else {
                const NameStatus& s = c.Name(f.Texture);
                if (!s.Exists && s.Problem != ENOENT)
                    c.Add(line->Number, "texture file " + Quoted(f.Texture) + " cannot be read: " +
                                            plat::ReasonText(s.Problem) + "; the face has no texture");
                else if (!s.Exists)
                    c.Add(line->Number, "texture file " + Quoted(f.Texture) + " does not exist; the face has no texture");
                else if (s.CaseOnly)
                    c.Add(line->Number, "texture file " + Quoted(f.Texture) + " is found only as " + Quoted(s.Found) +
                                            " (letter case differs)");
            }
            c.Leftover(line->Number, f.Left, "texture name", f.Texture, f.Quoted);
        }

        std::unordered_map<int32_t, int32_t> anchorLine;
        for (const textdoc::DocLine* line : subobjs) {
            scene::FieldReadings readings;
            scene::SubObjectFields s = scene::ParseSubObject(line->Rest, &readings);
            c.Misread(line->Number, readings);
            if (!pointLine.count(s.Anchor)) {
                c.Add(line->Number, "sub-object anchor: " + undefined(s.Anchor) + "; the sub-object is never placed");
            } else {
                auto [it, fresh] = anchorLine.emplace(s.Anchor, line->Number);
                if (!fresh) {
                    c.Add(it->second, "this sub-object is never placed: line " + std::to_string(line->Number) +
                                          " hangs another sub-object on vertex " + std::to_string(s.Anchor));
                    it->second = line->Number;
                }
            }
            if (!s.File.empty()) {
                const NameStatus& st = c.Name(s.File);
                if (st.Exists && st.CaseOnly)
                    c.Add(line->Number, "sub-object file " + Quoted(s.File) + " is found only as " + Quoted(st.Found) +
                                            " (letter case differs)");
            }
            c.Leftover(line->Number, s.Left, "file name", s.File, s.Quoted);
            children.push_back(ChildRef{s.File, line->Number});
        }

        for (size_t i = 0; i < cylinders.size(); ++i) {
            const textdoc::DocLine* line = cylinders[i];
            const scene::CylinderFields& f = cyl[i];
            c.Misread(line->Number, cylReadings[i]);
            if (f.LastId < f.FirstId) {
                c.Add(line->Number, "the last particle Id " + std::to_string(f.LastId) + " is below the first, " +
                                        std::to_string(f.FirstId) + ": the cylinder has no particles");
                continue;
            }
            auto it = std::lower_bound(sortedIds.begin(), sortedIds.end(), std::make_pair(f.FirstId, INT32_MIN));
            if (it != sortedIds.end() && it->first <= f.LastId)
                c.Add(line->Number, "particle Ids " + std::to_string(f.FirstId) + " to " + std::to_string(f.LastId) +
                                        " include the point Id " + std::to_string(it->first) + " of line " +
                                        std::to_string(it->second));
            c.Leftover(line->Number, f.Left, "last field", "", true);
        }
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
    if (!e.Place.File.empty()) m += Quoted(e.Place.File) + ": ";
    return m + e.Reason + " (" + plat::RuntimeErrorLine(e) + ")";
}

std::string StopReason(const plat::FatalError& e) {
    if (e.Reason.empty()) return e.Message;
    return LinePrefix(e.Place) + e.Reason + ": " + e.Message;
}

void CheckBuiltInName(const std::string& name, std::vector<Finding>& findings) {
    NameStatus s = LookUp(name);
    if (s.Exists && s.CaseOnly)
        findings.push_back(Finding{name, 1, "the file is found only as " + Quoted(s.Found) + " (letter case differs)"});
}

Walk WalkScene(const std::string& rootFile) {
    Walk w;
    CheckBuiltInName(rootFile, w.Findings);

    struct Pending {
        std::string File;
        size_t Depth;
        std::string NamedBy;  // "FILE:LINE" of the naming line, empty for the scene file
    };
    std::vector<Pending> todo{{rootFile, 0, ""}};
    std::vector<std::string> pathNames, pathKeys;
    std::unordered_set<std::string> onPath;
    std::unordered_map<std::string, std::vector<ChildRef>> examined;

    while (!todo.empty()) {
        Pending p = std::move(todo.back());
        todo.pop_back();
        while (pathKeys.size() > p.Depth) {
            onPath.erase(pathKeys.back());
            pathKeys.pop_back();
            pathNames.pop_back();
        }
        std::string where = p.NamedBy.empty() ? std::string() : p.NamedBy + ": ";
        if (p.File.empty()) {
            w.Failure = where + "the sub-object line names no file (run-time error 2)";
            return w;
        }
        // The loader's order: the cycle test, then the file's reading.
        std::string key = plat::FileKey(p.File);
        if (!key.empty() && onPath.count(key)) {
            std::string chain;
            for (const std::string& n : pathNames) chain += n + " -> ";
            w.Failure = where + "sub-object files name each other in a circle: " + chain + p.File;
            return w;
        }
        if (int problem = plat::OpenProblem(p.File)) {
            plat::ErrorReason r = plat::ReasonFor(problem);
            w.Failure = where + "scene file " + Quoted(p.File) +
                        (problem == ENOENT ? std::string(" does not exist") : " cannot be read: " + r.Text) +
                        " (run-time error " + std::to_string(r.Code) + ")";
            return w;
        }
        pathNames.push_back(p.File);
        pathKeys.push_back(key);
        onPath.insert(key);
        w.Objects.push_back(ObjectEntry{p.File, p.Depth});

        auto it = examined.find(key);
        if (it == examined.end()) {
            textdoc::TextDocument doc;
            try {
                scene::LoadSceneDocument(doc, p.File);
            } catch (const plat::RuntimeError& e) {
                w.Failure = where + "scene file " + Quoted(p.File) + " cannot be read: " + e.Reason + " (" +
                            plat::RuntimeErrorLine(e) + ")";
                return w;
            }
            std::vector<ChildRef> children;
            CheckDocument(p.File, doc, w.Findings, children);
            textdoc::FreeLines(doc);
            it = examined.emplace(key, std::move(children)).first;
        }
        const std::vector<ChildRef>& children = it->second;
        for (size_t i = children.size(); i-- > 0;)
            todo.push_back(Pending{children[i].File, p.Depth + 1, p.File + ":" + std::to_string(children[i].Line)});
    }
    return w;
}

}  // namespace check
