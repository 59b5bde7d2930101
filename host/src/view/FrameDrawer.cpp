/*
 * Evaluates shapes at each frame and, when a view is open, draws them and may save the picture. A
 * single FrameDrawer registers itself with the graph as its frame visitor; beginFrame picks the
 * view, visit handles one node at a time, and endFrame writes the file. Evaluation comes before
 * the tests for visibility and for a view, so the scene is computed alike in batch and on screen.
 * The snapshot functions at the end steer that same object through its folder and failure count.
 */
#include "view/FrameDrawer.h"

#include "dag/Hierarchy.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Node.h"
#include "dg/Units.h"
#include "geom/GeometryData.h"
#include "geom/Tessellator.h"
#include "nodes/DagNode.h"
#include "nodes/GeometryShape.h"
#include "view/Viewport.h"

#include <maya/M3dView.h>
#include <maya/MColor.h>
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kx::view {

namespace {

using dg::Graph;
using nodes::DagNode;
using nodes::GeometryShape;

static_assert(sizeof(geom::FVec3) == 3 * sizeof(float), "mesh points are drawn as packed floats");

constexpr float kMeshColour[3] = {0.8f, 0.8f, 0.8f};

// A DAG node shows when it and every ancestor on its first path are visible, and it is not an
// intermediate object.
bool isShown(const MObject& node)
{
    if (MPlug(node, DagNode::intermediateObject).asBool())
        return false;
    dag::Hierarchy& h = dag::Hierarchy::instance();
    // Climbs by the first parent until the world or a node without parents; one hidden ancestor is
    // enough to hide the shape. Other instance paths are not considered.
    for (MObject o = node; !o.isNull() && !h.isWorld(o);) {
        if (!MPlug(o, DagNode::visibility).asBool())
            return false;
        const std::vector<MObject> parents = h.parents(o);
        if (parents.empty())
            break;
        o = parents.front();
    }
    return true;
}

// Has to run before each shape is drawn, or the shape would appear under the matrix of the one
// before it.
void loadWorldMatrix(Viewport& viewport, const MObject& node)
{
    double m[4][4];
    DagNode::worldMatrixOf(node).get(m);
    viewport.setWorldMatrix(m);
}

// The computed outputs of a plug-in locator: what its drawing would read.
void pullOutputs(const MObject& node)
{
    dg::Node* n = dg::nodeOf(node);
    Graph& g = Graph::instance();
    for (int s = 0; s < n->slotCount(); ++s) {
        dg::Attribute* attr = n->attrAt(s);
        // Children of a compound are skipped because their parent is evaluated as a whole. Plain
        // inputs and unreadable attributes have no output to pull.
        if (!attr || attr->parent || !n->computed(s) || !attr->readable)
            continue;
        MPlug p = g.findPlug(node, MString(attr->longName.c_str()));
        if (p.isNull())
            continue;
        if (attr->array) {
            // Only elements that already exist are evaluated; an array without any is left empty.
            for (unsigned k = 0; k < p.numElements(); ++k)
                g.evaluate(p.elementByPhysicalIndex(k));
        } else {
            g.evaluate(p);
        }
    }
}

// Registers with the graph for as long as it lives, and clears the registration when destroyed so
// that the graph keeps no pointer to a dead object.
class FrameDrawer final : public dg::FrameVisitor {
public:
    FrameDrawer() { Graph::setFrameVisitor(this); }
    ~FrameDrawer() override { Graph::setFrameVisitor(nullptr); }

    std::string snapshotFolder;
    // Counts since the last startSnapshots, which resets it.
    int failures = 0;

    void beginFrame() override
    {
        // Looked up again for each frame, since a view may have been opened or closed in between.
        // Null means evaluate without drawing.
        viewport_ = Viewport::current();
        if (viewport_)
            viewport_->beginFrame();
    }

    // A shown shape is evaluated as a refresh would draw it, picture or not: its geometry and
    // the world matrix it is drawn under, so whatever drives the transforms above it evaluates
    // in a batch run as it does on screen.
    void visit(const MObject& node) override
    {
        // A node with a geometry output counts as geometry first; locators are told apart only
        // among the rest. Nodes that are none of these are ignored.
        const bool geometry = !GeometryShape::attrsOf(node).output.isNull();
        const bool pluginLocator = !geometry && node.hasFn(MFn::kPluginLocatorNode);
        if (!geometry && !pluginLocator && !node.hasFn(MFn::kLocator))
            return;
        // Pulled before the visibility test, so hidden shapes are evaluated too.
        const MObject data = geometry ? GeometryShape::outputData(node) : MObject();
        if (pluginLocator)
            pullOutputs(node);
        if (!isShown(node))
            return;
        // The result is dropped on purpose: the call is made to evaluate the transforms above the
        // shape, which must happen even without a view.
        DagNode::worldMatrixOf(node);
        if (!viewport_)
            return;
        // Geometry that is neither a mesh nor a NURBS surface has been evaluated above but is not
        // drawn.
        if (geometry && node.hasFn(MFn::kMesh))
            drawMesh(node, data);
        else if (geometry && node.hasFn(MFn::kNurbsSurface))
            drawSurface(node, data);
        else if (pluginLocator)
            drawLocator(node);
        else if (!geometry)
            drawHostLocator(node);
    }

    void endFrame() override
    {
        if (!viewport_ || snapshotFolder.empty())
            return;
        // Seconds times frames per second: 0.5 s at 24 fps is frame 12, saved as "frame.0012.png".
        const double frame = Graph::instance().timeSeconds() * dg::uiFramesPerSecond();
        const std::filesystem::path path = std::filesystem::path(snapshotFolder) / snapshotFileName(frame);
        if (!writeSnapshot(path.string()))
            ++failures;
        viewport_ = nullptr;
    }

private:
    void drawMesh(const MObject& node, const MObject& data)
    {
        const auto* mesh = kx::objectAs<geom::MeshData>(data);
        if (!mesh)
            return;
        const geom::PolyMesh& m = mesh->get();
        // triangulate adds to the list face by face, so it must be emptied once per mesh and not
        // per face. The vector is a member so that its memory is reused between shapes.
        triangles_.clear();
        for (int f = 0; f < m.numPolygons(); ++f)
            m.triangulate(f, &triangles_);
        loadWorldMatrix(*viewport_, node);
        // The cast relies on the size check at the top of the file. Three indices make one
        // triangle: a single quad gives 6 entries, hence a count of 2.
        viewport_->drawMesh(reinterpret_cast<const float*>(m.points().data()), m.numVertices(), triangles_.data(),
                            int(triangles_.size() / 3), kMeshColour);
    }

    // A NURBS surface is drawn as its standard-fit tessellation.
    void drawSurface(const MObject& node, const MObject& data)
    {
        const auto* surface = kx::objectAs<geom::NurbsSurfaceData>(data);
        if (!surface || !surface->get().isValid())
            return;
        // The tessellation is rebuilt at each draw and lives only for this call. A surface that is
        // invalid or cannot be tessellated is skipped.
        geom::PolyMesh mesh;
        if (!geom::tessellate(surface->get(), geom::TessellationOptions(), &mesh))
            return;
        triangles_.clear();
        for (int f = 0; f < mesh.numPolygons(); ++f)
            mesh.triangulate(f, &triangles_);
        loadWorldMatrix(*viewport_, node);
        viewport_->drawMesh(reinterpret_cast<const float*>(mesh.points().data()), mesh.numVertices(),
                            triangles_.data(), int(triangles_.size() / 3), kMeshColour);
    }

    void drawLocator(const MObject& node)
    {
        // draw belongs to the plug-in's own object behind the node, so the cast must find an
        // MPxLocatorNode there. It also needs a DAG path, and nothing is drawn without one.
        auto* locator = dynamic_cast<MPxLocatorNode*>(dg::nodeOf(node)->px);
        MDagPath path;
        if (!locator || !MDagPath::getAPathTo(node, path))
            return;
        loadWorldMatrix(*viewport_, node);
        M3dView view = M3dView::active3dView();
        locator->draw(view, path, M3dView::kFlatShaded, M3dView::kDormant);
    }

    // The host's own "locator" shape: three axis lines through its local position, each
    // reaching its local scale either way, in the dormant wireframe colour.
    void drawHostLocator(const MObject& node)
    {
        MFnDependencyNode fn(node);
        const MPlug position = fn.findPlug("localPosition", true);
        const MPlug scale = fn.findPlug("localScale", true);
        if (position.isNull() || scale.isNull())
            return;
        float p[3], s[3];
        for (unsigned i = 0; i < 3; ++i) {
            p[i] = position.child(i).asFloat();
            s[i] = scale.child(i).asFloat();
        }
        loadWorldMatrix(*viewport_, node);
        M3dView view = M3dView::active3dView();
        if (!view.beginGL())
            return;
        // Saves the current colour so that the locator's blue does not carry over to what is drawn
        // next. The matching pop has to come before endGL.
        glPushAttrib(GL_CURRENT_BIT);
        view.setDrawColor(MColor(0.0f, 0.016f, 0.375f));
        glBegin(GL_LINES);
        for (int axis = 0; axis < 3; ++axis) {
            // Both ends start at the local position and move apart along one axis. With position
            // (1, 2, 3) and an X scale of 0.5, the first line runs from (0.5, 2, 3) to (1.5, 2,
            // 3).
            float a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
            a[axis] -= s[axis];
            b[axis] += s[axis];
            glVertex3f(a[0], a[1], a[2]);
            glVertex3f(b[0], b[1], b[2]);
        }
        glEnd();
        glPopAttrib();
        view.endGL();
    }

    Viewport* viewport_ = nullptr; // the view this frame draws into
    std::vector<int> triangles_;
};

FrameDrawer& drawer()
{
    // Built on the first call, so it is ready whenever it is asked for, even while other statics
    // are still initialising.
    static FrameDrawer theDrawer;
    return theDrawer;
}

// Installed with the library: frames pull locators and shapes whether or not a view is open.
const bool installed = (drawer(), true);

} // namespace

std::string snapshotFileName(double frame)
{
    // Names the positive frame, then cuts the six characters of "frame." and puts the sign in: -3
    // becomes "frame.-0003.png".
    if (frame < 0.0)
        return "frame.-" + snapshotFileName(-frame).substr(6);
    // The small margin absorbs rounding in the time conversion: 11.9999999 counts as frame 12 and
    // does not become a fraction of frame 11.
    const double whole = std::floor(frame + 1e-6);
    char text[64];
    if (std::fabs(frame - whole) < 1e-6) {
        std::snprintf(text, sizeof text, "frame.%04lld.png", static_cast<long long>(whole));
    } else {
        // Between frames: the fraction follows, without trailing zeros.
        char fraction[32];
        // For 12.25 this prints "0.2500"; dropping "0." and the trailing zeros leaves "25", giving
        // "frame.0012.25.png".
        std::snprintf(fraction, sizeof fraction, "%.4f", frame - whole);
        std::string digits(fraction + 2); // after "0."
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        std::snprintf(text, sizeof text, "frame.%04lld.%s.png", static_cast<long long>(whole), digits.c_str());
    }
    return text;
}

bool startSnapshots(const std::string& folder, std::string& error)
{
    if (folder.empty()) {
        error = "no snapshot folder given";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This check decides, not the error code from the call above, so a folder that already exists
    // is accepted.
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "cannot make the snapshot folder \"" + folder + "\"";
        return false;
    }
    if (!Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error))
        return false;
    // Set only once the folder and the view are both available, so a failed start leaves the
    // earlier folder and count as they were.
    drawer().snapshotFolder = folder;
    drawer().failures = 0;
    return true;
}

// An empty folder is what tells endFrame not to write. The view stays open and the failure count
// can still be read.
void stopSnapshots() { drawer().snapshotFolder.clear(); }

int snapshotFailures() { return drawer().failures; }

} // namespace kx::view
