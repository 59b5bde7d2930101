#pragma once
// Moves the control vertices of the source surface under the explosives of one evaluation into
// four targets: 0 deform (bent by explosives with a bend option), 1 pressure, 2 secondary and
// 3 cracks. Explosives always add up on a target; the shots of one explosive add or keep the
// longest. With a target's preserve flag each CV keeps the longest displacement seen since the
// last reset. The deformer can also sample how far the deform target lies from the source on a
// parameter grid and write that grid as a grey image.
//
// Per-CV arrays follow the surface's CV order: index = u index * CVs in V + v index.
#include "explosives/ExplosionEvaluator.h"
#include "explosives/SurfaceReader.h"
#include "explosives/SurfaceWriter.h"

#include <maya/MDoubleArray.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <string>
#include <vector>

class SurfaceDeformer {
public:
    static const int kTargetCount = 4;
    // Samples along one direction of the grid at most: the grid is sampled and written as an
    // image on every evaluation.
    static constexpr int kMaxSampleSize = 4096;

    SurfaceDeformer();
    ~SurfaceDeformer() = default;

    // Start of one evaluation: reads the source CVs in world space and clears the offsets.
    MStatus reset();
    // The same from CVs already in hand (what reset does after reading the source).
    void resetPoints(const MPointArray& worldCVs, int cvsInU, int cvsInV);
    // Adds one loaded explosive to the targets' offsets.
    MStatus applyExplosive(const MTime& time, ExplosionEvaluator* explosive);
    MStatus displaceFromPoint(int shot, const MPoint& explosionPoint, const MPoint& originPoint, const MTime& time);
    // Turns the explosive's offsets into a bend of the CV rows (options 1, 2) or columns (3, 4).
    MStatus bend();
    // Applies the preserve flags and stores source + offset, in world space, in each writer.
    MStatus writeTargets();
    // Samples the distance between the source and the deform target on the parameter grid.
    MStatus sampleGrid(const MObject& sourceData, const MObject& deformData);
    // Writes the grid as a grey TIFF image named <directory>/<scene>_<node>.<frame>.tiff, with
    // the project's "images" folder when no directory is given.
    MStatus writeDeformImage(int frame, const MString& nodeName, const MString& directory);

    // The image file's name; the scene name loses its extension.
    static std::string deformImagePath(const std::string& directory, const std::string& sceneName,
                                       const std::string& nodeName, int frame);
    // Grey level of a sample under the image scale, within 0 to 255; black without a scale.
    static unsigned char greyLevel(double sample, double scale);

    SurfaceReader* source = nullptr;
    SurfaceWriter* targets[kTargetCount] = {nullptr, nullptr, nullptr, nullptr};
    ExplosionEvaluator* evaluator = nullptr;

    MPointArray sourcePoints;
    int pointCount = 0;
    int cvsInU = 0;
    int cvsInV = 0;
    MVectorArray explosiveOffsets;
    MVectorArray offsets[kTargetCount];
    MVectorArray preservedOffsets[kTargetCount];
    bool preserveFlags[kTargetCount] = {false, false, false, false};
    bool needsReset = true;
    MPointArray bentPoints;

    int sampleSizeU = 100;
    int sampleSizeV = 100;
    float sampleStepU = 0.0f;
    float sampleStepV = 0.0f;
    double domainStartU = 0.0;
    double domainEndU = 0.0;
    double domainStartV = 0.0;
    double domainEndV = 0.0;
    MDoubleArray samples; // rows from the V end down, each from the U start
    double sampleMax = 0.0;
    double maxDeform = 0.0;    // largest sample since the last reset
    double referenceMax = 0.0; // largest sample of the previous run: the images' scale

private:
    void bendLine(const int* line, int n);
    std::vector<int> lineIndices_;
};
