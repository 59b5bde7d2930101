// Debris pieces as rigid bodies: ready pieces of each linked DebrisSolver get a body at the end
// of an evaluation, and every evaluation publishes the pose of every piece of the pool, each
// link refilling the one data object it publishes for the scene (readers see the new values,
// as with the DebrisSolver's own records).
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
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool finite(const MFloatVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

std::string ZqRigidSolver::pieceText(const DebrisPiece& piece, unsigned link) const
{
    return "debris piece " + std::to_string(piece.pieceIndex) + " of " + sourceNodeName(DebrisNodeInfo, link).asChar();
}

void ZqRigidSolver::freeze(HandedOver& entry, const std::string& name)
{
    say(name + " refused: the engine gave it a pose that is not a finite number; it keeps its last pose");
    entry.frozen = true;
    // Held where it was published last, out of every collision, so that nothing it touches
    // takes its numbers.
    ZqActor& body = *entry.body;
    body.raiseActorFlag(ZqActor::kCollisionsOff);
    body.setKinematic();
    Zq::ZqMatrix<float> pose;
    const float s = units.factor();
    pose.at(3, 0) = entry.position.x * s;
    pose.at(3, 1) = entry.position.y * s;
    pose.at(3, 2) = entry.position.z * s;
    body.setGlobalPose(pose);
    const Zq::ZqVector<float> zero;
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
}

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
        if (it->second.pool.expired() || it->first->ready == 0)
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
        const bool current =
            !entry.pool.expired() && entry.piece->bodyCreated && entry.piece->body == entry.body.get();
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
    for (std::size_t k = 0; k < debrisSources.size(); ++k) {
        const DebrisSource& source = debrisSources[k];
        if (!source.pool || !source.active)
            continue;
        // A piece is named by its number within the debris solver that owns it.
        const unsigned link = static_cast<unsigned>(debrisLinks[static_cast<unsigned>(k)]);
        // Only the records the pool holds: the published count must not grow another node's pool.
        const std::int32_t count = std::min(source.pieceCount, source.pool->count());
        const std::int32_t visits = source.walked ? static_cast<std::int32_t>(source.waiting.size()) : count;
        for (std::int32_t v = 0; v < visits; ++v) {
            const std::int32_t j = source.walked ? source.waiting[static_cast<std::size_t>(v)] : v;
            DebrisPiece* piece = source.pool->get(j);
            if (!piece || piece->bodyCreated || piece->ready == 0)
                continue;
            const auto refused = refusedPieces.find(piece);
            if (refused != refusedPieces.end() && refused->second.byEngine)
                continue;
            const std::string refusal = debrisPieceRefusal(*piece, units);
            if (!refusal.empty()) {
                if (refused == refusedPieces.end()) {
                    refusedPieces.emplace(piece, RefusedPiece{source.pool, false});
                    say(pieceText(*piece, link) + " refused: " + refusal);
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
                say(pieceText(*piece, link) + " refused by the engine: no body could be made of its shape");
                continue;
            }
            // A record handed over again replaces the body it had here.
            const auto found = handedOverByPiece.find(piece);
            if (found != handedOverByPiece.end()) {
                HandedOver& entry = handedOver[found->second];
                entry.body = std::move(body);
                entry.pool = source.pool;
                entry.record = j;
                entry.position = MFloatVector(static_cast<float>(piece->position.x),
                                              static_cast<float>(piece->position.y),
                                              static_cast<float>(piece->position.z));
                entry.rotation = MFloatVector();
                entry.frozen = false;
                continue;
            }
            handedOverByPiece[piece] = handedOver.size();
            const MFloatVector at(static_cast<float>(piece->position.x), static_cast<float>(piece->position.y),
                                  static_cast<float>(piece->position.z));
            handedOver.push_back(HandedOver{source.pool, piece, j, std::move(body), ReleaseFrame(), at, MFloatVector()});
        }
    }
}

void ZqRigidSolver::indexHandedOver(const std::shared_ptr<DebrisPiecePool>& pool, std::int32_t count)
{
    handedOverByRecord.assign(static_cast<std::size_t>(count), nullptr);
    for (HandedOver& entry : handedOver) {
        const bool samePool = !entry.pool.owner_before(pool) && !pool.owner_before(entry.pool);
        if (samePool && entry.record >= 0 && entry.record < count)
            handedOverByRecord[static_cast<std::size_t>(entry.record)] = &entry;
    }
}

ZqRigidSolver::HandedOver* ZqRigidSolver::handedOverFor(const DebrisPiece* piece, std::int32_t record)
{
    // The entry made for the record at this index as a rule; the search by piece only when
    // that is not this piece's (a pool refilled with new records, a body another solver made).
    HandedOver* entry = handedOverByRecord[static_cast<std::size_t>(record)];
    if (!entry || entry->piece != piece) {
        if (!piece->bodyCreated)
            return nullptr;
        const auto found = handedOverByPiece.find(piece);
        if (found == handedOverByPiece.end())
            return nullptr;
        entry = &handedOver[found->second];
    }
    return piece->bodyCreated && piece->body == entry->body.get() ? entry : nullptr;
}

ZqRigidSolver::PublishedDebris& ZqRigidSolver::publishedDebris(std::size_t link)
{
    PublishedDebris& published = debrisOutputs[link];
    if (!published.data) {
        MFnPluginData fn;
        published.object = fn.create(DebrisSolverData::id);
        published.data = static_cast<DebrisSolverData*>(fn.data());
    }
    return published;
}

MStatus ZqRigidSolver::writeDebrisOutputs(MDataBlock& block)
{
    MArrayDataHandle input = block.inputArrayValue(DebrisNodeInfo);
    MArrayDataHandle output = block.outputArrayValue(DebrisEmitInfo);
    MArrayDataBuilder builder = output.builder();
    for (unsigned k = 0; k < debrisLinks.length(); ++k) {
        const unsigned index = static_cast<unsigned>(debrisLinks[k]);
        MDataHandle element = builder.addElement(index);
        const PublishedDebris& published = publishedDebris(k);
        DebrisSolverData* out = published.data;
        if (out)
            out->clear();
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
            element.set(published.object);
            continue;
        }

        const std::int32_t count = std::min(source.pieceCount, source.pool->count());
        indexHandedOver(source.pool, count);
        const float s = units.factor();
        for (std::int32_t j = 0; j < count; ++j) {
            const DebrisPiece* piece = source.pool->get(j);
            if (!piece)
                continue;
            if (!piece->bodyCreated && piece->ready != 0)
                source.waiting.push_back(j);
            MFloatVector position;
            MFloatVector rotation;
            HandedOver* entry = handedOverFor(piece, j);
            if (entry && !entry->frozen) {
                const Zq::ZqMatrix<float> pose = entry->body->getGlobalPose();
                position = MFloatVector(pose.at(3, 0) / s, pose.at(3, 1) / s, pose.at(3, 2) / s);
                const MVector r = entry->release.relativeRotation(pose, piece->releaseRotation);
                rotation = MFloatVector(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
                if (finite(position) && finite(rotation)) {
                    entry->position = position;
                    entry->rotation = rotation;
                } else {
                    freeze(*entry, pieceText(*piece, index));
                }
            }
            if (entry) {
                position = entry->position;
                rotation = entry->rotation;
            }
            out->positions.append(position);
            out->rotations.append(rotation);
            out->pieceCount += 1;
            out->pieceIndices.append(piece->pieceIndex);
            out->simulated.append(piece->ready > 0 && entry ? 1 : 0);
        }
        source.walked = true;
        element.set(published.object);
    }
    output.set(builder);
    return MS::kSuccess;
}
