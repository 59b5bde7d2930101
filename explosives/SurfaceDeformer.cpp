/*
 * Explosives push the control vertices of a NURBS surface, and the result goes to up to four
 * target surfaces. A run starts with reset, which takes the source CVs and zeroes the offsets;
 * applyExplosive then adds one explosive at a time, and writeTargets stores source plus offset in
 * the writers. The offset arrays share the CV order of sourcePoints, with V running fastest.
 * Separately, sampleGrid measures the distance between two surfaces on a grid, and
 * writeDeformImage turns those samples into a grey image.
 */
#include "explosives/SurfaceDeformer.h"

#include "kxtiff.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MGlobal.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

SurfaceDeformer::SurfaceDeformer()
{
    samples.setSizeIncrement(1000);
}

MStatus SurfaceDeformer::reset()
{
    MPointArray cvs;
    int nu = 0;
    int nv = 0;
    // Without a source the point count becomes zero, and the later loops over CVs do nothing.
    if (source) {
        source->getCVs(cvs, MSpace::kWorld);
        nu = source->cvsInU();
        nv = source->cvsInV();
    }
    resetPoints(cvs, nu, nv);
    return MS::kSuccess;
}

void SurfaceDeformer::resetPoints(const MPointArray& worldCVs, int nu, int nv)
{
    sourcePoints = worldCVs;
    cvsInU = nu;
    cvsInV = nv;
    // Should the two ever disagree, only the CVs that both describe are moved.
    pointCount = std::min(nu * nv, static_cast<int>(sourcePoints.length()));
    const unsigned n = static_cast<unsigned>(pointCount);
    for (MVectorArray& o : offsets) {
        o.setLength(n);
        for (unsigned j = 0; j < n; ++j)
            o[j] = MVector::zero;
    }
    const bool anyPreserved = std::find(std::begin(preserveFlags), std::end(preserveFlags), true) !=
                              std::end(preserveFlags);
    // Preserved offsets survive from run to run, so they are cleared only when the CV count
    // changes or a reset was requested. The first array can speak for the others because they are
    // resized together.
    if (anyPreserved && (preservedOffsets[0].length() != n || needsReset)) {
        for (MVectorArray& p : preservedOffsets) {
            p.setLength(n);
            for (unsigned j = 0; j < n; ++j)
                p[j] = MVector::zero;
        }
    }
    needsReset = false;
}

MStatus SurfaceDeformer::applyExplosive(const MTime& time, ExplosionEvaluator* explosive)
{
    evaluator = explosive;
    const unsigned n = static_cast<unsigned>(pointCount);
    // This buffer holds the current explosive alone, so that its shots can be combined and bent
    // before they join the totals of earlier explosives.
    explosiveOffsets.setLength(n);
    for (unsigned j = 0; j < n; ++j)
        explosiveOffsets[j] = MVector::zero;

    const int shots = evaluator->pointCount();
    // Shots go off in order: the walk stops at the first one that has not.
    for (int i = 0; i < shots && evaluator->isShotActive(i); ++i)
        displaceFromPoint(i, evaluator->explosionPoint(i), evaluator->originPoint(i), time);

    // The order here fixes the meaning of the target index in offsets, preserveFlags and targets:
    // 0 deform, 1 pressure, 2 secondary, 3 cracks.
    const bool toTarget[kTargetCount] = {evaluator->deformFlag, evaluator->pressureFlag, evaluator->secondaryFlag,
                                         evaluator->cracksFlag};
    // Targets 1 and up are served before the bend because bend overwrites explosiveOffsets with
    // the bent result.
    for (int t = 1; t < kTargetCount; ++t) {
        if (!toTarget[t])
            continue;
        for (unsigned j = 0; j < n; ++j)
            offsets[t][j] += explosiveOffsets[j];
    }
    // Only the deform target bends.
    if (evaluator->bendOption != 0)
        bend();
    if (toTarget[0]) {
        for (unsigned j = 0; j < n; ++j)
            offsets[0][j] += explosiveOffsets[j];
    }
    return MS::kSuccess;
}

MStatus SurfaceDeformer::displaceFromPoint(int shot, const MPoint& explosionPoint, const MPoint& originPoint,
                                           const MTime&)
{
    // Two shots pushing a CV the same way by 2 and 3 move it 5 when additive; otherwise the longer
    // push of 3 wins, and on a tie the earlier shot stays.
    const bool additive = evaluator->shotOption == 0;
    for (unsigned j = 0; j < static_cast<unsigned>(pointCount); ++j) {
        const MPoint& cv = sourcePoints[j];
        const double originDistance = cv.distanceTo(originPoint);
        const double distance = cv.distanceTo(explosionPoint);
        const double p = evaluator->pressure(shot, distance, originDistance);
        if (p == 0.0)
            continue;
        // A CV at the origin point has no direction to move in.
        const MVector d = originDistance == 0.0 ? MVector::zero : (cv - originPoint) / originDistance * p;
        if (additive)
            explosiveOffsets[j] += d;
        else if (d.length() > explosiveOffsets[j].length())
            explosiveOffsets[j] = d;
    }
    return MS::kSuccess;
}

MStatus SurfaceDeformer::bend()
{
    bentPoints = sourcePoints;
    const int nu = cvsInU;
    const int nv = cvsInV;
    const int option = evaluator ? evaluator->bendOption : 0;
    // An unknown option or an incomplete grid leaves the straight offsets as they are, since the
    // index arithmetic below needs all nu * nv CVs.
    if (nu * nv != pointCount || option < 1 || option > 4)
        return MS::kSuccess;

    // Options 1 and 2 bend along U, 3 and 4 along V; the even ones root the chain at the far end.
    const bool alongU = option == 1 || option == 2;
    const bool negative = option == 2 || option == 4;
    const int lines = alongU ? nv : nu;
    const int n = alongU ? nu : nv;
    lineIndices_.resize(static_cast<size_t>(n));
    for (int L = 0; L < lines; ++L) {
        for (int k = 0; k < n; ++k) {
            const int m = negative ? n - 1 - k : k;
            lineIndices_[static_cast<size_t>(k)] = alongU ? L + m * nv : L * nv + m;
        }
        bendLine(lineIndices_.data(), n);
    }
    // bendLine reads the straight pushes from explosiveOffsets, so they are replaced only after
    // the last line is bent.
    for (unsigned j = 0; j < static_cast<unsigned>(pointCount); ++j)
        explosiveOffsets[j] = bentPoints[j] - sourcePoints[j];
    return MS::kSuccess;
}

// A chain rooted at its first CV: each link turns everything beyond it towards where the
// explosive pushes the link's end, by an angle that grows with the push.
void SurfaceDeformer::bendLine(const int* line, int n)
{
    const MPointArray& S = sourcePoints;
    const MVectorArray& E = explosiveOffsets;
    // Working from the tip to the root keeps each pivot at its source position when its turn
    // comes, and lets inner links carry along the bends already made further out. The first two
    // CVs of a line stay where they are, since no link turns them.
    for (int k = n - 1; k >= 1; --k) {
        const unsigned g = static_cast<unsigned>(line[k]);
        const unsigned h = static_cast<unsigned>(line[k - 1]);
        const MVector a = S[g] - S[h];
        // The push is enlarged a hundredfold to set the direction of the turn; its real length
        // sets the amount below.
        const MVector w = (S[g] + 100.0 * E[g]) - S[h];
        MTransformationMatrix rotation;
        // The third argument scales the angle between a and w: a push of length 5 turns half of
        // it, 10 turns all of it, and a longer one goes past w.
        rotation.rotateTo(MQuaternion(a, w, 0.1 * E[g].length()));
        const MMatrix R = rotation.asRotateMatrix();
        bentPoints[g] = S[g];
        for (int j = k + 1; j < n; ++j) {
            MPoint& p = bentPoints[static_cast<unsigned>(line[j])];
            // The point is taken relative to the pivot, rotated, and put back, so its distance
            // from the pivot does not change.
            p = S[g] + MVector(MPoint(p - S[g]) * R);
        }
    }
}

MStatus SurfaceDeformer::writeTargets()
{
    const unsigned n = static_cast<unsigned>(pointCount);
    for (int t = 0; t < kTargetCount; ++t) {
        // Preserving keeps the longest offset each CV has had: after pushes of 2, 3 and 1 the
        // target still shows 3. This runs before the writers are filled, and also for a target
        // without one.
        if (!preserveFlags[t] || preservedOffsets[t].length() < n)
            continue;
        for (unsigned j = 0; j < n; ++j) {
            if (offsets[t][j].length() * offsets[t][j].length() >
                preservedOffsets[t][j].length() * preservedOffsets[t][j].length())
                preservedOffsets[t][j] = offsets[t][j];
            else
                offsets[t][j] = preservedOffsets[t][j];
        }
    }
    for (int t = 0; t < kTargetCount; ++t) {
        SurfaceWriter* writer = targets[t];
        if (!writer)
            continue;
        // A writer may hold fewer CVs than the source; only the shared leading part is written.
        const unsigned count = std::min(n, writer->cvs.length());
        // The writer receives absolute positions in the world space in which the source CVs were
        // read, not offsets.
        for (unsigned j = 0; j < count; ++j)
            writer->cvs[j] = sourcePoints[j] + offsets[t][j];
    }
    return MS::kSuccess;
}

MStatus SurfaceDeformer::sampleGrid(const MObject& sourceData, const MObject& deformData)
{
    MFnNurbsSurface sourceFn(sourceData);
    MFnNurbsSurface deformFn(deformData);
    sourceFn.getKnotDomain(domainStartU, domainEndU, domainStartV, domainEndV);
    // The clamped sizes are stored back, so the image is later created with the same dimensions as
    // the grid.
    sampleSizeU = std::clamp(sampleSizeU, 1, kMaxSampleSize);
    sampleSizeV = std::clamp(sampleSizeV, 1, kMaxSampleSize);
    // A single sample along a direction sits at the domain start: there is no step to take.
    sampleStepU = sampleSizeU > 1 ? static_cast<float>((domainEndU - domainStartU) / (sampleSizeU - 1)) : 0.0f;
    sampleStepV = sampleSizeV > 1 ? static_cast<float>((domainEndV - domainStartV) / (sampleSizeV - 1)) : 0.0f;

    samples.clear();
    sampleMax = 0.0;
    MPoint a;
    MPoint b;
    // Rows run from the end of V down to its start, so the first row of the image shows the
    // highest V.
    for (int r = sampleSizeV - 1; r >= 0; --r) {
        const double v = domainStartV + static_cast<float>(r) * sampleStepV;
        for (int c = 0; c < sampleSizeU; ++c) {
            const double u = domainStartU + static_cast<float>(c) * sampleStepU;
            sourceFn.getPointAtParam(u, v, a, MSpace::kObject);
            deformFn.getPointAtParam(u, v, b, MSpace::kObject);
            const double value = a.distanceTo(b);
            if (value > sampleMax)
                sampleMax = value;
            samples.append(value);
        }
    }
    // sampleMax covers this grid only, while maxDeform keeps the largest value across calls.
    if (sampleMax > maxDeform)
        maxDeform = sampleMax;
    return MS::kSuccess;
}

unsigned char SurfaceDeformer::greyLevel(double sample, double scale)
{
    // Written as a negated test so that a scale that is not a number also gives black, as zero and
    // negative scales do.
    if (!(scale > 0.0))
        return 0;
    const double grey = sample / scale * 255.0;
    // Samples beyond the previous run's largest stay white rather than wrapping round to black.
    if (!(grey > 0.0))
        return 0;
    if (grey >= 255.0)
        return 255;
    // The fraction is dropped: a sample of 1 on a scale of 4 gives 63.75, stored as 63.
    return static_cast<unsigned char>(grey);
}

std::string SurfaceDeformer::deformImagePath(const std::string& directory, const std::string& sceneName,
                                             const std::string& nodeName, int frame)
{
    std::string scene = sceneName;
    // Only the last extension goes: scene "shot.v2.ma" with node "def1" and frame 12 gives
    // "shot.v2_def1.12.tiff". The frame number is not padded.
    const size_t dot = scene.rfind('.');
    if (dot != std::string::npos)
        scene.erase(dot);
    return directory + "/" + scene + "_" + nodeName + "." + std::to_string(frame) + ".tiff";
}

MStatus SurfaceDeformer::writeDeformImage(int frame, const MString& nodeName, const MString& directory)
{
    // An empty directory selects the images folder of the current project. A missing given folder,
    // a failed image creation and a failed write are each printed and still return success, so
    // they do not fail the caller.
    std::string folder = directory.asChar();
    if (folder.empty()) {
        MString root;
        MGlobal::executeCommand("workspace -q -fn", root, false, false);
        folder = std::string(root.asChar()) + "/images";
    }
    MString sceneName;
    MGlobal::executeCommand("file -q -sceneName -shn -wcn", sceneName, false, false);
    const std::string path = deformImagePath(folder, sceneName.asChar(), nodeName.asChar(), frame);
    if (directory.length() != 0) {
        // The path comes from the scene: write only into a folder that is already there.
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::printf("ERROR: DeformDataPath is not an existing directory: %s\n", folder.c_str());
            std::printf("ERROR: Bad File Name: %s\n", path.c_str());
            return MS::kSuccess;
        }
    }

    KxTiffImage* image = kxTiffCreate(sampleSizeU, sampleSizeV, 3, KXTIFF_UINT8, 8);
    if (!image) {
        std::printf("ERROR: Bad File Name: %s\n", path.c_str());
        return MS::kSuccess;
    }
    const size_t gridSize = static_cast<size_t>(sampleSizeU) * static_cast<size_t>(sampleSizeV);
    // Taking the smaller count keeps the loop inside both the samples and the pixel buffer.
    const size_t pixels = std::min(static_cast<size_t>(samples.length()), gridSize);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char grey = greyLevel(samples[static_cast<unsigned>(i)], referenceMax);
        // Samples are stored row by row like the pixels, so sample i starts at byte 3 * i; equal
        // channels make it grey.
        unsigned char* rgb = image->pixels + 3 * i;
        rgb[0] = rgb[1] = rgb[2] = grey;
    }
    if (kxTiffWrite(image, path.c_str()) != 0)
        std::printf("ERROR: Bad File Name: %s\n", path.c_str());
    // Reached whether or not the write succeeded, so the image is released either way.
    kxTiffRelease(image);
    return MS::kSuccess;
}
