// Attribute values no node can use, set in turn on the nodes that build meshes, particles and MEL
// lines from them: each is refused with one message naming the node and the attribute, the node
// goes on as with the last good value, and nothing that is not a number reaches an output.
#include "support/PluginSceneTest.h"
#include "support/TextCount.h"
#include "support/ReadmeSetUp.h"

#include "record/ParticleSourceNode.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnFluid.h>
#include <maya/MFnMatrixData.h>
#include <maya/MMatrix.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kTwo31 = 2147483648.0;

// What an attribute does with a value: refused (the node says so and keeps the last good
// value), taken as it is, or taken but held to what the node can do (said once).
enum class Fate { Refused, Taken, Held };

struct Row {
    const char* attribute;
    Fate plus2to31 = Fate::Taken;  // the fate of +2^31; NaN and +inf are always refused
    Fate minus2to31 = Fate::Taken;
    // -inf is refused, but an attribute with a hard minimum is held there by the attribute itself.
    Fate minusInf = Fate::Refused;
    // +inf is refused, but a playback start or time stretch takes it (the nearest frame shows).
    Fate plusInf = Fate::Refused;
};

// Every number a frame's outputs hold, in one list: outputs that are alike bit for bit give
// equal lists.
using Numbers = std::vector<double>;

void addMesh(Numbers& out, const MObject& mesh)
{
    if (mesh.isNull())
        return;
    MFnMesh fn(mesh);
    MPointArray points;
    fn.getPoints(points);
    for (unsigned i = 0; i < points.length(); ++i)
        out.insert(out.end(), {points[i].x, points[i].y, points[i].z});
    MFloatArray u, v;
    fn.getUVs(u, v);
    for (unsigned i = 0; i < u.length(); ++i)
        out.insert(out.end(), {u[i], v[i]});
}

void addCurve(Numbers& out, const MObject& curve)
{
    if (curve.isNull())
        return;
    MPointArray cvs;
    MFnNurbsCurve(curve).getCVs(cvs);
    for (unsigned i = 0; i < cvs.length(); ++i)
        out.insert(out.end(), {cvs[i].x, cvs[i].y, cvs[i].z});
}

void addParticles(Numbers& out, const MObject& data)
{
    if (data.isNull())
        return;
    MFnArrayAttrsData fn(data);
    MFnArrayAttrsData::Type type;
    for (const char* name : {"position", "velocity", "rgbPP"}) {
        if (!fn.checkArrayExist(name, type))
            continue;
        const MVectorArray v = fn.getVectorData(name);
        for (unsigned i = 0; i < v.length(); ++i)
            out.insert(out.end(), {v[i].x, v[i].y, v[i].z});
    }
    for (const char* name : {"opacityPP", "parentU", "parentV"}) {
        if (!fn.checkArrayExist(name, type))
            continue;
        const MDoubleArray d = fn.getDoubleData(name);
        for (unsigned i = 0; i < d.length(); ++i)
            out.push_back(d[i]);
    }
}

std::string text(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

using kxtest::occurrences;

class UnusableValues : public PluginSceneTest {
protected:
    // A FluidParticle putting a particle source's particles into a 10 x 10 x 10 fluid of 10 units.
    void fluidScene()
    {
        ok("createNode transform -n smoke");
        ok("createNode fluidShape -n smokeShape -p smoke");
        ok("setAttr smokeShape.resolutionW 10; setAttr smokeShape.resolutionH 10; setAttr smokeShape.resolutionD 10");
        ok("setAttr smokeShape.dimensionsW 10; setAttr smokeShape.dimensionsH 10; setAttr smokeShape.dimensionsD 10");
        ok("createNode FluidParticle -n fp");
        ok("createNode kxParticleSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("connectAttr time1.outTime fp.Time");
        ok("connectAttr -f fp.Time smokeShape.currentTime");
        ok("connectAttr smokeShape.message fp.FluidShape");
        ok("connectAttr src.output fp.ParticleData[0]");
    }
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxParticleSource"))
            r.registerNodeType("kxParticleSource", 0x7f0b03, &KxParticleSource::creator,
                               &KxParticleSource::initialize, MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        host().interp().addScriptPath(std::string(KX_SOURCE_DIR) + "/examples");
    }
    void TearDown() override
    {
        KxParticleSource::data = MObject();
        PluginSceneTest::TearDown();
    }

    // The slab scene with a DamageEmit emitting from the slab's faces into two particle shapes.
    void buildDamageEmitScene()
    {
        ok("source \"slab_scene.mel\"");
        ok("createNode DamageEmit -n damageEmit1");
        ok("connectAttr time1.outTime damageEmit1.currentTime");
        ok("connectAttr slab1.OutMesh damageEmit1.InMesh");
        ok("connectAttr slab1.BakeInfo damageEmit1.BakeInfo");
        ok("connectAttr slab1.OutTranslation damageEmit1.InTranslation");
        // Two particle shapes: the emitter reads inheritFactor for the one it serves, element by element.
        ok("particle -n damageDust");
        ok("connectDynamic -em damageEmit1 damageDust");
        ok("particle -n otherDust");
        ok("connectDynamic -em damageEmit1 otherDust");
        // Each particle shape hands the emitter its inheritFactor on the element it reads.
        ok("setAttr damageDustShape.inheritFactor 0.5");
        ok("setAttr otherDustShape.inheritFactor 0.25");
        ok("setAttr damageEmit1.DamageEmitFlag 1");
        ok("setAttr damageEmit1.CrackEmitRate 20");
        ok("setAttr damageEmit1.FrontEmitRate 1");
        ok("setAttr damageEmit1.speed 2");
        ok("setAttr damageEmit1.directionY 1");
        ok("setAttr damageEmit1.speedRandom 0.5");
        ok("setAttr damageEmit1.tangentSpeed 0.5");
        ok("setAttr damageEmit1.maxDistance 0.1");
    }

    // Runs the lines of an example up to (not including) the first line that starts with `stop`.
    void runExampleUpTo(const std::string& file, const std::string& stop)
    {
        std::ifstream in(std::string(KX_SOURCE_DIR) + "/examples/" + file);
        std::stringstream prefix;
        for (std::string line; std::getline(in, line) && line.rfind(stop, 0) != 0;)
            prefix << line << "\n";
        ok(prefix.str());
    }

    // Plays the frames from the animation start, as a user rewinding and playing does, and
    // gives each frame's outputs.
    std::vector<Numbers> play(int frames, const std::function<Numbers()>& outputs)
    {
        std::vector<Numbers> all;
        for (int f = 1; f <= frames; ++f) {
            ok("currentTime " + std::to_string(f));
            all.push_back(outputs());
        }
        return all;
    }

    // Sets each attribute of `node` in turn to NaN, +inf, -inf, +2^31 and -2^31 and plays the
    // frames, then sets it back. A refused value gives one message naming the node and the
    // attribute and the outputs of the value before it; no value leaves a number that is not
    // finite in any output.
    void sweepValues(const std::string& type, const std::string& node, const std::vector<Row>& rows, int frames,
                     const std::function<Numbers()>& outputs)
    {
        const std::vector<Numbers> before = play(frames, outputs);
        ASSERT_FALSE(before.back().empty()) << "the scene makes outputs to check";
        for (const Row& row : rows) {
            MPlug p = plug(node + "." + row.attribute);
            ASSERT_FALSE(p.isNull()) << row.attribute;
            double good = 0.0;
            p.getValue(good);
            for (double bad : {kNaN, kInf, -kInf, kTwo31, -kTwo31}) {
                SCOPED_TRACE(std::string(row.attribute) + " " + text(bad));
                const Fate fate = bad == kTwo31    ? row.plus2to31
                                  : bad == -kTwo31 ? row.minus2to31
                                  : bad == -kInf   ? row.minusInf
                                  : bad == kInf    ? row.plusInf
                                                   : Fate::Refused;
                p.setValue(bad);
                warnings.clear();
                const std::vector<Numbers> after = play(frames, outputs);
                const std::string said = warnings;

                for (const Numbers& f : after)
                    for (double x : f)
                        ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x;
                const std::string refused = type + " " + node + ": " + row.attribute + " " + text(bad) + " refused";
                const std::string held = type + " " + node + ": " + row.attribute + " " + text(bad) + " asks";
                EXPECT_EQ(occurrences(said, refused), fate == Fate::Refused ? 1u : 0u) << said;
                EXPECT_EQ(occurrences(said, held), fate == Fate::Held ? 1u : 0u) << said;
                if (fate == Fate::Refused) {
                    EXPECT_TRUE(after == before) << "the outputs of the last good value";
                }
                EXPECT_TRUE(errors.empty()) << errors;
                errors.clear();
                p.setValue(good);
            }
        }
        EXPECT_TRUE(play(frames, outputs) == before) << "the good values back give the outputs back";
    }
};

TEST_F(UnusableValues, Slab)
{
    ok("source \"slab_scene.mel\"");
    sweepValues("Slab", "slab1",
                {{"Thickness"}, {"NormalOffset"}, {"TexThickness"}, {"TexUOffset"}, {"TexVOffset"},
                 {"TexULength"}, {"TexVLength"}},
                3, [] {
                    Numbers n;
                    addMesh(n, value("slab1.OutMesh"));
                    return n;
                });
}

TEST_F(UnusableValues, Sweep)
{
    runExampleUpTo("sweep.mel", "playbackOptions");
    ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    // 2^31 cracks per unit of length asks for far more cracks than an edge takes.
    sweepValues("Sweep", "sweep1",
                {{"NormalOffset"}, {"CrackDepth"}, {"TexUOffset"}, {"TexVOffset"}, {"TexULength"}, {"TexVLength"},
                 {"CracksPerLength", Fate::Held, Fate::Taken}},
                3, [] {
                    Numbers n;
                    addMesh(n, value("sweep1.OutMesh"));
                    addCurve(n, value("sweep1.OutCurve"));
                    // The texture steps the node writes back into their plugs (the lengths drive).
                    for (const char* written : {"TexUStep", "TexVStep"})
                        n.push_back(plug(std::string("sweep1.") + written).asDouble());
                    return n;
                });
}

// The ends of a float's range are numbers a float attribute holds: taken as they are, unsaid.
TEST_F(UnusableValues, AFloatAtEitherEndIsTaken)
{
    ok("source \"slab_scene.mel\"");
    for (const char* end : {"-3.4028234663852886e38", "3.4028234663852886e38"}) {
        SCOPED_TRACE(end);
        ok(std::string("setAttr slab1.FractureThreshold ") + end);
        std::fflush(stdout);
        std::fflush(stderr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        play(2, [] {
            Numbers n;
            addMesh(n, value("slab1.OutMesh"));
            return n;
        });
        std::fflush(stdout);
        std::fflush(stderr);
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("FractureThreshold"), std::string::npos) << said;
        EXPECT_EQ(warnings.find("FractureThreshold"), std::string::npos) << warnings;
    }
}

// Texture values that are numbers but that a texture coordinate cannot hold once added to another,
// or once turned into a length along the path (of about 16 units in the sweep example).
TEST_F(UnusableValues, TextureValuesBeyondWhatACoordinateHolds)
{
    struct Case {
        const char* node;
        const char* set;
        const char* said; // up to the value
        const char* then; // after the value
    } cases[] = {
        {"sweep1", "setAttr sweep1.TexUOffset 3e38", "Sweep sweep1: TexUOffset ", " refused (outside"},
        {"slab1", "setAttr slab1.TexVLength -3e38", "Slab slab1: TexVLength ", " refused (outside"},
        // A step of 1e38 a unit makes a length of 1.6e39 over the path.
        {"sweep1", "setAttr sweep1.OvTexUStepFlag 1; setAttr sweep1.TexUStep 1e38", "Sweep sweep1: TexUStep ",
         " makes a TexULength beyond what a texture coordinate holds: it keeps TexULength as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ok("file -f -new");
        if (std::string(c.node) == "sweep1") {
            runExampleUpTo("sweep.mel", "playbackOptions");
            ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
        } else {
            ok("source \"slab_scene.mel\"");
        }
        ok(c.set);
        warnings.clear();
        for (int f = 1; f <= 2; ++f) {
            ok("currentTime " + std::to_string(f));
            MFloatArray u, v;
            MFnMesh(value(std::string(c.node) + ".OutMesh")).getUVs(u, v);
            ASSERT_GT(u.length(), 0u);
            for (unsigned i = 0; i < u.length(); ++i)
                ASSERT_TRUE(std::isfinite(u[i]) && std::isfinite(v[i])) << u[i] << " " << v[i];
        }
        const std::string said = warnings;
        const std::size_t at = said.find(c.said);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_NE(said.find(c.then, at), std::string::npos) << said;
        EXPECT_EQ(occurrences(said, c.said), 1u) << said;
        if (std::string(c.node) == "sweep1") {
            for (const char* written : {"TexUStep", "TexVStep", "TexULength", "TexVLength"})
                EXPECT_TRUE(std::isfinite(plug(std::string("sweep1.") + written).asDouble())) << written;
        }
    }
}

TEST_F(UnusableValues, DamageEmit)
{
    buildDamageEmitScene();
    sweepValues("DamageEmit", "damageEmit1",
                {{"speed"}, {"directionX"}, {"directionY"}, {"directionZ"}, {"normalSpeed"}, {"tangentSpeed"},
                 {"speedRandom"}, {"minDistance"}, {"maxDistance"}, {"SmoothAngle"},
                 // A playback start or stretch far beyond counting frames shows the nearest frame.
                 {"TimeStretch", Fate::Taken, Fate::Taken, Fate::Taken, Fate::Taken},
                 {"PlayBackStart", Fate::Taken, Fate::Taken, Fate::Taken, Fate::Taken}},
                3, [] {
                    Numbers n;
                    addParticles(n, value("damageEmit1.output[0]"));
                    addParticles(n, value("damageEmit1.output[1]"));
                    return n;
                });
}

// DebrisEmit emitting from the pieces of a played-back recording into two particle shapes: the
// README's set-up, its frames recorded into a scratch file.
TEST_F(UnusableValues, DebrisEmitInPlayback)
{
    for (const char* line : kxtest::kReadmeSlabSetUp)
        ok(line);
    ok("setAttr Explosive1.Start 1; setAttr Explosive1.Magnitude 20; setAttr Explosive1.Velocity 40");
    ok("setAttr plate_slab1.Tensile 0.01");
    const std::string folder = testing::TempDir();
    const std::string name = "unusable_values_" + std::to_string(getpid());
    ok("setAttr -type \"string\" plate_quarbData1.FilePath \"" + folder + "\"");
    ok("setAttr -type \"string\" plate_quarbData1.FileName \"" + name + "\"");
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{folder + "/" + name + ".qrb"};
    ok("quarbhook -bake plate 1");
    play(4, [] { return Numbers(); });
    ok("quarbhook -bake plate 2");
    const std::string emitter = ok("string $e[] = `ls -type DebrisEmit`; $e[0]");
    ok("particle -n dust");
    ok("connectDynamic -em " + emitter + " dust");
    ok("particle -n otherDust");
    ok("connectDynamic -em " + emitter + " otherDust");
    ok("setAttr dustShape.inheritFactor 0.5; setAttr otherDustShape.inheritFactor 1");
    ok("setAttr " + emitter + ".DebrisEmitFlag 1");
    ok("setAttr " + emitter + ".DebrisEmitRate 20");
    ok("setAttr " + emitter + ".SmoothEdgeFlag 1");
    // The first playback opens the file after the start frame: play once before the values.
    play(4, [] { return Numbers(); });
    sweepValues("DebrisEmit", emitter,
                // The rate and the angle have a hard minimum of 0.
                {{"DebrisEmitRate", Fate::Held, Fate::Taken, Fate::Taken}, {"DynamicDecayRate"},
                 {"DynamicDecayRandom"}, {"StaticDecayRate"}, {"StaticDecayRandom"},
                 {"TimeStretch", Fate::Taken, Fate::Taken, Fate::Taken, Fate::Taken},
                 {"SmoothAngle", Fate::Taken, Fate::Taken, Fate::Taken}},
                4, [emitter] {
                    Numbers n;
                    addParticles(n, value(emitter + ".output[0]"));
                    addParticles(n, value(emitter + ".output[1]"));
                    addMesh(n, value(emitter + ".OutMesh[0]"));
                    return n;
                });
}

// An emitter serving two particle shapes reads inheritFactor element by element: a value the
// second cannot use is refused for that element alone, named with its index and said once, and
// each output keeps what it had.
TEST_F(UnusableValues, AnEmitterRefusesTheInheritFactorOfOneOutput)
{
    buildDamageEmitScene();
    const auto outputs = [](unsigned element) {
        return [element] {
            Numbers n;
            addParticles(n, value("damageEmit1.output[" + std::to_string(element) + "]"));
            return n;
        };
    };
    const std::vector<Numbers> first = play(3, outputs(0)), second = play(3, outputs(1));
    ASSERT_FALSE(first.back().empty());
    for (double bad : {kNaN, kInf}) {
        SCOPED_TRACE(text(bad));
        plug("otherDustShape.inheritFactor").setValue(bad);
        warnings.clear();
        std::vector<Numbers> firstAfter, secondAfter;
        for (int f = 1; f <= 3; ++f) {
            ok("currentTime " + std::to_string(f));
            firstAfter.push_back(outputs(0)());
            secondAfter.push_back(outputs(1)());
        }
        for (const std::vector<Numbers>* frames : {&firstAfter, &secondAfter})
            for (const Numbers& f : *frames)
                for (double x : f)
                    ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x;
        EXPECT_EQ(occurrences(warnings, "DamageEmit damageEmit1: inheritFactor[1] " + text(bad) +
                                            " refused (not a finite number); using 0.25"),
                  1u)
            << warnings;
        EXPECT_EQ(occurrences(warnings, "inheritFactor[0]"), 0u) << warnings;
        EXPECT_TRUE(firstAfter == first);
        EXPECT_TRUE(secondAfter == second);
        plug("otherDustShape.inheritFactor").setValue(0.25);
    }
}

TEST_F(UnusableValues, DamageObject)
{
    ok("source \"slab_scene.mel\"");
    sweepValues("DamageObject", "damageObject1",
                {{"SmoothAngle", Fate::Taken, Fate::Taken, Fate::Taken},
                 {"TimeStretch", Fate::Taken, Fate::Taken, Fate::Taken, Fate::Taken},
                 {"PlayBackStart", Fate::Taken, Fate::Taken, Fate::Taken, Fate::Taken}},
                3, [] {
        Numbers n;
        addMesh(n, value("damageObject1.OutMesh"));
        return n;
    });
}

// The start time reaches the particles' start frame through QuarbStartFrame.
TEST_F(UnusableValues, MasterControl)
{
    ok("createNode MasterControl -n master");
    ok("connectAttr time1.outTime master.Time");
    sweepValues("MasterControl", "master", {{"QuarbStartTime"}}, 2,
                [] { return Numbers{plug("master.QuarbStartFrame").asDouble()}; });
}

// A placement matrix with an entry that is not a number is refused whole, once, naming the entry;
// the node goes on with the last good matrix.
TEST_F(UnusableValues, PlacementMatricesThatAreNotFinite)
{
    struct Case {
        const char* type;
        const char* node;
        std::function<void()> scene;
        std::function<Numbers()> outputs;
    } cases[] = {
        {"Slab", "slab1", [this] { ok("source \"slab_scene.mel\""); },
         [] {
             Numbers n;
             addMesh(n, value("slab1.OutMesh"));
             return n;
         }},
        {"DamageEmit", "damageEmit1", [this] { buildDamageEmitScene(); },
         [] {
             Numbers n;
             addParticles(n, value("damageEmit1.output[0]"));
             return n;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ok("file -f -new");
        c.scene();
        const std::vector<Numbers> before = play(3, c.outputs);
        ASSERT_FALSE(before.back().empty());
        for (double bad : {kNaN, kInf}) {
            MMatrix m;
            m[3][0] = bad;
            MFnMatrixData data;
            MObject matrix = data.create(m);
            plug(std::string(c.node) + ".DamageMatrix").setValue(matrix);
            warnings.clear();
            const std::vector<Numbers> after = play(3, c.outputs);
            const std::string said = warnings;
            for (const Numbers& f : after)
                for (double x : f)
                    ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x;
            EXPECT_TRUE(after == before) << "the outputs of the last good matrix";
            EXPECT_EQ(occurrences(said, std::string(c.type) + " " + c.node + ": DamageMatrix[3][0] " + text(bad) +
                                            " refused"),
                      1u)
                << said;
        }
        MFnMatrixData identity;
        MObject matrix = identity.create(MMatrix());
        plug(std::string(c.node) + ".DamageMatrix").setValue(matrix);
    }
}

// The keys of a ramp are elements of an array: a key's position or value the node cannot use is
// refused for that key, named with its index, once.
TEST_F(UnusableValues, RampKeys)
{
    struct Case {
        const char* scene; // "slab" or "sweep"
        const char* type;
        const char* node;
        const char* plug;  // the key's child, under the node
        const char* named; // as the message names it
        const char* output;
    } cases[] = {
        {"slab", "Slab", "slab1", "TopoInnerRamp[0].TopoInnerRamp_FloatValue", "TopoInnerRamp_FloatValue[0]",
         "slab1.OutMesh"},
        {"slab", "Slab", "slab1", "TopoOuterRamp[1].TopoOuterRamp_Position", "TopoOuterRamp_Position[1]",
         "slab1.OutMesh"},
        {"slab", "Explosive", "Explosive1", "QuarbWave[0].QuarbWave_FloatValue", "QuarbWave_FloatValue[0]",
         "slab1.OutMesh"},
        {"slab", "Explosive", "Explosive1", "NoiseFader[0].NoiseFader_Position", "NoiseFader_Position[0]",
         "slab1.OutMesh"},
        {"sweep", "Sweep", "sweep1", "RecoilFader[0].RecoilFader_FloatValue", "RecoilFader_FloatValue[0]",
         "sweep1.OutMesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + "." + c.plug);
        ok("file -f -new");
        if (std::string(c.scene) == "slab") {
            ok("source \"slab_scene.mel\"");
        } else {
            runExampleUpTo("sweep.mel", "playbackOptions");
            ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
        }
        const auto outputs = [&c] {
            Numbers n;
            addMesh(n, value(c.output));
            return n;
        };
        const std::vector<Numbers> before = play(3, outputs);
        MPlug key = plug(std::string(c.node) + "." + c.plug);
        ASSERT_FALSE(key.isNull());
        double good = 0.0;
        key.getValue(good);
        for (double bad : {kNaN, -kInf}) {
            key.setValue(bad);
            warnings.clear();
            const std::vector<Numbers> after = play(3, outputs);
            for (const Numbers& f : after)
                for (double x : f)
                    ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x;
            EXPECT_EQ(occurrences(warnings, std::string(c.type) + " " + c.node + ": " + c.named + " " + text(bad) +
                                                " refused"),
                      1u)
                << warnings;
            EXPECT_TRUE(after == before) << "the outputs of the last good key";
        }
        key.setValue(good);
    }
}

// A fluid made smaller while the frames play (it is looked up again only at the first frame): the
// particles whose voxel lies outside the grid it has now are skipped, said once, and no voxel
// index outside it reaches setFluidAttr. Each axis is made smaller on its own: the particle at
// (2, -3, 4) of the 10-unit box lies in voxel (7, 2, 9), past a count of 2 along every axis.
TEST_F(UnusableValues, AFluidResizedWhileFramesPlay)
{
    const struct {
        const char* attribute;
        int count;
        const char* now;
    } rows[] = {{"resolutionW", 4, "4 x 10 x 10"}, {"resolutionH", 2, "10 x 2 x 10"}, {"resolutionD", 2, "10 x 10 x 2"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attribute);
        ok("file -f -new");
        MFnArrayAttrsData particles;
        KxParticleSource::data = particles.create();
        particles.vectorArray("position").append(MVector(2, -3, 4));
        fluidScene();
        ok("currentTime 1");
        ok("currentTime 2");
        ok("setAttr smokeShape." + std::string(row.attribute) + " " + std::to_string(row.count));
        warnings.clear();
        for (int f = 3; f <= 5; ++f)
            ok("currentTime " + std::to_string(f));
        EXPECT_TRUE(errors.empty()) << errors;
        EXPECT_EQ(occurrences(warnings, "FluidParticle fp: smokeShape is now " + std::string(row.now) + " voxels"), 1u)
            << warnings;
    }
}

TEST_F(UnusableValues, FluidParticle)
{
    MFnArrayAttrsData particles;
    KxParticleSource::data = particles.create();
    particles.vectorArray("position").append(MVector(0, 0, 0));
    particles.vectorArray("position").append(MVector(2, -3, 4));
    fluidScene();
    ok("setAttr fp.FluidColorFlag 1; setAttr fp.FluidColor 0.1 0.2 0.3");
    // Every voxel of every grid, after the frame's particles went in through setFluidAttr; the
    // grids are emptied after each frame, so that each frame shows what it put in.
    sweepValues("FluidParticle", "fp",
                {{"Density"}, {"Heat"}, {"Fuel"}, {"FluidColor0"}, {"FluidColor1"}, {"FluidColor2"}}, 2, [] {
                    Numbers n;
                    MFnFluid fn(kx::dg::Graph::instance().findNode("smokeShape"));
                    const unsigned size = fn.gridSize();
                    float *r, *g, *b;
                    fn.getColors(r, g, b);
                    for (float* grid : {fn.density(), fn.temperature(), fn.fuel(), r, g, b})
                        for (unsigned i = 0; grid && i < size; ++i) {
                            n.push_back(grid[i]);
                            grid[i] = 0.0f;
                        }
                    return n;
                });
}

} // namespace
