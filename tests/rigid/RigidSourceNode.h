#pragma once
// "kxRigidSource": stands for the rigid-body solver's upstream and downstream nodes in tests and
// benchmarks. It publishes a copy of the RigidBodyData, DebrisSolverData and ConstraintData it
// holds, again at every frame, and takes the solver's outputs on two inputs.
#include "foundation/DebrisSolverData.h"
#include "foundation/ZqConstraintData.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MDataBlock.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <memory>

class KxRigidSource : public MPxNode
{
public:
    inline static MObject time, body, debris, constraint, inBody, inDebris;
    static void* creator() { return new KxRigidSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        body = t.create("body", "bd", ZqRigidBodyData::id, MObject::kNullObj);
        t.setWritable(false);
        t.setStorable(false);
        debris = t.create("debris", "db", DebrisSolverData::id, MObject::kNullObj);
        t.setWritable(false);
        t.setStorable(false);
        constraint = t.create("constraint", "cn", ZqConstraintData::id, MObject::kNullObj);
        t.setWritable(false);
        t.setStorable(false);
        inBody = t.create("inBody", "ib", ZqRigidBodyData::id, MObject::kNullObj);
        t.setStorable(false);
        inDebris = t.create("inDebris", "id", DebrisSolverData::id, MObject::kNullObj);
        t.setStorable(false);
        addAttribute(inBody);
        addAttribute(inDebris);
        addAttribute(time);
        addAttribute(body);
        addAttribute(debris);
        addAttribute(constraint);
        attributeAffects(time, body);
        attributeAffects(time, debris);
        attributeAffects(time, constraint);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.inputValue(time);
        if (plug == body)
            publish(block, body, bodyData);
        else if (plug == debris)
            publish(block, debris, debrisData);
        else if (plug == constraint)
            publish(block, constraint, constraintData);
        else
            return MS::kUnknownParameter;
        return MS::kSuccess;
    }

    ZqRigidBodyData bodyData;
    DebrisSolverData debrisData;
    ZqConstraintData constraintData;
    std::shared_ptr<DebrisPiecePool> pool;

private:
    template <typename Data>
    static void publish(MDataBlock& block, const MObject& attribute, const Data& held)
    {
        MFnPluginData fn;
        MObject object = fn.create(Data::id);
        static_cast<Data*>(fn.data())->copyFrom(held);
        block.outputValue(attribute).set(object);
        block.setClean(attribute);
    }
};
