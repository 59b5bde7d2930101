/*
 * Lists the plug-in's data types, commands and nodes as rows built from static members of each
 * class, and puts the commands and nodes into a second order for unloading. Each table is built on
 * the first call of its function and then shared by reference, so callers see one set of rows
 * while the library is loaded. Loading walks the tables as written; unloading gets sorted copies,
 * which leave the shared tables in registration order. The macro has to stay ahead of the include,
 * because RegistrationTables.h pulls in MFnPlugin.h, which would otherwise define the API version
 * string here too.
 */
#define MNoVersionString
#include "plugin/RegistrationTables.h"

#include "commands/FluidHook.h"
#include "commands/MasterControlHook.h"
#include "commands/ParticleDyn.h"
#include "commands/QuarbShader.h"
#include "commands/ZqDamageHook.h"
#include "commands/ZqExplosiveHook.h"
#include "commands/ZqMergeHook.h"
#include "commands/ZqQuarbHook.h"
#include "commands/ZqRigidHook.h"
#include "damage/DamageEmit.h"
#include "damage/ZqDamageBake.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"
#include "explosives/ZqDeformDataModifier.h"
#include "explosives/ZqExplosiveLocator.h"
#include "explosives/ZqExplosiveNode.h"
#include "explosives/ZqQuarbSurface.h"
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/RecordData.h"
#include "foundation/ZqConstraintData.h"
#include "foundation/ZqExplosiveData.h"
#include "foundation/ZqRigidBodyData.h"
#include "record/DebrisEmit.h"
#include "record/FluidParticle.h"
#include "record/GlueBake.h"
#include "record/MasterControl.h"
#include "record/RecordNode.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/field/ZqFieldNode.h"
#include "rigid/locator/ZqRigidBodyLocator.h"
#include "rigid/solver/ZqRigidSolver.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <algorithm>

// Every node initializer creates typed attributes of these types, so they come first.
const std::vector<DataTypeEntry>& dataTypeTable()
{
    // A function-local static is filled on first use, when the static names and ids of the data
    // classes have already been set; a table at namespace scope could copy an id before it was
    // initialised. Unloading walks this same table front to back once the nodes are gone, since a
    // data row has no unload rank.
    static const std::vector<DataTypeEntry> table = {
        {DebrisData::typeName, DebrisData::id, &DebrisData::creator},
        {BakeData::typeName, BakeData::id, &BakeData::creator},
        {RecordData::typeName, RecordData::id, &RecordData::creator},
        {DebrisSolverData::typeName, DebrisSolverData::id, &DebrisSolverData::creator},
        {ZqRigidBodyData::typeName, ZqRigidBodyData::id, &ZqRigidBodyData::creator},
        {ZqConstraintData::typeName, ZqConstraintData::id, &ZqConstraintData::creator},
        {ZqExplosiveData::typeName, ZqExplosiveData::id, &ZqExplosiveData::creator},
    };
    return table;
}

// Registration order, with the unload rank each row carries:
//   mchook 4, fluidhook 3, ParticleDyn 1, quarbshader 2, explosivehook 5, quarbhook 6,
//   damagehook 7, rbhook 8, rbmerge 9.
// mchook, fluidhook, quarbshader and rbmerge take no syntax creator.
const std::vector<CommandEntry>& commandTable()
{
    // The fields go by position: name, creator, syntax creator, unload rank. Sorted by rank, the
    // order becomes ParticleDyn, quarbshader, fluidhook, mchook, and then explosivehook to rbmerge
    // as listed. The name is also the key by which unloading looks up what was registered, so it
    // must occur only once here.
    static const std::vector<CommandEntry> table = {
        {"mchook", &MasterControlHook::creator, nullptr, 4},
        {"fluidhook", &FluidHook::creator, nullptr, 3},
        {"ParticleDyn", &ParticleDyn::creator, &ParticleDyn::newSyntax, 1},
        {"quarbshader", &QuarbShader::creator, nullptr, 2},
        {"explosivehook", &ZqExplosiveHook::creator, &ZqExplosiveHook::newSyntax, 5},
        {"quarbhook", &ZqQuarbHook::creator, &ZqQuarbHook::newSyntax, 6},
        {"damagehook", &ZqDamageHook::creator, &ZqDamageHook::newSyntax, 7},
        {"rbhook", &ZqRigidHook::creator, &ZqRigidHook::newSyntax, 8},
        {"rbmerge", &ZqMergeHook::creator, nullptr, 9},
    };
    return table;
}

// Registration order, with the kind and unload rank each row carries:
//   DebrisEmit (emitter) 1, DamageEmit (emitter) 2, DamageObject 3, FluidParticle 4, Slab 5,
//   QuarbDataHandler 6, MasterControl 7, Explosive 8, QuarbSurface 10, DebrisSolver 11,
//   ZqSolver (locator) 12, ExplosiveLocator (locator) 9, DeformDataRamp 13, ZqRigidBody 14,
//   ZqRigidBodyLocator (locator) 15, ZqField 16, Sweep 17, GlueObject 18, GlueSolver 19.
// The others are dependency nodes.
const std::vector<NodeEntry>& nodeTable()
{
    // The kind must match the Maya proxy class the node derives from, so change it together with
    // the base class. ZqExplosiveLocator stands twelfth here but carries rank 9, so unloading
    // moves it up between ZqExplosiveNode (8) and ZqQuarbSurface (10); the other rows keep their
    // relative order.
    static const std::vector<NodeEntry> table = {
        {DebrisEmit::typeName, DebrisEmit::id, MPxNode::kEmitterNode, &DebrisEmit::creator, &DebrisEmit::initialize, 1},
        {DamageEmit::typeName, DamageEmit::id, MPxNode::kEmitterNode, &DamageEmit::creator, &DamageEmit::initialize, 2},
        {ZqDamageBake::typeName, ZqDamageBake::id, MPxNode::kDependNode, &ZqDamageBake::creator,
         &ZqDamageBake::initialize, 3},
        {FluidParticle::typeName, FluidParticle::id, MPxNode::kDependNode, &FluidParticle::creator,
         &FluidParticle::initialize, 4},
        {RockNode::typeName, RockNode::id, MPxNode::kDependNode, &RockNode::creator, &RockNode::initialize, 5},
        {RecordNode::typeName, RecordNode::id, MPxNode::kDependNode, &RecordNode::creator, &RecordNode::initialize, 6},
        {MasterControl::typeName, MasterControl::id, MPxNode::kDependNode, &MasterControl::creator,
         &MasterControl::initialize, 7},
        {ZqExplosiveNode::typeName, ZqExplosiveNode::id, MPxNode::kDependNode, &ZqExplosiveNode::creator,
         &ZqExplosiveNode::initialize, 8},
        {ZqQuarbSurface::typeName, ZqQuarbSurface::id, MPxNode::kDependNode, &ZqQuarbSurface::creator,
         &ZqQuarbSurface::initialize, 10},
        {ZqDebrisNode::typeName, ZqDebrisNode::id, MPxNode::kDependNode, &ZqDebrisNode::creator,
         &ZqDebrisNode::initialize, 11},
        {ZqRigidSolver::typeName, ZqRigidSolver::id, MPxNode::kLocatorNode, &ZqRigidSolver::creator,
         &ZqRigidSolver::initialize, 12},
        {ZqExplosiveLocator::typeName, ZqExplosiveLocator::id, MPxNode::kLocatorNode, &ZqExplosiveLocator::creator,
         &ZqExplosiveLocator::initialize, 9},
        {ZqDeformDataModifier::typeName, ZqDeformDataModifier::id, MPxNode::kDependNode,
         &ZqDeformDataModifier::creator, &ZqDeformDataModifier::initialize, 13},
        {ZqRigidBodyNode::typeName, ZqRigidBodyNode::id, MPxNode::kDependNode, &ZqRigidBodyNode::creator,
         &ZqRigidBodyNode::initialize, 14},
        {ZqRigidBodyLocator::typeName, ZqRigidBodyLocator::id, MPxNode::kLocatorNode, &ZqRigidBodyLocator::creator,
         &ZqRigidBodyLocator::initialize, 15},
        {ZqFieldNode::typeName, ZqFieldNode::id, MPxNode::kDependNode, &ZqFieldNode::creator,
         &ZqFieldNode::initialize, 16},
        {ZqSweepNode::typeName, ZqSweepNode::id, MPxNode::kDependNode, &ZqSweepNode::creator,
         &ZqSweepNode::initialize, 17},
        {GlueBake::typeName, GlueBake::id, MPxNode::kDependNode, &GlueBake::creator, &GlueBake::initialize, 18},
        {ZqGlueSolverNode::typeName, ZqGlueSolverNode::id, MPxNode::kDependNode, &ZqGlueSolverNode::creator,
         &ZqGlueSolverNode::initialize, 19},
    };
    return table;
}

namespace {

// Works for any row type with an unloadRank member, which is why the data types, having none,
// cannot go through it.
template <typename Entry>
std::vector<Entry> byUnloadRank(const std::vector<Entry>& table)
{
    // The sort runs on a copy: the argument is the shared static table, whose order is the
    // registration order.
    std::vector<Entry> sorted = table;
    // Lower ranks come first. Ranks need not be consecutive, and rows that share a rank stay in
    // registration order because the sort is stable.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.unloadRank < b.unloadRank; });
    return sorted;
}

} // namespace

// Sorts afresh on each call and hands the caller its own vector; a range-for over the result keeps
// that temporary alive for the whole loop.
std::vector<CommandEntry> commandsInUnloadOrder()
{
    return byUnloadRank(commandTable());
}

// Same contract as commandsInUnloadOrder, over the node rows: a new vector each time, with the row
// data copied and the name pointers still those of the classes.
std::vector<NodeEntry> nodesInUnloadOrder()
{
    return byUnloadRank(nodeTable());
}
