// The plug-in's own settings of whole numbers (a ramp key's interpolation, a record slot, option
// menus) given a value past what their type holds, or a NaN, in each way a value arrives: setAttr,
// a connection from a host node's double, an animation-curve key. The value is stored held to the
// type's range; a NaN is refused naming the plug, once, and the plug keeps its value; the nodes
// that read them go on, every output finite. The sanitizer build runs this to show that no
// conversion on the way is undefined.
#include "support/PluginSceneTest.h"

#include "dg/Messages.h"

#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

struct Path {
    const char* name;
    // The MEL that sends `value` to plug `p`; src.driver is a double of a host transform.
    std::function<std::string(const std::string& p, const std::string& value)> mel;
};

const Path kPaths[] = {
    {"setAttr", [](const std::string& p, const std::string& v) { return "setAttr " + p + " (" + v + ")"; }},
    {"connection",
     [](const std::string& p, const std::string& v) {
         return "connectAttr -f src.driver " + p + "; setAttr src.driver (" + v + ")";
     }},
    {"key",
     [](const std::string& p, const std::string& v) {
         return "setKeyframe -t 1 -v (" + v + ") \"" + p + "\"; currentTime 1";
     }},
};

class WholeNumberInputs : public PluginSceneTest {
protected:
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        host().interp().addScriptPath(std::string(KX_SOURCE_DIR) + "/examples");
        // The graph's own refusals (a value arriving over a connection or a curve), as the
        // script editor shows them.
        sink = &errors;
        kx::dg::setReporter([](const MString& message, bool) { *sink += message.asChar() + std::string("\n"); });
    }
    void TearDown() override
    {
        kx::dg::setReporter(nullptr);
        PluginSceneTest::TearDown();
    }
    static std::string* sink;
    // The slab scene (a Slab, its Explosive and a DamageObject), a DamageEmit on the slab, a
    // record handler that records nothing, and the host transform whose double drives.
    void buildScene()
    {
        ok("file -f -new");
        ok("source \"slab_scene.mel\"");
        ok("createNode DamageEmit -n damageEmit1");
        ok("connectAttr time1.outTime damageEmit1.currentTime");
        ok("connectAttr slab1.OutMesh damageEmit1.InMesh");
        ok("connectAttr slab1.BakeInfo damageEmit1.BakeInfo");
        ok("connectAttr slab1.OutTranslation damageEmit1.InTranslation");
        ok("createNode QuarbDataHandler -n qdh");
        ok("connectAttr time1.outTime qdh.Time");
        ok("createNode transform -n src");
        ok("addAttr -ln driver -at double src");
        // MEL has no literal for these: 1e300 * 1e300 overflows to infinity.
        ok("global float $inf; $inf = 1e300 * 1e300; global float $nan; $nan = $inf - $inf");
    }
    // Plays frames 1 to 3, every output pulled; false when one holds a number that is not finite.
    bool playFinite()
    {
        bool finite = true;
        for (int t = 1; t <= 3; ++t) {
            ok("currentTime " + std::to_string(t));
            for (const char* mesh : {"slab1.OutMesh", "damageObject1.OutMesh", "damageEmit1.OutMesh"}) {
                MPointArray points;
                MFnMesh(value(mesh)).getPoints(points);
                for (unsigned i = 0; i < points.length(); ++i)
                    finite = finite && std::isfinite(points[i].x) && std::isfinite(points[i].y) &&
                             std::isfinite(points[i].z);
            }
            value("qdh.RecordInfo");
        }
        return finite;
    }
    static std::size_t occurrences(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

std::string* WholeNumberInputs::sink = nullptr;

TEST_F(WholeNumberInputs, ArriveHeldToTheirTypeOrRefusedAsNaN)
{
    struct Row {
        const char* plug;
        const char* value;
        const char* stored; // what getAttr gives after it; for a NaN, the value set before
    };
    const Row rows[] = {
        {"slab1.TopoInnerRamp[0].TopoInnerRamp_interp", "2147483647", "32767"},
        {"Explosive1.QuarbWave[0].QuarbWave_interp", "2147483647", "32767"},
        {"damageObject1.RecordIndex", "1e30", "2147483647"},
        {"damageEmit1.RecordIndex", "-1e30", "-2147483648"},
        {"Explosive1.BendOption", "$nan", "1"},
        {"damageEmit1.ShutterTiming", "$nan", "1"},
        {"damageObject1.ShutterTiming", "$nan", "1"},
        {"qdh.RecordFlag", "$nan", "0"},
    };
    for (const Path& path : kPaths) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(path.name) + " " + row.plug + " " + row.value);
            buildScene();
            const bool nan = std::string(row.value) == "$nan";
            if (nan)
                ok(std::string("setAttr ") + row.plug + " " + row.stored);
            ASSERT_TRUE(playFinite());
            ASSERT_GT(MFnMesh(value("slab1.OutMesh")).numVertices(), 0) << "the scene builds its slab";
            errors.clear();
            warnings.clear();
            const kx::mel::MelRunResult r =
                host().run("global float $inf; global float $nan; " + path.mel(row.plug, row.value), false);
            EXPECT_TRUE(r.ok || (nan && std::string(path.name) == "setAttr")) << r.error;
            EXPECT_TRUE(playFinite()) << "an output holds a number that is not finite";
            EXPECT_EQ(ok(std::string("getAttr ") + row.plug), row.stored);
            const std::string said = errors; // setAttr's failure is shown there too
            if (nan) {
                EXPECT_EQ(occurrences(said, row.plug), 1u) << "the NaN refused naming the plug, once\n" << said;
                EXPECT_NE(said.find("NaN"), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, "");
            }
        }
    }
}

} // namespace
