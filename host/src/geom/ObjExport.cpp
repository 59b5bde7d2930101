#include "geom/ObjExport.h"

#include "dag/Hierarchy.h"
#include "geom/GeometryBinding.h"

#include <maya/MFnMesh.h>

#include <cstdio>
#include <algorithm>
#include <memory>

namespace kx {
namespace geom {

std::vector<MDagPath> meshShapesIn(const std::vector<MObject>& nodes)
{
    std::vector<MDagPath> out;
    std::vector<MObject> seen;
    std::vector<MObject> todo(nodes.rbegin(), nodes.rend());
    while (!todo.empty()) {
        const MObject n = todo.back();
        todo.pop_back();
        if (!dag::Hierarchy::isDagNode(n) || std::find(seen.begin(), seen.end(), n) != seen.end())
            continue;
        seen.push_back(n);
        if (n.hasFn(MFn::kMesh)) {
            bool intermediate = false;
            MPlug(n, nodes::DagNode::intermediateObject).getValue(intermediate);
            MDagPath p;
            if (!intermediate && MDagPath::getAPathTo(n, p))
                out.push_back(p);
            continue;
        }
        const std::vector<MObject> kids = dag::Hierarchy::instance().children(n);
        todo.insert(todo.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

bool writeObj(const std::vector<MDagPath>& meshes, const std::string& path, std::string* error)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file) {
        if (error)
            *error = "cannot open \"" + path + "\" for writing";
        return false;
    }
    FILE* f = file.get();
    std::fprintf(f, "# kolvex OBJ export\n");
    long vertexBase = 1, uvBase = 1;
    for (const MDagPath& p : meshes) {
        MFnMesh fn(p);
        MPointArray pts;
        if (!fn.getPoints(pts, MSpace::kWorld))
            continue;
        std::fprintf(f, "o %s\n", p.partialPathName().asChar());
        for (unsigned i = 0; i < pts.length(); ++i)
            std::fprintf(f, "v %.9g %.9g %.9g\n", pts[i].x, pts[i].y, pts[i].z);
        MFloatArray u, v;
        fn.getUVs(u, v);
        for (unsigned i = 0; i < u.length(); ++i)
            std::fprintf(f, "vt %.9g %.9g\n", u[i], v[i]);
        const int polys = fn.numPolygons();
        for (int face = 0; face < polys; ++face) {
            MIntArray verts;
            fn.getPolygonVertices(face, verts);
            std::fprintf(f, "f");
            for (unsigned k = 0; k < verts.length(); ++k) {
                int uv = -1;
                if (fn.getPolygonUVid(face, int(k), uv) && uv >= 0)
                    std::fprintf(f, " %ld/%ld", vertexBase + verts[k], uvBase + uv);
                else
                    std::fprintf(f, " %ld", vertexBase + verts[k]);
            }
            std::fprintf(f, "\n");
        }
        vertexBase += pts.length();
        uvBase += u.length();
    }
    if (std::ferror(f)) {
        if (error)
            *error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

} // namespace geom
} // namespace kx
