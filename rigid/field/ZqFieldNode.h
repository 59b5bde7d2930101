#pragma once
// The "ZqField" node: the bridge between one field link of the rigid-body solver and a field.
// It gathers the rigid ids of the bodies the field acts on, hands the solver's body data on to
// the field and the field's forces back to the solver.
#include <maya/MFnDependencyNode.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <cstdint>

class MDataBlock;
class MPlug;

class ZqFieldNode : public MPxNode
{
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqFieldNode() = default;
    ~ZqFieldNode() override;

    static void* creator();
    static MStatus initialize();

    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject Time;
    static MObject InRigidBodyIDs;
    static MObject OutRigidBodyIDs;
    static MObject FieldPositions, FieldVelocities, FieldMass, FieldDeltaTime;
    static MObject FieldData;
    static MObject FieldForce;

    std::int32_t idCount() const { return ids; }

private:
    MStatus gatherIds(MDataBlock& block);
    MStatus passForces(const MPlug& plug, MDataBlock& block);

    MFnDependencyNode nodeFn;
    MFnVectorArrayData forceFn;
    MObject forceObject;
    std::int32_t ids = 0;
};
