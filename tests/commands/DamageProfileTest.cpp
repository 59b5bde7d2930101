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

TEST_F(DamageProfiles, DefaultProfilesGoUnderOneProfilesGroupAndOutliveUndo)
{
    struct Row {
        const char* flag;
        const char* transform;
        int degree, spans;
    };
    const Row rows[] = {{"-dsw 0", "nurbsCircle1", 1, 8}, {"-dsw 1", "curve1", 1, 4}, {"-dsw 7", "curve2", 1, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flag);
        ok("select -cl");
        EXPECT_EQ(stdoutOf(std::string("damagehook ") + row.flag), "No profile found -- Using Default \n");
        ASSERT_TRUE(exists(row.transform));
        EXPECT_EQ(parentOf(row.transform), "Profiles");
        int degree = 0, spans = 0;
        EXPECT_NE(form(std::string(row.transform), degree, spans), MFnNurbsCurve::kOpen);
        EXPECT_EQ(degree, row.degree);
        EXPECT_EQ(spans, row.spans);
        ok("undo");
        EXPECT_TRUE(exists(row.transform));
    }
    // One group for all of them; each call made its own recoil curve, none of which undo removed.
    EXPECT_EQ(names("Profiles*"), (Names{"Profiles"}));
    EXPECT_EQ(childrenOf("Profiles"), (Names{"nurbsCircle1", "curve1", "curve2"}));
    EXPECT_EQ(ofType("animCurveTU").size(), 3u);
}

TEST_F(DamageProfiles, AUsersProfilesTransformIsReusedAndAnotherKindOfNodeIsNot)
{
    ok("createNode transform -n Profiles");
    ok("damagehook -dsw 1");
    EXPECT_EQ(childrenOf("Profiles"), (Names{"curve1"}));

    ok("file -f -new");
    ok("createNode groupId -n Profiles");
    ok("damagehook -dsw 1");
    EXPECT_EQ(parentOf("curve1"), "Profiles1");
}

TEST_F(DamageProfiles, NamedProfilesAndRecoilCurves)
{
    ok("createNode animCurveTU -n kick");
    ok("nurbsPlane -n flat");
    // A missing profile name: the square default, even with a curve selected; the named recoil
    // curve is taken as it is.
    ok("curve -d 1 -n userProfile -p 0 0 0 -p 1 0 0 -p 1 1 0");
    ok("select -r userProfile");
    EXPECT_EQ(stdoutOf("damagehook -swp nothing -rec kick"), "No profile\n");
    EXPECT_EQ(parentOf("curve1"), "Profiles");
    EXPECT_EQ(ofType("animCurveTU"), (Names{"kick"}));

    // A name that is not a curve falls back to the selection, without "No profile".
    EXPECT_EQ(stdoutOf("damagehook -swp flat"), "Curve Name: userProfileShape \n");
    // -sweep and -defaultsweep of one call share the recoil curve the first made.
    ok("select -cl");
    ok("damagehook -swp nothing -dsw 0 -rec missing");
    EXPECT_EQ(ofType("animCurveTU").size(), 3u);
    EXPECT_FALSE(exists("missing"));
}

TEST_F(DamageProfiles, FindProfileWithoutSweepsIsEmptyEvenAfterBuildingFlags)
{
    ok("select -cl");
    kx::mel::MelRunResult r = run("damagehook -dsw 0 -fsp");
    ASSERT_TRUE(r.ok) << errors;
    EXPECT_EQ(r.value.asString(), "");
    EXPECT_FALSE(r.value.isArray());
    // The profile the call made left the user's selection alone.
    EXPECT_TRUE(list("ls -sl").empty());
}

} // namespace

namespace {

TEST_F(DamageProfiles, NamesMatchingSeveralNodesAreNotGuessedAt)
{
    ok("createNode animCurveTU -n kickA");
    ok("createNode animCurveTU -n kickB");
    ok("curve -d 1 -n profA -p 0 0 0 -p 1 0 0");
    ok("curve -d 1 -n profB -p 0 0 0 -p 1 0 0");
    ok("select -cl");
    // Neither pattern picks one of its matches: a new recoil curve and the default profile.
    EXPECT_EQ(stdoutOf("damagehook -swp \"prof*\" -rec \"kick*\""),
              "kick* is ambiguous \nprof* is ambiguous \nNo profile found -- Using Default \n");
    EXPECT_EQ(ofType("animCurveTU").size(), 3u);
    EXPECT_EQ(stdoutOf("damagehook -msp \"prof*\""), "prof* is ambiguous \n");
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
