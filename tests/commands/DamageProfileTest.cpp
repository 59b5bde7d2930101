// damagehook's frame, default profiles and recoil curves.
#include "DamageHookFixture.h"

#include <maya/MDagPath.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

class DamageProfiles : public DamageHookScene {
protected:
    MFnNurbsCurve::Form form(const std::string& shape, int& degree, int& spans)
    {
        MSelectionList list;
        list.add(shape.c_str());
        MDagPath path;
        list.getDagPath(0, path);
        MFnNurbsCurve curve(path);
        degree = curve.degree();
        spans = curve.numSpans();
        return curve.form();
    }
};

TEST_F(DamageProfiles, NoFlagChangesNothingButStillTakesAnUndoEntry)
{
    setUp();
    const auto before = scene();
    kx::mel::MelRunResult r = run("damagehook");
    ASSERT_TRUE(r.ok) << errors;
    EXPECT_TRUE(r.value.asStringArray().empty());
    EXPECT_EQ(scene(), before);
    // The undo takes back the empty entry, not the set-up before it.
    ok("undo");
    EXPECT_EQ(scene(), before);
}

TEST_F(DamageProfiles, DefaultProfilesGoUnderOneProfilesGroupAndLeaveWithUndo)
{
    struct Row {
        const char* flag;
        const char* transform;
        int degree, spans;
    };
    setUp();
    ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    const auto before = scene();
    // The curve on surface is curve1: the square profile takes the next number.
    const Row rows[] = {{"-dsw 0", "nurbsCircle1", 1, 8}, {"-dsw 1", "curve2", 1, 4}, {"-dsw 7", "curve2", 1, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flag);
        ok("select -r curve1");
        EXPECT_EQ(stdoutOf(std::string("damagehook ") + row.flag), "No profile found -- Using Default \n");
        ASSERT_TRUE(exists(row.transform));
        EXPECT_EQ(parentOf(row.transform), "Profiles");
        int degree = 0, spans = 0;
        EXPECT_NE(form(std::string(row.transform), degree, spans), MFnNurbsCurve::kOpen);
        EXPECT_EQ(degree, row.degree);
        EXPECT_EQ(spans, row.spans);
        const auto built = scene();
        // Undo takes the profile, its group and the recoil curve back with the network.
        ok("undo");
        EXPECT_EQ(minus(scene(), before), Names{});
        EXPECT_EQ(minus(before, scene()), Names{});
        ok("redo");
        EXPECT_EQ(scene(), built);
        ok("undo");
    }
    // One group for the profiles of several calls; each call makes its own recoil curve.
    for (const char* flag : {"-dsw 0", "-dsw 1"}) {
        ok("select -r curve1");
        ok(std::string("damagehook ") + flag);
    }
    EXPECT_EQ(names("Profiles*"), (Names{"Profiles"}));
    EXPECT_EQ(childrenOf("Profiles"), (Names{"nurbsCircle1", "curve2"}));
    EXPECT_EQ(ofType("animCurveTU").size(), 2u);
}

TEST_F(DamageProfiles, AUsersProfilesTransformIsReusedAndAnotherKindOfNodeIsNot)
{
    setUp();
    ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    ok("createNode transform -n Profiles");
    ok("select -r curve1");
    ok("damagehook -dsw 1");
    EXPECT_EQ(childrenOf("Profiles"), (Names{"curve2"}));
    // Undo leaves the user's transform, and only takes back the profile under it.
    ok("undo");
    EXPECT_TRUE(exists("Profiles"));
    EXPECT_EQ(childrenOf("Profiles"), Names{});

    ok("delete Profiles");
    ok("createNode groupId -n Profiles");
    ok("select -r curve1");
    ok("damagehook -dsw 1");
    EXPECT_EQ(parentOf("curve2"), "Profiles1");
}

TEST_F(DamageProfiles, NamedProfilesAndRecoilCurves)
{
    setUp();
    ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    ok("createNode animCurveTU -n kick");
    ok("nurbsPlane -n flat");
    // A missing profile name: the square default, even with a curve selected; the named recoil
    // curve is taken as it is.
    ok("curve -d 1 -n userProfile -p 0 0 0 -p 1 0 0 -p 1 1 0");
    ok("select -r userProfile curve1");
    messages.clear();
    EXPECT_EQ(stdoutOf("damagehook -swp nothing -rec kick"), "");
    EXPECT_NE(messages.find("damagehook: No profile named nothing: a new default square profile is used"),
              std::string::npos)
        << messages;
    EXPECT_EQ(parentOf("curve2"), "Profiles");
    EXPECT_EQ(ofType("animCurveTU"), (Names{"kick"}));

    // A name that is not a curve falls back to the selection, without "No profile".
    ok("select -r userProfile curve1");
    messages.clear();
    EXPECT_EQ(stdoutOf("damagehook -swp flat"), "Curve Name: userProfileShape \n");
    EXPECT_EQ(messages.find("No profile"), std::string::npos) << messages;
    // -sweep and -defaultsweep of one call share the recoil curve the first made; a -recoil
    // naming nothing is told, and a new curve takes its place.
    ok("select -r curve1");
    ok("damagehook -swp nothing -dsw 0 -rec missing");
    EXPECT_NE(messages.find("missing names no single node; a new recoil curve is made"), std::string::npos)
        << messages;
    EXPECT_EQ(ofType("animCurveTU").size(), 3u);
    EXPECT_FALSE(exists("missing"));
    // A -recoil that names something other than an animation curve is refused.
    ok("select -r curve1");
    EXPECT_NE(refused("damagehook -dsw 1 -rec flat").find("-recoil needs an animation curve; flat is not one"),
              std::string::npos)
        << errors;
}

TEST_F(DamageProfiles, FindProfileAfterABuildingFlagGivesTheProfileAndKeepsTheSelection)
{
    setUp();
    ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    ok("select -r curve1");
    kx::mel::MelRunResult r = run("damagehook -dsw 0 -fsp");
    ASSERT_TRUE(r.ok) << errors;
    EXPECT_EQ(r.value.asString(), "nurbsCircle1");
    EXPECT_FALSE(r.value.isArray());
    // The profile the call made left the user's selection alone, after a redo too.
    EXPECT_EQ(list("ls -sl"), (Names{"curve1"}));
    ok("undo");
    EXPECT_EQ(list("ls -sl"), (Names{"curve1"}));
    ok("redo");
    EXPECT_EQ(list("ls -sl"), (Names{"curve1"}));
    // With nothing selected there is no sweep to ask: an empty string.
    ok("select -cl");
    EXPECT_EQ(ok("damagehook -fsp"), "");
}

} // namespace

namespace {

TEST_F(DamageProfiles, NamesMatchingSeveralNodesAreNotGuessedAt)
{
    setUp();
    ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    ok("createNode animCurveTU -n kickA");
    ok("createNode animCurveTU -n kickB");
    ok("curve -d 1 -n profA -p 0 0 0 -p 1 0 0");
    ok("curve -d 1 -n profB -p 0 0 0 -p 1 0 0");
    ok("select -r curve1");
    // Neither pattern picks one of its matches: a new recoil curve and the default profile.
    EXPECT_EQ(stdoutOf("damagehook -swp \"prof*\" -rec \"kick*\""),
              "kick* is ambiguous \nprof* is ambiguous \nNo profile found -- Using Default \n");
    EXPECT_EQ(ofType("animCurveTU").size(), 3u);
    EXPECT_EQ(stdoutOfRefused("damagehook -msp \"prof*\""), "prof* is ambiguous \n");
    EXPECT_NE(errors.find("prof* names more than one node"), std::string::npos) << errors;
}

} // namespace

namespace {

// The sweep search restarts at damage nodes; two that feed each other must not keep it going.
TEST_F(DamageProfiles, SweepSearchEndsOnACycleOfDamageNodes)
{
    ok("createNode DamageObject -n first");
    ok("createNode DamageObject -n second");
    ok("connectAttr first.OutMesh second.InMesh");
    ok("connectAttr second.OutMesh first.InMesh");
    ok("createNode transform -n shown");
    ok("createNode mesh -n shownShape -p shown");
    ok("connectAttr second.RefMesh shownShape.inMesh");
    ok("select -r shown");
    EXPECT_EQ(ok("damagehook -fsp"), "");
}

} // namespace
