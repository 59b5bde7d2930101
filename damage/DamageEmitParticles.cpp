// DamageEmit as an emitter: every connected particle shape receives, per evaluation, particles
// born on the upper, lower and crack faces of the mesh the node has just published, as many per
// face type as its rate per second and the summed size measure of those faces say.
#include "damage/DamageEmit.h"

#include "damage/FaceMeasure.h"
#include "foundation/EmitterInputs.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPoint.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MGlobal.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MString.h>
#include <maya/MVectorArray.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Emission points in world space with what each particle born there starts with.
struct Samples {
    // These are parallel arrays: entry j of each belongs to sample j. placeParticles appends to
    // all of them in one pass of its loop, with no way out between the appends, and later reads
    // them by a common index.
    MVectorArray positions, objectVelocities, normalVelocities, tangentVelocities;
    MIntArray counts;
    MFloatArray u, v;
};

// The faces of one type with their running total of the size measure.
struct Weighted {
    // running[i] is the total up to and including faces[i], so the two vectors must grow together.
    // chooseFaces is where they are filled.
    std::vector<float> running;
    std::vector<int> faces;
    float total = 0.0f;

    // The first position whose running total reaches target, or the last. The running totals
    // never fall (only finite measures of at least 0 are summed), so a binary search finds it.
    std::size_t pick(float target) const
    {
        // For measures 2, 0 and 3 the running totals are 2, 2 and 5. A target of 1.5 gives
        // position 0 and 2.1 gives position 2; the face of measure 0 is passed over, because the
        // first position reaching 2 is the one before it.
        const auto at = std::lower_bound(running.begin(), running.end(), target);
        // The last position catches a target above the final total. With no faces, size() - 1
        // would wrap round to a huge index, so callers must skip an empty type first, as
        // placeParticles does.
        return at == running.end() ? running.size() - 1 : static_cast<std::size_t>(at - running.begin());
    }
};

MVector translationOf(const MMatrix& m)
{
    // Maya multiplies row vectors from the left, so the translation sits in the fourth row of the
    // matrix.
    return MVector(m[3][0], m[3][1], m[3][2]);
}

// A random point on one of the triangles (three corners each), chosen by size measure, its UV
// and a second random point on the same triangle.
void samplePointOnFace(const MPointArray& corners, const MVectorArray& cornerUVs, RandomStream& stream, MPoint& p,
                       MVector& uv, MPoint& q)
{
    // Needs at least one whole triangle; with fewer than three corners there would be nothing to
    // choose and the index below would wrap. placeParticles checks this before the call.
    std::vector<float> running;
    float total = 0.0f;
    for (unsigned t = 0; t + 2 < corners.length(); t += 3) {
        total += triangleMeasure(corners[t], corners[t + 1], corners[t + 2]);
        running.push_back(total);
    }
    const float target = stream.next() * total;
    // The last triangle is the fallback when no running total reaches the target. If every
    // triangle measures 0, the target is 0 as well and the first one is taken.
    std::size_t chosen = running.size() - 1;
    for (std::size_t i = 0; i < running.size(); ++i)
        if (running[i] >= target) {
            chosen = i;
            break;
        }
    const unsigned o = static_cast<unsigned>(3 * chosen);
    // The three weights add up to 1, so the result stays inside the triangle for s and w from 0 to
    // 1.
    auto blend = [&](const MVector& a, const MVector& b, const MVector& c, double s, double w) {
        return a * (1.0 - s) + b * (s * (1.0 - w)) + c * (s * w);
    };
    // The square root spreads points evenly over the area; with the plain draw they would crowd
    // towards the first corner. Draws of 0.25 and 0.5 give s = 0.5 and corner weights 0.5, 0.25
    // and 0.25. The same weights are used for the UV, so it belongs to the point.
    double a = stream.next(), b = stream.next(), s = std::sqrt(a);
    p = MPoint(blend(MVector(corners[o]), MVector(corners[o + 1]), MVector(corners[o + 2]), s, b));
    uv = blend(cornerUVs[o], cornerUVs[o + 1], cornerUVs[o + 2], s, b);
    // Fresh draws on the same triangle: the line from q to p lies in its plane, and placeParticles
    // uses it as the tangent direction.
    a = stream.next();
    b = stream.next();
    s = std::sqrt(a);
    q = MPoint(blend(MVector(corners[o]), MVector(corners[o + 1]), MVector(corners[o + 2]), s, b));
}

} // namespace

MStatus DamageEmit::emitParticles(const MPlug&, MDataBlock& block)
{
    const MStatus status = EmitterInputs::forEachConnectedOutput(
        block, thisMObject(), mOutput, [&](unsigned index, MDataHandle& element) { emitFromFaces(index, element, block); });
    // Remembered for the next evaluation, where placeParticles takes the difference of the two
    // translations as the mesh's motion. Done before the loop, this would make that difference
    // zero.
    if (status)
        previousDamageMatrix = damageMatrix;
    return status;
}

// Each element gets a data object of its own. No settings are read and no random numbers drawn, so
// the stream continues where it stood.
void DamageEmit::emitNothing(MDataBlock& block)
{
    EmitterInputs::forEachConnectedOutput(block, thisMObject(), mOutput, [](unsigned, MDataHandle& element) {
        MFnArrayAttrsData empty;
        element.set(empty.create());
    });
}

// rate is both input and output: it keeps the plain attribute value when no animation curve drives
// the attribute or when the curve is of a type not handled below.
void DamageEmit::evaluateKeyedRate(const MObject& rateAttribute, double& rate)
{
    MStatus status;
    MFnAnimCurve curve(MPlug(thisMObject(), rateAttribute), &status);
    if (!status)
        return;
    // The effect's own time, so a keyed rate follows the recording however it is stretched.
    const double x = timing.stretchedTime - playBackStart.value();
    // With stretchedTime 30 and a start of 10, x is 20. A curve with unitless input is read at 20
    // directly; one with time input is read at frame 20 of kFilm, 24 frames per second, whatever
    // the scene's time unit.
    switch (curve.animCurveType()) {
    case MFnAnimCurve::kAnimCurveUU: curve.evaluate(x, rate); break;
    case MFnAnimCurve::kAnimCurveTU: rate = curve.evaluate(MTime(x, MTime::kFilm)); break;
    default: break;
    }
}

void DamageEmit::say(const std::string& text) const
{
    // A warning the user reads where Maya shows them, not on the console.
    MGlobal::displayWarning(
        MString((std::string(fn.typeName().asChar()) + " " + fn.name().asChar() + ": " + text).c_str()));
}

struct DamageEmit::Emission {
    EmitterInputs::Settings settings;
    // dt is the length of the step in seconds. inherit is the share of the mesh's own velocity
    // that is added to a particle.
    double speed = 0.0, inherit = 0.0, dt = 0.0;
    MVector direction;
    bool reverseNormal = false;
    double rates[3] = {0.0, 0.0, 0.0}; // front, back, crack
};

struct DamageEmit::FaceChoice {
    // Both arrays use the index order of Emission::rates, which is also the face type number: 0
    // front, 1 back, 2 crack.
    Weighted weighted[3];
    int counts[3] = {0, 0, 0};
};

MStatus DamageEmit::emitFromFaces(unsigned i, MDataHandle& element, MDataBlock& block)
{
    MStatus status;
    MFnArrayAttrsData outputFn;
    MObject output = outputFn.create(&status);
    if (!status) {
        std::fputs("ERROR in fnOutput.create.\n", stderr);
        return MS::kFailure;
    }
    const EmitterInputs::Step step = EmitterInputs::Step::read(block, i, inputs);
    if (step.full)
        return MS::kSuccess;
    Emission e;
    if (readEmission(block, step, e)) {
        // Made afresh for each output, so the running totals of one particle shape do not add to
        // those of the next.
        FaceChoice choice;
        chooseFaces(e, choice);
        placeParticles(e, choice, output);
    } else {
        previousDamageMatrix = damageMatrix;
    }
    // Reached on both paths. When readEmission refuses, the element receives the empty batch
    // created above; otherwise placeParticles has filled that same object through a function set
    // of its own.
    element.set(output);
    return MS::kSuccess;
}

bool DamageEmit::readEmission(MDataBlock& block, const EmitterInputs::Step& step, Emission& e)
{
    const MTime &cT = step.current, &sT = step.start, &dT = step.delta;
    // At the start time the sources are refreshed and the stream is seeded, and the check below
    // then returns false: the start frame prepares but emits nothing. Reseeding here lets a replay
    // from the start draw the same sequence again.
    if (cT == sT) {
        sources.refresh(block, fn);
        stream.seed(step.seed);
    }
    // Also refuses a step backwards or of no length. Written as negated comparisons, the test
    // turns away a delta that is not a number too.
    if (!(cT > sT) || !(dT.value() > 0.0))
        return false;

    e.speed = inputs.real(block, mSpeed);
    e.direction = inputs.triple(block, mDirection);
    const bool useRotation = block.inputValue(UseRotationFlag).asBool();
    e.reverseNormal = block.inputValue(ReverseNormalFlag).asBool();
    double crackRate = inputs.real(block, CrackEmitRate);
    double frontRate = inputs.real(block, FrontEmitRate);
    double backRate = inputs.real(block, BackEmitRate);
    const bool overrideKey = block.inputValue(OverrideKeyFlag).asBool();
    e.settings = EmitterInputs::Settings::read(block, fn, inputs);
    // An inverted range stops emission for this output. Equal values are accepted and put every
    // sample at that one distance.
    if (e.settings.minDistance > e.settings.maxDistance)
        return false;

    // Replaces only those rates that have a usable curve; the others keep the values read above.
    if (overrideKey) {
        evaluateKeyedRate(FrontEmitRate, frontRate);
        evaluateKeyedRate(BackEmitRate, backRate);
        evaluateKeyedRate(CrackEmitRate, crackRate);
    }
    e.rates[0] = frontRate;
    e.rates[1] = backRate;
    e.rates[2] = crackRate;
    e.inherit = step.inheritFactor;
    e.dt = dT.as(MTime::kSeconds);
    // A vector times a matrix takes no translation, so only the orientation and scale act on the
    // direction. placeParticles normalises it afterwards, so scale does not change the speed.
    if (useRotation)
        e.direction = e.direction * damageMatrix;
    return true;
}

// Relies on builder->faceValues describing the same mesh as builder->outputData, since types are
// looked up by polygon index. A face beyond the end of the list gets type -1 and is skipped, as
// are types above 2.
void DamageEmit::chooseFaces(const Emission& e, FaceChoice& choice)
{
    // Weigh the faces of the published mesh by type: 0 front, 1 back, 2 crack.
    const MObject& mesh = builder->outputData;
    MPointArray corners;
    MIntArray cornerIds;
    if (!mesh.isNull()) {
        const MIntArray& types = builder->faceValues;
        for (MItMeshPolygon polygon(mesh); !polygon.isDone(); polygon.next()) {
            const unsigned f = polygon.index();
            const int type = f < types.length() ? types[f] : -1;
            if (type < 0 || type > 2)
                continue;
            // The measure is taken in object space, so scale in damageMatrix does not change how
            // many particles are asked for.
            polygon.getTriangles(corners, cornerIds, MSpace::kObject);
            float measure = 0.0f;
            for (unsigned t = 0; t + 2 < corners.length(); t += 3)
                measure += triangleMeasure(corners[t], corners[t + 1], corners[t + 2]);
            Weighted& w = choice.weighted[type];
            // A face too large to measure (only a damaged recording makes one) would take every
            // particle of its type; it emits nothing.
            if (!std::isfinite(measure) || !std::isfinite(w.total + measure)) {
                if (!saidUnmeasuredFaces)
                    say("faces too large to measure emit no particles");
                saidUnmeasuredFaces = true;
                continue;
            }
            w.total += measure;
            w.running.push_back(w.total);
            w.faces.push_back(static_cast<int>(f));
        }
    }
    // The counts are per evaluation: the rate per second goes in with framesPerSecond, not with
    // the length of the step.
    for (int t = 0; t < 3; ++t)
        choice.counts[t] = emissionCount(e.rates[t], framesPerSecond, choice.weighted[t].total);
    // The rate that asks for the most is the one named.
    const int most = static_cast<int>(std::max_element(choice.counts, choice.counts + 3) - choice.counts);
    // The largest count was found before this call, which may lower the counts. On a tie
    // max_element returns the first, so front is named before back and back before crack.
    if (limitEmission(choice.counts)) {
        const MObject* const rates[3] = {&FrontEmitRate, &BackEmitRate, &CrackEmitRate};
        inputs.noteHeld(*rates[most], e.rates[most], true,
                        "asks for more particles than a DamageEmit emits: each evaluation emits at most " +
                            std::to_string(kMostParticlesPerEvaluation) +
                            " into a particle shape, front, back and crack emission cut alike");
    }
}

void DamageEmit::placeParticles(const Emission& e, const FaceChoice& choice, MObject output)
{
    const EmitterInputs::Settings& s = e.settings;
    // Each array feeds the particle attribute of that name. Every particle adds one entry to each
    // of the six, so equal indices describe the same particle.
    MFnArrayAttrsData outputFn(output);
    MVectorArray& outPositions = outputFn.vectorArray("position");
    MVectorArray& outVelocities = outputFn.vectorArray("velocity");
    MVectorArray& outColours = outputFn.vectorArray("rgbPP");
    MDoubleArray& outOpacities = outputFn.doubleArray("opacityPP");
    MDoubleArray& outU = outputFn.doubleArray("parentU");
    MDoubleArray& outV = outputFn.doubleArray("parentV");
    const double dt = e.dt;
    const MObject& mesh = builder->outputData;
    MPointArray corners;
    MIntArray cornerIds;

    Samples samples;
    // Velocity of the mesh in units per second, from its translation alone: moving from x = 2.0 to
    // 2.5 at 24 frames per second gives 12. Rotation adds nothing to it.
    const MVector moved = (translationOf(damageMatrix) - translationOf(previousDamageMatrix)) * framesPerSecond;
    const MVector shift = translationOf(damageMatrix);
    MVectorArray cornerUVs;
    for (int t = 0; t < 3; ++t) {
        // The test for no faces keeps pick from being called on an empty list. It also covers a
        // null mesh, for which chooseFaces collects no faces, before the iterators below are built
        // on it.
        if (choice.counts[t] <= 0 || choice.weighted[t].faces.empty())
            continue;
        MItMeshPolygon polygon(mesh);
        MObject meshObject = mesh;
        MItMeshVertex vertexIt(meshObject);
        int previous = 0;
        for (int n = 0; n < choice.counts[t]; ++n) {
            const Weighted& w = choice.weighted[t];
            // Faces are drawn with replacement, in proportion to their measure: of two faces
            // measuring 2 and 6, the second is taken about three times in four.
            const int face = w.faces[w.pick(stream.next() * w.total)];
            polygon.setIndex(face, previous);
            int triangles = 0;
            polygon.numTriangles(triangles);
            if (triangles == 1) {
                polygon.getVertices(cornerIds);
                polygon.getPoints(corners, MSpace::kObject);
            } else {
                polygon.getTriangles(corners, cornerIds, MSpace::kObject);
            }
            // Also guards samplePointOnFace, which needs a whole triangle. The draw is spent and
            // not repeated, so fewer samples than counts[t] can result.
            if (corners.length() < 3 || cornerIds.length() < corners.length())
                continue; // a face without a triangle gives no sample
            cornerUVs.setLength(corners.length());
            for (unsigned c = 0; c < corners.length(); ++c) {
                float2 uv = {0.0f, 0.0f};
                // The UV is asked for by vertex and face together, because a vertex on a UV seam
                // has a different one in each face. Crack faces skip the lookup, as their UV is
                // replaced below.
                if (t != 2) {
                    vertexIt.setIndex(cornerIds[c], previous);
                    vertexIt.getUV(face, uv);
                }
                cornerUVs[c] = MVector(uv[0], uv[1], 0.0);
            }
            MPoint p, q;
            MVector uv;
            samplePointOnFace(corners, cornerUVs, stream, p, uv, q);
            if (t == 2) { // crack faces take the UV of their first vertex
                float2 first = {0.0f, 0.0f};
                polygon.getUV(0, first);
                uv = MVector(first[0], first[1], 0.0);
            }
            samples.u.append(static_cast<float>(uv.x));
            samples.v.append(static_cast<float>(uv.y));
            // The product of a vector and a matrix leaves the translation out, so shift puts it
            // back to reach world space.
            const MVector pw = MVector(p) * damageMatrix + shift;
            const MVector qw = MVector(q) * damageMatrix + shift;
            MVector normal;
            polygon.getNormal(normal, MSpace::kObject);
            normal = normal * damageMatrix;
            samples.normalVelocities.append(normal * s.normalSpeed);
            // With distances 0.1 and 0.5, a draw of 0.25 gives 0.1 + 0.25 * 0.4 = 0.2.
            // reverseNormal moves the position to the other side of the face; the normal velocity
            // stored above is not turned.
            const double d = s.minDistance + stream.next() * (s.maxDistance - s.minDistance);
            samples.positions.append(e.reverseNormal ? pw - normal * d : pw + normal * d);
            samples.tangentVelocities.append((pw - qw).normal() * s.tangentSpeed);
            samples.objectVelocities.append(moved);
            // Each sample stands for one particle here. The code below also handles larger counts
            // by spreading them over the step.
            samples.counts.append(1);
        }
    }

    // Sample points to particles.
    const unsigned S = samples.positions.length();
    int total = 0;
    for (unsigned j = 0; j < samples.counts.length(); ++j)
        total += samples.counts[j];
    if (S > 0 && S == samples.objectVelocities.length() && S == samples.counts.length() && total > 0) {
        EmitterInputs::SampledColours sampled;
        // Sources are sampled only when a rate texture or an inherited colour or opacity calls for
        // it; otherwise sampled stays as constructed. The points are appended in sample order, so
        // j fits the samples as well.
        if ((sources.texture && s.textureRateOn) || (sources.colour && (s.inheritColor || s.inheritOpacity))) {
            MFloatPointArray points;
            for (unsigned j = 0; j < S; ++j)
                points.append(MFloatPoint(static_cast<float>(samples.positions[j].x),
                                          static_cast<float>(samples.positions[j].y),
                                          static_cast<float>(samples.positions[j].z)));
            sampled = EmitterInputs::sampleSources(s, sources, points, samples.u, samples.v);
        }
        // Normalised, so the length of the direction attribute has no influence; the speed comes
        // from s1 alone.
        const MVector direction = e.direction.normal();
        for (unsigned j = 0; j < S; ++j) {
            const int c = samples.counts[j];
            // A sample that fails here is dropped whole, before the draws below. The helper is
            // given the stream, so this call belongs to the sequence of draws and its place
            // matters.
            if (c < 1 || !EmitterInputs::passesTextureRate(s, sources, sampled, j, stream))
                continue;
            MVector colour;
            double opacity = 1.0;
            EmitterInputs::colourAndOpacity(s, sources, sampled, j, colour, opacity);
            const MVector& position = samples.positions[j];
            const MVector& objectVelocity = samples.objectVelocities[j];
            // Where the sample was when the step began: 12 units per second over 1/24 second puts
            // it 0.5 back along the motion.
            const MVector start = position - objectVelocity * dt;
            for (int k = 0; k < c; ++k) {
                const double x1 = stream.next(), x2 = stream.next();
                stream.next(); // drawn and not used: the sequence of draws stays as it always was
                const double x4 = stream.next();
                // speedRandom is the full width of the spread, centred on the speed: speed 10 with
                // 4 gives 8 to 12, and a draw of 0.25 gives 9. s1 acts along the direction, while
                // normal and tangent velocities share the separately drawn s2.
                const double s1 = e.speed + s.speedRandom * (x1 - 0.5);
                const double s2 = e.speed + s.speedRandom * (x2 - 0.5);
                // The moment of birth as a fraction of the step. A draw of 0.25 gives 0.25 for a
                // single particle; for the third of four, k = 2, it gives 2.25 / 4 = 0.5625, so
                // each particle has its own slice of the step.
                const double S_ = (x4 + k) / c;
                MVector born = start * (1.0 - S_) + position * S_;
                MVector velocity =
                    direction * s1 + samples.normalVelocities[j] * s2 + samples.tangentVelocities[j] * s2;
                // The particle has already flown for the rest of the step: born at 0.25 of it, it
                // moves on for 0.75 * dt. This spreads a batch along its path instead of leaving
                // it in clumps at the surface.
                born += velocity * ((1.0 - S_) * dt);
                // Added after the move above, so the inherited part affects the velocity handed on
                // but not the birth position, which already follows the mesh from start to
                // position.
                velocity += objectVelocity * e.inherit;
                outPositions.append(born);
                outVelocities.append(velocity);
                outU.append(samples.u[j]);
                outV.append(samples.v[j]);
                outColours.append(colour);
                outOpacities.append(opacity);
            }
        }
    }
}
