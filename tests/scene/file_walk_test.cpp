/*
 * Checks the order in which WalkSceneFiles calls its visitor, and what ends a walk early. Recorder
 * is that visitor: Enter hands back the children listed for a name, and the walker visits those
 * one level deeper before it reports Leave. The calls become lines of text in Events, so a test
 * compares a whole walk with one list. The files on disk are empty, because the children come from
 * the table and the disk only settles whether a name has a file and which one it is.
 */
#include "scene/file_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

using namespace scene;
using testsupport::InDirectory;
using testsupport::TempDir;

namespace {

// Gives each file the children of a table and writes down what it is told.
struct Recorder {
    std::map<std::string, std::vector<NamedFile>> Named;
    std::string StopAt;  // Enter refuses this file
    std::vector<std::string> Events;

    bool Enter(const SceneFileStep& s, std::vector<NamedFile>& children) {
        Events.push_back("enter " + s.Name + " depth " + std::to_string(s.Depth) + " #" + std::to_string(s.Index) +
                         (s.NamedIn.empty() ? "" : " from " + s.NamedIn + ":" + std::to_string(s.Line)) +
                         (s.Key.empty() ? " (no file)" : ""));
        // The event is written before this test, so a refused file has an enter line but no leave
        // line.
        if (s.Name == StopAt) return false;
        // The lookup goes by the name as written, so c.shp would not get children listed for
        // C.SHP. A name without an entry gets an empty list.
        children = Named[s.Name];
        return true;
    }
    void Leave(const SceneFileStep& s) { Events.push_back("leave " + s.Name); }
    void Circle(const SceneFileStep& s, const std::string& chain) {
        Events.push_back("circle at " + s.NamedIn + ":" + std::to_string(s.Line) + ": " + chain);
    }
};

std::vector<std::string> Walk(Recorder& r) {
    WalkSceneFiles("SCENE.SHP", r);
    return r.Events;
}

TEST(FileWalk, DepthFirstInLineOrderEachFileAsOftenAsNamed) {
    TempDir dir;
    for (const char* f : {"SCENE.SHP", "A.SHP", "B.SHP", "C.SHP"}) dir.Write(f, "");
    InDirectory in(dir.Path);
    Recorder r;
    // GONE.SHP is not among the files written above. It is still entered and left like the others,
    // but with an empty Key.
    r.Named["SCENE.SHP"] = {{"A.SHP", 3}, {"B.SHP", 4}, {"GONE.SHP", 5}};
    r.Named["A.SHP"] = {{"C.SHP", 2}};
    r.Named["B.SHP"] = {{"c.shp", 7}};  // the same file again, in other letters: no circle
    EXPECT_EQ(Walk(r), (std::vector<std::string>{
                           "enter SCENE.SHP depth 0 #0",
                           "enter A.SHP depth 1 #0 from SCENE.SHP:3",
                           "enter C.SHP depth 2 #0 from A.SHP:2",
                           "leave C.SHP",
                           "leave A.SHP",
                           "enter B.SHP depth 1 #1 from SCENE.SHP:4",
                           "enter c.shp depth 2 #0 from B.SHP:7",
                           "leave c.shp",
                           "leave B.SHP",
                           "enter GONE.SHP depth 1 #2 from SCENE.SHP:5 (no file)",
                           "leave GONE.SHP",
                           "leave SCENE.SHP",
                       }));
}

TEST(FileWalk, StopsAtACircleOrWhenTheVisitorSaysSo) {
    TempDir dir;
    for (const char* f : {"SCENE.SHP", "A.SHP", "B.SHP"}) dir.Write(f, "");
    InDirectory in(dir.Path);
    Recorder circle;
    circle.Named["SCENE.SHP"] = {{"A.SHP", 2}, {"B.SHP", 3}};
    // This names the root file again in another spelling. The circle ends the walk at once: B.SHP
    // is not entered, and the files still open get no leave line.
    circle.Named["A.SHP"] = {{"./scene.shp", 6}};
    EXPECT_EQ(Walk(circle), (std::vector<std::string>{
                                "enter SCENE.SHP depth 0 #0",
                                "enter A.SHP depth 1 #0 from SCENE.SHP:2",
                                "circle at A.SHP:6: SCENE.SHP -> A.SHP -> ./scene.shp",
                            }));

    Recorder stop;
    stop.Named["SCENE.SHP"] = {{"A.SHP", 2}, {"B.SHP", 3}};
    stop.StopAt = "A.SHP";
    EXPECT_EQ(Walk(stop), (std::vector<std::string>{
                              "enter SCENE.SHP depth 0 #0",
                              "enter A.SHP depth 1 #0 from SCENE.SHP:2",
                          }));
}

}  // namespace
