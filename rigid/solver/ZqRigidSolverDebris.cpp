// Debris pieces as rigid bodies: ready pieces of each linked DebrisSolver get a body at the end
// of an evaluation, and every evaluation publishes the pose of every piece of the pool.
//
// The piece records belong to the DebrisSolver node; this node reaches its pool only through
// the weak handle of the published data and keeps it only while an evaluation runs. The bodies
// belong to this node: they go when its scene goes, when the DebrisSolver starts its pieces
// over, or when the pool is gone.
#include "rigid/solver/ZqRigidSolver.h"

#include "foundation/DebrisSolverData.h"
#include "rigid/solver/DebrisPieceBody.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnPluginData.h>

#include <algorithm>
#include <cstdio>

const ZqActor* ZqRigidSolver::pieceBody(const DebrisPiece* piece) const
{
    const auto found = handedOverByPiece.find(piece);
    if (found == handedOverByPiece.end())
        return nullptr;
    const HandedOver& entry = handedOver[found->second];
    return piece->bodyCreated && piece->body == entry.body.get() ? entry.body.get() : nullptr;
}

void ZqRigidSolver::deletePieceBodies()
{
    for (HandedOver& entry : handedOver) {
        // A record still pointing at this body is told it has none, so that it is handed over
        // again to the next scene rather than read through a freed body.
        if (std::shared_ptr<DebrisPiecePool> pool = entry.pool.lock())
            if (entry.piece->body == entry.body.get()) {
                entry.piece->body = nullptr;
                entry.piece->bodyCreated = false;
            }
        entry.body.reset();
    }
    handedOver.clear();
    handedOverByPiece.clear();
    refusedPieces.clear();
}

void ZqRigidSolver::dropStalePieceBodies()
{
    // A refusal holds while the record does: its pool gone or its owner starting it over, the
    // record may come back as another piece.
    for (auto it = refusedPieces.begin(); it != refusedPieces.end();) {
        const std::shared_ptr<DebrisPiecePool> pool = it->second.pool.lock();
        if (!pool || it->first->ready == 0)
            it = refusedPieces.erase(it);
        else
            ++it;
    }

    // A body stays while its pool lives and its record still names it; a record its owner has
    // started over, or one handed to another solver, leaves its old body nowhere to go. A body
    // dropped is released from the scene as its hold goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < handedOver.size(); ++i) {
        HandedOver& entry = handedOver[i];
        const std::shared_ptr<DebrisPiecePool> pool = entry.pool.lock();
        const bool current = pool && entry.piece->bodyCreated && entry.piece->body == entry.body.get();
        if (!current) {
            handedOverByPiece.erase(entry.piece);
            continue;
        }
        if (kept != i) {
            handedOver[kept] = std::move(entry);
            handedOverByPiece[handedOver[kept].piece] = kept;
        }
        ++kept;
    }
    handedOver.resize(kept);
}

void ZqRigidSolver::addDebrisPieces()
{
    if (!scene_)
        return;
    for (const DebrisSource& source : debrisSources) {
        if (!source.pool || !source.active)
            continue;
        // Only the records the pool holds: the published count must not grow another node's pool.
        const std::int32_t count = std::min(source.pieceCount, source.pool->count());
        for (std::int32_t j = 0; j < count; ++j) {
            DebrisPiece* piece = source.pool->get(j);
            if (!piece || piece->bodyCreated || piece->ready == 0)
                continue;
            const auto refused = refusedPieces.find(piece);
            if (refused != refusedPieces.end() && refused->second.byEngine)
                continue;
            if (!debrisPieceFits(*piece, units)) {
                if (refused == refusedPieces.end()) {
                    refusedPieces.emplace(piece, RefusedPiece{source.pool, false});
                    std::printf("ZqSolver: debris piece %d refused: its pose, motion or size is not a finite number\n",
                                static_cast<int>(piece->pieceIndex));
                }
                continue;
            }
            OwnedBody<> body;
            if (debrisPieceWantsBox(*piece)) {
                body = createBoxActor(*piece, *scene_, units.scale);
            } else {
                if (!piece->buildHullModel(units.scale))
                    piece->standIn = 2;
                body = createHullActor(*piece, *scene_, units.scale);
            }
            if (!body) {
                // Neither a hull nor a box the engine would take: the piece stays on its particle.
                refusedPieces[piece] = RefusedPiece{source.pool, true};
                std::printf("ZqSolver: debris piece %d refused by the engine: no body could be made of its shape\n",
                            static_cast<int>(piece->pieceIndex));
                continue;
            }
            // A record handed over again replaces the body it had here.
            const auto found = handedOverByPiece.find(piece);
            if (found != handedOverByPiece.end()) {
                handedOver[found->second].body = std::move(body);
                handedOver[found->second].pool = source.pool;
                continue;
            }
            handedOverByPiece[piece] = handedOver.size();
            handedOver.push_back(HandedOver{source.pool, piece, std::move(body)});
        }
    }
}

MStatus ZqRigidSolver::writeDebrisOutputs(MDataBlock& block)
{
    MArrayDataHandle input = block.inputArrayValue(DebrisNodeInfo);
    MArrayDataHandle output = block.outputArrayValue(DebrisEmitInfo);
    MArrayDataBuilder builder = output.builder();
    for (unsigned k = 0; k < debrisLinks.length(); ++k) {
        const unsigned index = static_cast<unsigned>(debrisLinks[k]);
        MDataHandle element = builder.addElement(index);
        MFnPluginData fn;
        MObject object = fn.create(DebrisSolverData::id);
        auto* out = static_cast<DebrisSolverData*>(fn.data());
        DebrisSource& source = debrisSources[k];
        source = DebrisSource();
        const DebrisSolverData* in = nullptr;
        if (debrisInputConnected[k] != 0 && input.jumpToElement(index))
            in = dynamic_cast<const DebrisSolverData*>(input.inputValue().asPluginData());
        if (in) {
            source.active = in->active;
            source.pieceCount = in->pieceCount;
            source.pool = in->pool();
        }
        if (!out || !in || !in->active || resetEvaluation || !source.pool) {
            element.set(object);
            continue;
        }

        const std::int32_t count = std::min(source.pieceCount, source.pool->count());
        for (std::int32_t j = 0; j < count; ++j) {
            const DebrisPiece* piece = source.pool->get(j);
            if (!piece)
                continue;
            MFloatVector position;
            MFloatVector rotation;
            const ZqActor* body = pieceBody(piece);
            if (body) {
                const Zq::ZqMatrix<float> pose = body->getGlobalPose();
                const float s = units.factor();
                position = MFloatVector(pose.at(3, 0) / s, pose.at(3, 1) / s, pose.at(3, 2) / s);
                const MVector r = relativeRotation(pose, piece->releaseRotation);
                rotation = MFloatVector(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
            }
            out->positions.append(position);
            out->rotations.append(rotation);
            out->pieceCount += 1;
            out->pieceIndices.append(piece->pieceIndex);
            out->simulated.append(piece->ready > 0 && body ? 1 : 0);
        }
        element.set(object);
    }
    output.set(builder);
    return MS::kSuccess;
}
