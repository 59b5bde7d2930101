// Evaluating a frame draws the scene: plug-in locators under their world matrices, meshes flat
// shaded; kxhost --snapshot writes what was drawn.
#include "dag/DagOps.h"
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "view/FrameDrawer.h"
#include "view/Viewport.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MImage.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kx::dg::Graph;
using kx::view::Viewport;

namespace {

// Draws a red line from (-1, 0, 0) to (1, 0, 0) in its own space.
class LineLocator : public MPxLocatorNode {
public:
    static void* creator() { return new LineLocator(); }
    static MStatus initialize() { return MS::kSuccess; }
    // Static because the nodes are made by the graph through creator, so tests hold no instance to
    // ask. The fixture sets it back to zero before each test.
    static int draws;

    void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle, M3dView::DisplayStatus status) override
    {
        ++draws;
        EXPECT_TRUE(path.isValid());
        // The locators here are never selected, so they must be drawn with the dormant status.
        EXPECT_EQ(status, M3dView::kDormant);
        view.beginGL();
        glPushAttrib(GL_CURRENT_BIT);
        view.setDrawColor(MColor(1.0f, 0.0f, 0.0f));
        glBegin(GL_LINES);
        glVertex3f(-1.0f, 0.0f, 0.0f);
        glVertex3f(1.0f, 0.0f, 0.0f);
        glEnd();
        glPopAttrib();
        EXPECT_TRUE(view.endGL());
    }
};
int LineLocator::draws = 0;

// Registers one of this test's node types, once for the whole program.
void registerOnce(bool& done, const char* name, unsigned id, MCreatorFunction creator,
                  MInitializeFunction initialize, MPxNode::Type type = MPxNode::kDependNode)
{
    // The flag is a static in the caller, so a type is registered on the first call and the later
    // ones return here, even after the scene has been replaced.
    if (done)
        return;
    // Set before registering, so a failed registration is reported once and not tried again by
    // each later test.
    done = true;
    MObject plugin = kx::dg::Registry::pluginObject("frameDrawTest");
    MFnPlugin fn(plugin);
    // The ASSERT form returns from the function on failure, which is why this helper returns void.
    ASSERT_TRUE(fn.registerNode(name, MTypeId(id), creator, initialize, type));
}

void registerLineLocator()
{
    static bool done = false;
    registerOnce(done, "lineLocator", 0x7f3a1, LineLocator::creator, LineLocator::initialize, MPxNode::kLocatorNode);
}

// Passes the time on as a number and counts how often it was asked to.
class TimeCounter : public MPxNode {
public:
    static void* creator() { return new TimeCounter(); }
    static MStatus initialize()
    {
        MFnUnitAttribute unit;
        time = unit.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnNumericAttribute numeric;
        output = numeric.create("output", "out", MFnNumericData::kDouble, 0.0);
        // The output is computed, so it accepts no incoming connection and is not saved with the
        // scene.
        numeric.setWritable(false);
        numeric.setStorable(false);
        addAttribute(time);
        addAttribute(output);
        // Both attributes have to be added before they can be related. The relation makes a change
        // of time mark output dirty; without it compute would not run again on a new frame and the
        // counts below would stand still.
        attributeAffects(time, output);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // Requests for inherited attributes are handed back, so they do not add to the count.
        if (plug != output)
            return MS::kUnknownParameter;
        ++computes;
        block.outputValue(output).set(block.inputValue(time).asTime().value());
        // Marks the value as up to date, so further reads in the same frame use it without another
        // compute. The expected one compute per frame depends on this.
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject time, output;
    static int computes;
};
MObject TimeCounter::time, TimeCounter::output;
int TimeCounter::computes = 0;

void registerTimeCounter()
{
    static bool done = false;
    registerOnce(done, "timeCounter", 0x7f3a2, TimeCounter::creator, TimeCounter::initialize);
}

// The string may hold several commands separated by semicolons; the result covers the whole
// string.
bool run(const std::string& mel) { return MGlobal::executeCommand(MString(mel.c_str())) == MS::kSuccess; }

// A line locator under a new transform; returns the transform's name.
std::string makeLine()
{
    MStatus status;
    // Asking for a locator with no parent gives back the transform made above it, not the shape.
    // The name is read from that node, so tests address whatever name it really got.
    MObject transform = kx::dag::createDagNode("lineLocator", "line1", MObject(), &status);
    EXPECT_TRUE(status);
    return MFnDependencyNode(transform).name().asChar();
}

// Allows a difference of 1 per channel, and compares with one background component, which assumes
// a neutral grey.
bool isBackground(const unsigned char* p)
{
    const int bg = int(std::lround(Viewport::kBackground[0] * 255.0f));
    return std::abs(p[0] - bg) <= 1 && std::abs(p[1] - bg) <= 1 && std::abs(p[2] - bg) <= 1;
}

class FrameDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerLineLocator();
        // Starts from an empty scene, so locators left by another test cannot add to the draw
        // count. Unlike the other view fixtures this one does not call beginFrame: starting the
        // picture belongs to the frame evaluation being tested.
        Graph::instance().newScene();
        LineLocator::draws = 0;
        std::string error;
        viewport_ = Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error);
        ASSERT_NE(viewport_, nullptr) << error;
    }
    void TearDown() override
    {
        Viewport::close();
        Graph::instance().newScene();
    }

    // Colour of the picture at a world point after the last frame.
    std::vector<unsigned char> at(const double world[3])
    {
        double x, y;
        EXPECT_TRUE(viewport_->project(world, x, y));
        const std::vector<unsigned char> rgba = viewport_->pixels();
        const unsigned char* p = &rgba[4 * (size_t(y) * viewport_->width() + size_t(x))];
        // The three channels are copied out, because the pixel buffer is local and ends with this
        // function.
        return {p[0], p[1], p[2]};
    }

    // Whether any pixel within 1 of the picture of a world point is pure red.
    bool redNear(const double world[3])
    {
        // Searches the nine pixels around the projected point, as a one-pixel line can fall just
        // beside it. Red must be exact, so grey meshes and the background cannot match.
        double x, y;
        EXPECT_TRUE(viewport_->project(world, x, y));
        const std::vector<unsigned char> rgba = viewport_->pixels();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const unsigned char* p = &rgba[4 * (size_t(y + dy) * viewport_->width() + size_t(x + dx))];
                if (p[0] == 255 && p[1] == 0 && p[2] == 0)
                    return true;
            }
        return false;
    }

    Viewport* viewport_ = nullptr;
};

} // namespace

TEST_F(FrameDraw, LocatorDrawsUnderItsTransformWhenTheFrameIsEvaluated)
{
    const std::string t = makeLine();
    // The line now runs from (-1, 0, 6) to (1, 0, 6), with `middle` halfway along it. Setting the
    // attribute draws nothing by itself, which the next check relies on.
    ASSERT_TRUE(run("setAttr " + t + ".translateZ 6"));
    const double middle[3] = {0, 0, 6}, atOrigin[3] = {0, 0, 0};
    EXPECT_FALSE(redNear(middle)) << "nothing is drawn before a frame is evaluated";

    ASSERT_TRUE(run("currentTime 2"));
    // One frame must draw the locator once; a higher count would mean that the scene was walked or
    // refreshed twice.
    EXPECT_EQ(LineLocator::draws, 1);
    EXPECT_TRUE(redNear(middle));
    EXPECT_FALSE(redNear(atOrigin)) << "the transform moved the line away from the origin";

    // The next frame starts from a clear picture and follows the transform.
    ASSERT_TRUE(run("setAttr " + t + ".translateZ 0; currentTime 3"));
    EXPECT_TRUE(redNear(atOrigin));
    // The old line must be gone, which shows that the picture is cleared between frames and not
    // drawn over.
    EXPECT_FALSE(redNear(middle));
}

TEST_F(FrameDraw, HiddenLocatorsAreNotDrawnAndNothingDrawsWithoutAView)
{
    const std::string t = makeLine();
    // The visibility is set on the transform and not on the locator shape, so drawing has to take
    // hidden parents into account.
    ASSERT_TRUE(run("setAttr " + t + ".visibility 0; currentTime 2"));
    EXPECT_EQ(LineLocator::draws, 0);
    const double origin[3] = {0, 0, 0};
    EXPECT_FALSE(redNear(origin));

    // The view is closed in the middle of the test and again by TearDown, so a second close must
    // do nothing. Making the locator visible again leaves the missing view as the reason for no
    // draw.
    Viewport::close();
    ASSERT_TRUE(run("setAttr " + t + ".visibility 1; currentTime 3"));
    EXPECT_EQ(LineLocator::draws, 0) << "no view is open to draw into";
}

TEST_F(FrameDraw, WithoutAViewAFrameStillPlacesEveryShownShape)
{
    // A batch run takes no pictures, yet a frame must evaluate what a refresh would: each shown
    // shape under its world matrix, so whatever drives the transforms above it evaluates too.
    registerTimeCounter();
    Viewport::close();
    // Time feeds the counter, which feeds the translation of holder, the parent of box. Nothing
    // drives box itself, so the counter runs only if its world matrix is worked out through the
    // parent.
    ASSERT_TRUE(run("polyCube -n box; createNode transform -n holder; parent box holder; "
                    "createNode timeCounter -n counter; connectAttr time1.outTime counter.time; "
                    "connectAttr counter.output holder.translateX"));
    // Building the scene may already have evaluated the counter, so counting starts after the
    // connections are made.
    TimeCounter::computes = 0;
    ASSERT_TRUE(run("currentTime 2"));
    EXPECT_EQ(TimeCounter::computes, 1);
    ASSERT_TRUE(run("currentTime 3"));
    EXPECT_EQ(TimeCounter::computes, 2);

    // Hiding the parent must be enough. The new time makes the counter dirty, but nobody asks for
    // its output, so the count stays at 2.
    ASSERT_TRUE(run("setAttr holder.visibility 0; currentTime 4"));
    EXPECT_EQ(TimeCounter::computes, 2) << "a hidden shape is not placed";
}

TEST_F(FrameDraw, MeshesAreFlatShaded)
{
    ASSERT_TRUE(run("polyPlane -w 10 -h 10 -n ground; currentTime 1"));
    // The plane is 10 by 10 around the origin and so reaches 5 units out; z = 20 is well off it
    // and must show background.
    const double centre[3] = {0, 0, 0}, beside[3] = {0, 0, 20};
    const std::vector<unsigned char> lit = at(centre);
    EXPECT_FALSE(isBackground(lit.data()));
    EXPECT_EQ(lit[0], lit[1]) << "grey, lit from the camera";
    EXPECT_TRUE(isBackground(at(beside).data()));

    ASSERT_TRUE(run("setAttr ground.visibility 0; currentTime 2"));
    EXPECT_TRUE(isBackground(at(centre).data())) << "hidden transforms hide their meshes";
}

TEST(SnapshotFileName, NamesFramesInOrder)
{
    // The whole part is padded to four digits, with a minus sign before the padding and a fraction
    // after it without trailing zeros: 12.5 gives 0012.5 and -3 gives -0003. Larger numbers grow
    // wider and are not cut. The padding makes names sort like frames from 0 to 9999.
    const struct {
        double frame;
        const char* name;
    } cases[] = {{1, "frame.0001.png"}, {12, "frame.0012.png"}, {12.5, "frame.0012.5.png"},
                 {0.25, "frame.0000.25.png"}, {-3, "frame.-0003.png"}, {10000, "frame.10000.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::view::snapshotFileName(c.frame), c.name) << c.frame;
}

class KxhostSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(KX_BINARY_DIR) / "test_output" / "snapshot";
        fs::remove_all(dir_);
        // Only the parent is made, so kxhost has to create the snapshot folder itself.
        fs::create_directories(dir_.parent_path());
    }

    int kxhost(const std::string& args)
    {
        // Standard error follows standard output into the log, which sits beside dir_ and is
        // overwritten by each run.
        const std::string command = std::string(KX_BINARY_DIR) + "/kxhost --quiet " + args + " > " +
                                    (dir_.parent_path() / "kxhost.log").string() + " 2>&1";
        const int rc = std::system(command.c_str());
        // std::system gives a wait status and not an exit code. The code can be taken out only
        // after a normal exit; otherwise -1 is returned, which no exit code can equal.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    fs::path dir_;
};

TEST_F(KxhostSnapshot, WritesOnePictureOfTheMeshPerFrame)
{
    // The escaped quotes make the shell pass the MEL text as one argument, spaces included.
    ASSERT_EQ(kxhost("-c \"polyPlane -w 10 -h 10\" --frames 1 2 --snapshot " + dir_.string()), 0);
    for (const char* name : {"frame.0001.png", "frame.0002.png"}) {
        const fs::path file = dir_ / name;
        ASSERT_TRUE(fs::exists(file)) << file;
        MImage image;
        ASSERT_TRUE(image.readFromFile(MString(file.c_str())));
        unsigned width = 0, height = 0;
        image.getSize(width, height);
        ASSERT_EQ(width, unsigned(Viewport::kDefaultWidth));
        ASSERT_EQ(height, unsigned(Viewport::kDefaultHeight));
        const unsigned char* p = image.pixels();
        size_t drawn = 0;
        for (size_t i = 0; i < size_t(width) * height; ++i)
            drawn += !isBackground(p + 4 * i);
        // The plane covers far more than 1000 pixels' worth of stray marks would, so this tells a
        // drawn mesh from a nearly empty picture.
        EXPECT_GT(drawn, 1000u) << name;
        // The plane sits at the origin, in the middle of the picture.
        EXPECT_FALSE(isBackground(p + 4 * (size_t(height / 2) * width + width / 2)));
    }
    EXPECT_FALSE(fs::exists(dir_ / "frame.0003.png"));
}

TEST_F(KxhostSnapshot, WithoutFramesTheFinalSceneIsTaken)
{
    // The file name comes from the scene's time, which the command itself sets to 5. The quotes
    // also keep the shell from splitting the text at the semicolon.
    ASSERT_EQ(kxhost("-c \"polyPlane; currentTime 5\" --snapshot " + dir_.string()), 0);
    EXPECT_TRUE(fs::exists(dir_ / "frame.0005.png"));
}

TEST_F(KxhostSnapshot, AFolderThatCannotBeMadeIsRefused)
{
    // A plain file takes the place of the folder. The unnamed stream closes at the end of this
    // statement, so the file is on disk before kxhost starts.
    std::ofstream(dir_.parent_path() / "plainfile") << "x";
    EXPECT_EQ(kxhost("-c \"polyPlane\" --snapshot " + (dir_.parent_path() / "plainfile").string()), 2);
    // A folder beneath a plain file cannot be made either. Both cases must end with exit code 2.
    EXPECT_EQ(kxhost("-c \"polyPlane\" --snapshot " + (dir_.parent_path() / "plainfile" / "sub").string()), 2);
}

// A locator whose draw stops half way (a GL draw and a line strip left open, an error reported)
// used to bring kxhost down at exit, when the GL library's exit handlers met the still-open
// context. The error is the draw's own: the run goes on and ends cleanly, not by a signal.
TEST_F(KxhostSnapshot, ADrawThatFailsHalfWayStillEndsCleanly)
{
    const int rc = kxhost("--plugin " + std::string(KX_BINARY_DIR) + "/kx_failing_draw_plugin.so" +
                          " -c \"createNode failingDrawLocator\" --frames 1 2 --snapshot " + dir_.string());
    std::ifstream logFile(dir_.parent_path() / "kxhost.log");
    // The stream iterators keep spaces and newlines, so the search and the failure message see the
    // log as written. The extra brackets stop the line from being parsed as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << "(-1: ended by a signal)\n" << log;
    EXPECT_NE(log.find("bad data in the middle of a draw"), std::string::npos) << log;
    // The second picture shows that the failed draw in frame 1 did not stop the run.
    EXPECT_TRUE(fs::exists(dir_ / "frame.0002.png"));
}

TEST(Snapshots, AFrameThatCannotBeWrittenIsCounted)
{
    const fs::path dir = fs::path(KX_BINARY_DIR) / "test_output" / "vanishing";
    fs::remove_all(dir);
    std::string error;
    // The folder was just removed, so startSnapshots has to create it. From here on, evaluating a
    // frame also writes its picture.
    ASSERT_TRUE(kx::view::startSnapshots(dir.string(), error)) << error;
    EXPECT_EQ(kx::view::snapshotFailures(), 0);
    ASSERT_TRUE(run("currentTime 4"));
    EXPECT_TRUE(fs::exists(dir / "frame.0004.png"));
    // Taking the folder away makes the next write fail. The command must still succeed, with the
    // lost picture showing up in the failure count alone.
    fs::remove_all(dir);
    ASSERT_TRUE(run("currentTime 5"));
    EXPECT_EQ(kx::view::snapshotFailures(), 1);
    // There is no fixture to clean up here. Snapshots left running would make later frames in this
    // program go on writing to the removed folder.
    kx::view::stopSnapshots();
    Viewport::close();
}
