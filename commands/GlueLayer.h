#pragma once
// What a glue network of a layer transform hangs on: the QuarbSurface that makes the layer's
// surfaces, the control surface feeding it, and the layer's deform and pressure surfaces.
#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MString.h>

struct GlueLayer {
    MObject layer;
    MDagPath layerPath;
    MObject quarbSurface;
    MObject controlSurface; // the shape feeding the QuarbSurface's Source
    MObject deformSurface, pressureSurface;

    // False, after saying why, when the layer has no QuarbSurface with a connected source:
    // there is then no control surface to glue to or to name the pieces after.
    bool complete() const;
};

// Null members where the lookups find nothing; layer null when the name names nothing.
GlueLayer findGlueLayer(const MString& layerName);

// The GlueSolver owned by the layer (fed by its "message"), or a null object.
MObject findLayerGlueSolver(const MObject& layer);

// The name of the transform above the shape, "" for a null shape.
MString parentName(const MObject& shape);
