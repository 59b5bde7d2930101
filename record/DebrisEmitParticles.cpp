// DebrisEmit as an emitter: while a recording plays, every visible piece emits from random
// points of its triangles in proportion to its area, at a rate that decays with the piece's age
// and state value, with part of the piece's own velocity passed on.
#include "record/DebrisEmit.h"

#include "foundation/EmitterInputs.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct DebrisEmit::Samples {
    MVectorArray positions, velocities, normalSpeeds, tangentSpeeds;
    MIntArray counts;
    MDoubleArray areas, us, vs;
};

struct DebrisEmit::Emission {
    EmitterInputs::Settings settings;
    double rate = 0.0, inherit = 0.0, speed = 0.0, dt = 0.0;
    MVector direction;
    // The recorded frame the emission stands at: pieces born later do not emit.
    double frame = 0.0;
};

struct DebrisEmit::EmittingPiece {
    int layer = 0;
    const LayerPiece* piece = nullptr;
    int count = 0;
};

MStatus DebrisEmit::emitParticles(const MPlug&, MDataBlock& block)
{
    const MStatus status = EmitterInputs::forEachConnectedOutput(
        block, thisMObject(), mOutput, [&](unsigned index, MDataHandle& element) { emitFromPieces(index, element, block); });
    if (!status)
        return status;
    previousPositions = state->positions;
    previousMatrix = debrisMatrix;
    return MS::kSuccess;
}

MStatus DebrisEmit::emitFromPieces(unsigned x, MDataHandle& element, MDataBlock& block)
{
    MStatus status;
    MFnArrayAttrsData outputFn;
    MObject output = outputFn.create(&status);
    if (!status) {
        std::fputs("ERROR in fnOutput.create.\n", stderr);
        return MS::kFailure;
    }
    const EmitterInputs::Step step = EmitterInputs::Step::read(block, x, inputs);
    if (step.full)
        return MS::kSuccess;
    Emission e;
    if (readEmission(block, step, e)) {
        std::vector<MObject> meshes;
        const std::vector<EmittingPiece> chosen = choosePieces(e, meshes);
        Samples samples;
        samplePieces(e, chosen, meshes, samples);
        placeParticles(e, samples, output);
    }
    element.set(output);
    return MS::kSuccess;
}

bool DebrisEmit::readEmission(MDataBlock& block, const EmitterInputs::Step& step, Emission& e)
{
    const MTime &cT = step.current, &sT = step.start, &dT = step.delta;
    if (cT == sT) {
        sources.refresh(block, fn);
        emitStream.seed(step.seed);
        state->computePieceAreas();
        // Read at the start only: each piece draws its decay from them once.
        state->randomizeIdValues(inputs.real(block, DynamicDecayRate), inputs.real(block, DynamicDecayRandom),
                                 inputs.real(block, StaticDecayRate), inputs.real(block, StaticDecayRandom));
        previousPositions.clear();
    }
    if (state->areaById.length() != state->idLimit)
        return false;
    if (cT <= sT || dT.value() <= 0.0)
        return false;

    e.settings = EmitterInputs::Settings::read(block, fn, inputs);
    const bool useRotation = block.inputValue(UseRotationFlag).asBool();
    e.rate = inputs.real(block, DebrisEmitRate);
    if (e.settings.minDistance > e.settings.maxDistance) {
        previousPositions = state->positions;
        return false;
    }
    e.inherit = step.inheritFactor;
    e.dt = dT.as(MTime::kSeconds);
    e.speed = inputs.real(block, mSpeed);
    e.direction = inputs.triple(block, mDirection);
    if (useRotation)
        e.direction = e.direction * debrisMatrix;
    const double stretched = cT.value() * timeStretch - playBackStart.value() + 0.5;
    e.frame = std::isfinite(stretched) ? std::trunc(stretched) : 0.0;
    return true;
}

std::vector<DebrisEmit::EmittingPiece> DebrisEmit::choosePieces(const Emission& e, std::vector<MObject>& meshes)
{
    std::vector<EmittingPiece> chosen;
    std::vector<double> wanted;
    const MIntArray& states = state->pieceStates;
    for (int l = 0; l < state->layerCount(); ++l) {
        DebrisLayer& layer = state->layer(l);
        MFnMeshData dataFn;
        MObject meshData = dataFn.create();
        MFnMesh meshFn;
        meshFn.create(layer.vertexCount, layer.polygonCount, layer.points, layer.polygonCounts, layer.polygonConnects,
                      meshData);
        // The layer's UVs, so that particles take the UV of their point.
        layer.assignUVs(meshData);
        meshes.push_back(meshData);
        const int polygonTotal = static_cast<int>(MItMeshPolygon(meshData).count());
        for (const std::unique_ptr<LayerPiece>& owned : layer.pieces()) {
            const LayerPiece& piece = *owned;
            if (piece.birth > e.frame)
                continue;
            // Only pieces the mesh of this evaluation holds: their faces carry their id.
            bool inMesh = piece.faceIndices.length() > 0;
            for (unsigned k = 0; k < piece.faceIndices.length() && inMesh; ++k) {
                const int f = piece.faceIndices[k];
                inMesh = f >= 0 && f < polygonTotal && static_cast<unsigned>(f) < layer.facePieceIds.length() &&
                         layer.facePieceIds[static_cast<unsigned>(f)] == static_cast<int>(piece.id);
            }
            const unsigned K = piece.id;
            if (!inMesh || K >= state->areaById.length() || K >= state->randomA.length() ||
                K >= state->randomB.length())
                continue;
            double L = 1.0;
            if (state->randomA[K] != 0.0) {
                const double age = (e.frame - piece.birth) / 24.0;
                L = std::max(0.0, 1.0 - age / state->randomA[K]);
            }
            double M = 1.0;
            if (state->randomB[K] != 0.0) {
                const double value = K < states.length() ? states[K] : 0.0;
                M = std::max(0.0, 1.0 - value / state->randomB[K]);
            }
            const double w = e.rate / framesPerSecond * state->areaById[K] * L * M + 0.5;
            if (!(w >= 1.0))
                continue;
            chosen.push_back({l, &piece, 0});
            wanted.push_back(std::isfinite(w) ? std::trunc(w) : HUGE_VAL);
        }
    }
    double total = 0.0;
    for (double w : wanted)
        total += w;
    const bool held = total > kMostParticlesPerEvaluation;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        double n = wanted[i];
        if (held)
            n = std::isfinite(total) ? std::floor(n * (kMostParticlesPerEvaluation / total))
                                     : std::floor(static_cast<double>(kMostParticlesPerEvaluation) / chosen.size());
        chosen[i].count = static_cast<int>(std::min(n, static_cast<double>(kMostParticlesPerEvaluation)));
    }
    if (held)
        inputs.noteHeld(DebrisEmitRate, e.rate, true,
                        "asks for more particles than a DebrisEmit emits: each evaluation emits at most " +
                            std::to_string(kMostParticlesPerEvaluation) +
                            " into a particle shape, every piece's share cut alike");
    return chosen;
}

void DebrisEmit::samplePieces(const Emission& e, const std::vector<EmittingPiece>& chosen,
                              const std::vector<MObject>& meshes, Samples& samples)
{
    const EmitterInputs::Settings& s = e.settings;
    const MFloatVectorArray& positions = state->positions;
    MPointArray trianglePoints, fetched;
    MIntArray triangleVertices, fetchedVertices, faceVertices;
    for (const EmittingPiece& emitting : chosen) {
        if (emitting.count <= 0)
            continue;
        const LayerPiece& piece = *emitting.piece;
        const unsigned K = piece.id;
        MObject meshData = meshes[static_cast<std::size_t>(emitting.layer)];
        MItMeshPolygon polygon(meshData);
        MDoubleArray sums;
        MIntArray faces, offsets;
        double sum = 0.0;
        int previous = 0;
        for (int k = 0; k < piece.polygonCount && k < static_cast<int>(piece.faceIndices.length()); ++k) {
            const int f = piece.faceIndices[k];
            polygon.setIndex(f, previous);
            polygon.getTriangles(trianglePoints, triangleVertices, MSpace::kObject);
            for (unsigned t = 0; t + 2 < trianglePoints.length(); t += 3) {
                const MVector e1 = trianglePoints[t + 1] - trianglePoints[t];
                const MVector e2 = trianglePoints[t + 2] - trianglePoints[t];
                sum += e2.angle(e1) * e1.length() * e2.length() * 0.5;
                sums.append(sum);
                faces.append(f);
                offsets.append(static_cast<int>(t));
            }
        }
        if (sums.length() == 0)
            continue;
        MVector pieceVelocity;
        if (K < previousPositions.length() && K < positions.length()) {
            const MPoint now = MPoint(positions[K]) * debrisMatrix;
            const MPoint before = MPoint(previousPositions[K]) * previousMatrix;
            pieceVelocity = (now - before) * framesPerSecond;
        }
        for (int p = 0; p < emitting.count; ++p) {
            const double r1 = emitStream.next();
            unsigned chosenTriangle = 0;
            if (sums.length() >= 2) {
                chosenTriangle = sums.length() - 1;
                for (unsigned t = 0; t < sums.length(); ++t)
                    if (sums[t] >= r1 * sum) {
                        chosenTriangle = t;
                        break;
                    }
            }
            polygon.setIndex(faces[chosenTriangle], previous);
            polygon.getTriangles(fetched, fetchedVertices, MSpace::kObject);
            polygon.getVertices(faceVertices);
            const unsigned o = static_cast<unsigned>(offsets[chosenTriangle]);
            float us[3] = {0, 0, 0}, vs[3] = {0, 0, 0};
            for (unsigned c = 0; c < 3; ++c) {
                for (unsigned v = 0; v < faceVertices.length(); ++v)
                    if (faceVertices[v] == fetchedVertices[o + c]) {
                        float2 uv = {0.0f, 0.0f};
                        polygon.getUV(static_cast<int>(v), uv);
                        us[c] = uv[0];
                        vs[c] = uv[1];
                        break;
                    }
            }
            const double r2 = emitStream.next(), r3 = emitStream.next();
            const double sq = std::sqrt(r2);
            const double w0 = 1.0 - sq, w1 = (1.0 - r3) * sq, w2 = r3 * sq;
            MPoint P = fetched[o] * w0 + MVector(fetched[o + 1]) * w1 + MVector(fetched[o + 2]) * w2;
            P.w = 1.0;
            const double u = std::min(1.0, std::max(0.0, w0 * us[0] + w1 * us[1] + w2 * us[2]));
            const double v = std::min(1.0, std::max(0.0, w0 * vs[0] + w1 * vs[1] + w2 * vs[2]));
            const double r4 = emitStream.next(), r5 = emitStream.next();
            const double sq4 = std::sqrt(r4);
            MPoint Q = fetched[o] * (1.0 - sq4) + MVector(fetched[o + 1]) * ((1.0 - r5) * sq4) +
                       MVector(fetched[o + 2]) * (r5 * sq4);
            Q.w = 1.0;
            P = P * debrisMatrix;
            Q = Q * debrisMatrix;
            MVector n;
            polygon.getNormal(n, MSpace::kObject);
            n = n * debrisMatrix;
            const double r6 = emitStream.next();
            const MVector position = MVector(P) + n * (r6 * (s.maxDistance - s.minDistance) + s.minDistance);
            samples.positions.append(position);
            samples.velocities.append(pieceVelocity);
            samples.counts.append(1);
            samples.areas.append(state->areaById[K]);
            samples.normalSpeeds.append(n * s.normalSpeed);
            samples.tangentSpeeds.append((P - Q).normal() * s.tangentSpeed);
            samples.us.append(u);
            samples.vs.append(v);
        }
    }
}

void DebrisEmit::placeParticles(const Emission& e, const Samples& samples, MObject output)
{
    const EmitterInputs::Settings& s = e.settings;
    MFnArrayAttrsData outputFn(output);
    MVectorArray& outPositions = outputFn.vectorArray("position");
    MVectorArray& outVelocities = outputFn.vectorArray("velocity");
    MDoubleArray& outAreas = outputFn.doubleArray("surfaceArea");
    MVectorArray& outColors = outputFn.vectorArray("rgbPP");
    MDoubleArray& outOpacities = outputFn.doubleArray("opacityPP");
    MDoubleArray& outU = outputFn.doubleArray("parentU");
    MDoubleArray& outV = outputFn.doubleArray("parentV");
    const unsigned S = samples.positions.length();
    if (S == 0)
        return;
    MFloatPointArray points;
    MFloatArray sampleU, sampleV;
    EmitterInputs::SampledColours sampled;
    if ((sources.texture && s.textureRateOn) || (sources.colour && (s.inheritColor || s.inheritOpacity))) {
        for (unsigned j = 0; j < S; ++j) {
            const MVector& q = samples.positions[j];
            points.append(MFloatPoint(float(q.x), float(q.y), float(q.z), 1.0f));
            sampleU.append(float(samples.us[j]));
            sampleV.append(float(samples.vs[j]));
        }
        sampled = EmitterInputs::sampleSources(s, sources, points, sampleU, sampleV);
    }
    const MVector direction = e.direction.normal();
    const double dt = e.dt;
    for (unsigned j = 0; j < S; ++j) {
        const int c = samples.counts[j];
        if (c < 1 || !EmitterInputs::passesTextureRate(s, sources, sampled, j, emitStream))
            continue;
        MVector colour;
        double opacity = 1.0;
        EmitterInputs::colourAndOpacity(s, sources, sampled, j, colour, opacity);
        const MVector p = samples.positions[j];
        const MVector w = samples.velocities[j];
        const MVector back = p - w * dt;
        for (int k = 0; k < c; ++k) {
            const double a = emitStream.next(), b = emitStream.next();
            emitStream.next(); // drawn and not used, so that the sequence stays as recorded
            const double d = emitStream.next();
            const double s1 = e.speed + s.speedRandom * (a - 0.5);
            const double s2 = e.speed + s.speedRandom * (b - 0.5);
            const double y = (d + k) / c;
            MVector position = p * y + back * (1.0 - y);
            MVector velocity = direction * s1 + samples.normalSpeeds[j] * s2 + samples.tangentSpeeds[j] * s2;
            position += velocity * (1.0 - y) * dt;
            velocity += w * e.inherit;
            position -= w * e.inherit / framesPerSecond;
            outPositions.append(position);
            outVelocities.append(velocity);
            outAreas.append(samples.areas[j]);
            outU.append(samples.us[j]);
            outV.append(samples.vs[j]);
            outColors.append(colour);
            outOpacities.append(opacity);
        }
    }
}
