#pragma once
// The damage nodes as the set-up commands see them (type ids and the attributes the commands
// wire), for scenes built while the plug-in does not register them itself. When it does, the
// plug-in's own nodes are used and nothing is registered here.
#include "HookFixture.h"
#include "dg/Registry.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxNode.h>

#include <vector>

namespace damage_stand_ins {

constexpr unsigned kDamageEmitId = 0x1073B1;
constexpr unsigned kDamageObjectId = 0x1073C3;

inline MStatus addDamageAttributes()
{
    MFnNumericAttribute n;
    MFnUnitAttribute u;
    MFnTypedAttribute t;
    MPxNode::addAttribute(u.create("PlayBackStart", "pbs", MFnUnitAttribute::kTime, 0.0));
    MPxNode::addAttribute(n.create("TimeStretch", "ts", MFnNumericData::kDouble, 1.0));
    MPxNode::addAttribute(n.create("MotionBlurFlag", "mbf", MFnNumericData::kBoolean, 0.0));
    MPxNode::addAttribute(n.create("ShutterTiming", "sht", MFnNumericData::kShort, 0.0));
    MObject groups = n.create("PolyGrpId", "pgi", MFnNumericData::kInt, 0.0);
    n.setArray(true);
    MPxNode::addAttribute(groups);
    MObject mesh = t.create("OutMesh", "om", MFnData::kMesh);
    t.setWritable(false);
    t.setStorable(false);
    return MPxNode::addAttribute(mesh);
}

class DamageEmitStandIn : public MPxEmitterNode {
public:
    static void* creator() { return new DamageEmitStandIn; }
    static MStatus initialize() { return addDamageAttributes(); }
};

class DamageObjectStandIn : public MPxNode {
public:
    static void* creator() { return new DamageObjectStandIn; }
    static MStatus initialize() { return addDamageAttributes(); }
};

// Registers what the plug-in lacks; returns the ids to take back afterwards.
inline std::vector<unsigned> registerMissing()
{
    kx::dg::Registry& r = kx::dg::Registry::instance();
    std::vector<unsigned> added;
    if (!r.findType(kDamageEmitId) &&
        r.registerNodeType("DamageEmit", kDamageEmitId, &DamageEmitStandIn::creator, &DamageEmitStandIn::initialize,
                           MPxNode::kEmitterNode, "kxTests"))
        added.push_back(kDamageEmitId);
    if (!r.findType(kDamageObjectId) &&
        r.registerNodeType("DamageObject", kDamageObjectId, &DamageObjectStandIn::creator,
                           &DamageObjectStandIn::initialize, MPxNode::kDependNode, "kxTests"))
        added.push_back(kDamageObjectId);
    return added;
}

inline void deregister(const std::vector<unsigned>& ids)
{
    for (unsigned id : ids) kx::dg::Registry::instance().deregisterNodeType(id);
}

} // namespace damage_stand_ins

// A hook scene in which the damage nodes exist, whoever registers them.
class DamageHookScene : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        standIns_ = damage_stand_ins::registerMissing();
    }
    void TearDown() override
    {
        ok("file -f -new");
        damage_stand_ins::deregister(standIns_);
        HookScene::TearDown();
    }

private:
    std::vector<unsigned> standIns_;
};
