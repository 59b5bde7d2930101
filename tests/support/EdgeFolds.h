#pragma once
// The edges of a strip of three faces by their smoothing: hard ones between faces 0 and 1, smooth
// ones between faces 1 and 2, and hard ones on the border.
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshEdge.h>
#include <maya/MObject.h>

struct EdgeFolds {
    int hardFolds = 0, smoothFolds = 0, hardBorders = 0;

    static EdgeFolds of(MObject mesh)
    {
        EdgeFolds n;
        MFnMesh fnMesh(mesh);
        for (MItMeshEdge e(mesh); !e.isDone(); e.next()) {
            MIntArray f;
            e.getConnectedFaces(f);
            const bool smooth = fnMesh.isEdgeSmooth(e.index());
            if (f.length() == 1)
                n.hardBorders += smooth ? 0 : 1;
            else if ((f[0] == 0 && f[1] == 1) || (f[0] == 1 && f[1] == 0))
                n.hardFolds += smooth ? 0 : 1;
            else
                n.smoothFolds += smooth ? 1 : 0;
        }
        return n;
    }
};
