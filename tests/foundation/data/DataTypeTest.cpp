// What every exchanged data type shares: its identity, no scene-file content, and a copy that
// refuses another type.
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/RecordData.h"
#include "foundation/ZqConstraintData.h"
#include "foundation/ZqExplosiveData.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MArgList.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Holds two names because they can differ: registeredName is the static typeName used at
// registration, and name is what the object's name() returns. For ZqConstraintData they are
// "ConstraintData" and "ZqConstraintData".
struct TypeCase
{
    const char* registeredName;
    const char* name;
    unsigned int id;
    std::function<MPxData*()> make;
};

// The ids are written out as numbers instead of being read from the classes, so a changed id makes
// the test fail. Each creator returns an untyped pointer, which the lambda casts to the common
// base so that the loops below can treat the types alike.
const TypeCase kTypes[] = {
    {"BakeData", "BakeData", 0x107383, [] { return static_cast<MPxData*>(BakeData::creator()); }},
    {"DebrisData", "DebrisData", 0x107380, [] { return static_cast<MPxData*>(DebrisData::creator()); }},
    {"DebrisSolverData", "DebrisSolverData", 0x10738A,
     [] { return static_cast<MPxData*>(DebrisSolverData::creator()); }},
    {"ConstraintData", "ZqConstraintData", 0x10738E,
     [] { return static_cast<MPxData*>(ZqConstraintData::creator()); }},
    {"RigidBodyData", "ZqRigidBodyData", 0x10738D,
     [] { return static_cast<MPxData*>(ZqRigidBodyData::creator()); }},
    {"ExplosiveData", "ZqExplosiveData", 0x10738F,
     [] { return static_cast<MPxData*>(ZqExplosiveData::creator()); }},
    {"RecordData", "RecordData", 0x107387, [] { return static_cast<MPxData*>(RecordData::creator()); }},
};

// typeName is a static member of each class and cannot be reached through the base, so the type id
// chooses the class. A type added to kTypes needs a case here too.
const char* registeredNameOf(const MPxData& d)
{
    switch (d.typeId().id()) {
    case 0x107383: return BakeData::typeName;
    case 0x107380: return DebrisData::typeName;
    case 0x10738A: return DebrisSolverData::typeName;
    case 0x10738E: return ZqConstraintData::typeName;
    case 0x10738D: return ZqRigidBodyData::typeName;
    case 0x10738F: return ZqExplosiveData::typeName;
    case 0x107387: return RecordData::typeName;
    default: return "";
    }
}

}  // namespace

TEST(DataTypes, IdentityAndNoSceneFileContent)
{
    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE(t.name);
        // The creator returns a new object that the caller owns, and the unique_ptr deletes it at
        // the end of each pass.
        std::unique_ptr<MPxData> d(t.make());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->typeId(), MTypeId(t.id));
        EXPECT_EQ(d->name(), t.name);
        EXPECT_STREQ(registeredNameOf(*d), t.registeredName);

        std::ostringstream ascii, binary;
        // Writing reports success yet leaves both streams empty, so saving a scene is not stopped
        // by these types and stores nothing for them.
        EXPECT_EQ(d->writeASCII(ascii), MS::kSuccess);
        EXPECT_EQ(d->writeBinary(binary), MS::kSuccess);
        EXPECT_TRUE(ascii.str().empty());
        EXPECT_TRUE(binary.str().empty());
        std::istringstream in("12 34");
        EXPECT_EQ(d->readBinary(in, 5), MS::kSuccess);
        // The reader is offered 5 bytes and must consume none, so the stream position stays at 0.
        EXPECT_EQ(in.tellg(), 0);

        MArgList one;
        one.addArg(MString("anything"));
        unsigned int last = 0;
        EXPECT_EQ(d->readASCII(one, last), MS::kSuccess);
        // The index of the next argument to parse is not moved, which shows that "anything" was
        // accepted but not consumed.
        EXPECT_EQ(last, 0u);
    }
}

TEST(DataTypes, ReadAsciiOfAnEmptyListFailsOnlyForTheBake)
{
    const MArgList empty;
    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<MPxData> d(t.make());
        unsigned int last = 0;
        // The bake is picked out by its id: it reports failure when there is no argument at all,
        // while the others succeed. The index stays at 0 either way.
        const MStatus expected = t.id == 0x107383 ? MS::kFailure : MS::kSuccess;
        EXPECT_EQ(d->readASCII(empty, last), expected);
        EXPECT_EQ(last, 0u);
    }
    BakeData bake;
    bake.pieceCount = 4;
    MArgList one;
    // One argument is enough for success, but its value is not read: the piece count stays 4 and
    // does not become 1.
    one.addArg(1);
    unsigned int last = 0;
    EXPECT_EQ(bake.readASCII(one, last), MS::kSuccess);
    EXPECT_EQ(bake.pieceCount, 4);
}

TEST(DataTypes, CopyThroughTheBaseTakesTheSameType)
{
    // A node publishes its staging record by asking a new object to copy it.
    BakeData bake;
    bake.pieceCount = 3;
    bake.hasSlabMesh = true;
    std::unique_ptr<MPxData> published(static_cast<MPxData*>(BakeData::creator()));
    // The call goes through the MPxData pointer, so this exercises the virtual copy() that the
    // nodes use, not the typed copyFrom().
    published->copy(bake);
    EXPECT_EQ(static_cast<BakeData&>(*published).pieceCount, 3);
    EXPECT_TRUE(static_cast<BakeData&>(*published).hasSlabMesh);

    ZqRigidBodyData body;
    // A hull list is used as well as plain numbers, to show that copying through the base also
    // brings the list's elements across.
    body.hulls.append(ZqHullActorModel());
    body.hullCount = 1;
    body.bodyId = 4;
    std::unique_ptr<MPxData> bodyCopy(static_cast<MPxData*>(ZqRigidBodyData::creator()));
    bodyCopy->copy(body);
    EXPECT_EQ(static_cast<ZqRigidBodyData&>(*bodyCopy).bodyId, 4);
    EXPECT_EQ(static_cast<ZqRigidBodyData&>(*bodyCopy).hulls.length(), 1u);
}

TEST(DataTypes, CopyFromAnotherTypeIsRefusedAndChangesNothing)
{
    // Each record gets values that differ from what its source holds, so a copy that wrote some
    // fields before refusing would be noticed.
    BakeData bake;
    bake.pieceCount = 2;
    bake.positions.append(MFloatVector(1.0f, 0.0f, 0.0f));
    DebrisData debris;
    debris.pieceCount = 5;
    debris.density = 4.0f;
    DebrisSolverData solver;
    solver.active = true;
    solver.pieceCount = 6;
    ZqConstraintData constraint;
    constraint.active = true;
    constraint.bodyIdA = 7;
    ZqRigidBodyData body;
    body.valid = true;
    body.density = 2.0f;
    ZqExplosiveData explosive;
    explosive.magnitude = 3.0;
    explosive.wavePositions.append(0.5f);
    RecordData record;
    record.state = RecordData::kPlaying;
    record.fileId = 77;

    // Each target is offered a source of another type.
    struct Refusal { MPxData* target; const MPxData* source; std::function<bool()> unchanged; };
    // Each of the seven types is a target once. The lambdas capture by reference and so look at
    // the records as they are after the copy attempt, not as they were when this table was built.
    const Refusal refusals[] = {
        {&bake, &debris, [&] { return bake.pieceCount == 2 && bake.positions.length() == 1; }},
        {&debris, &bake, [&] { return debris.pieceCount == 5 && debris.density == 4.0f; }},
        {&solver, &record, [&] { return solver.active && solver.pieceCount == 6; }},
        {&constraint, &body, [&] { return constraint.active && constraint.bodyIdA == 7; }},
        {&body, &debris, [&] { return body.valid && body.density == 2.0f; }},
        {&explosive, &constraint,
         [&] { return explosive.magnitude == 3.0 && explosive.wavePositions.length() == 1; }},
        {&record, &solver, [&] { return record.state == RecordData::kPlaying && record.fileId == 77; }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.target->name().asChar());
        // Capture starts just before the copy and ends when the text is fetched, so the exact
        // comparison also proves that the message is printed once and with nothing else.
        testing::internal::CaptureStderr();
        r.target->copy(*r.source);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "wrong data format!\n");
        EXPECT_TRUE(r.unchanged());
    }
}
