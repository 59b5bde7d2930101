// A played record file whose block a node cannot read: each of the four recording nodes that
// read a block says why, naming itself, on standard output with the record file's other
// messages; once for the file, however many times the frames are played and pulled, and again
// when the handler opens another file (or the same one again).
#include "damage/DamageScene.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

class RecordBlockMessages : public DamageScene {
protected:
    // The header slot field of RecordIndex[i] holds the offset of that node's block.
    static constexpr const char* kNodes[4] = {"debrisEmit", "glueObject", "damageObject", "damageEmit"};

    // A DebrisEmit, a GlueObject, a DamageObject and a DamageEmit on one handler, at
    // RecordIndex[0] to [3], recorded at times 1 to 4, then the file opened for playback.
    void recordAll(const std::string& file)
    {
        ok("playbackOptions -ast 1 -min 1 -by 1");
        handler("qdh", file);
        ok("createNode kxDebrisSource -n debrisSrc");
        ok("connectAttr time1.outTime debrisSrc.time");
        ok("createNode DebrisEmit -n debrisEmit");
        ok("connectAttr time1.outTime debrisEmit.currentTime");
        ok("connectAttr debrisSrc.bake debrisEmit.BakeInfo");
        ok("createNode mesh -n layer0Shape");
        ok("connectAttr debrisEmit.OutMesh[0] layer0Shape.inMesh");
        if (bake().pieceCount == 0)
            appendCube(bake(), 0, 0, MFloatVector());

        ok("createNode GlueObject -n glueObject");
        ok("createNode transform -n gin");
        ok("createNode transform -n gout");
        ok("connectAttr time1.outTime glueObject.Time");
        ok("connectAttr gin.translate glueObject.InTranslate");
        ok("connectAttr gin.rotate glueObject.InRotate");
        ok("connectAttr glueObject.OutTranslate gout.translate");
        ok("connectAttr glueObject.OutRotate gout.rotate");

        ok("createNode kxDamageSource -n damageSrc");
        ok("connectAttr time1.outTime damageSrc.time");
        for (const char* type : {"DamageObject", "DamageEmit"}) {
            const std::string name = std::string(type) == "DamageObject" ? "damageObject" : "damageEmit";
            ok("createNode " + std::string(type) + " -n " + name);
            ok("connectAttr time1.outTime " + name + ".currentTime");
            ok("connectAttr damageSrc.mesh " + name + ".InMesh");
            ok("connectAttr damageSrc.bake " + name + ".BakeInfo");
            ok("connectAttr damageSrc.translation " + name + ".InTranslation");
            ok("createNode mesh -n " + name + "Shape");
            ok("connectAttr " + name + ".OutMesh " + name + "Shape.inMesh");
        }
        for (int i = 0; i < 4; ++i) {
            const std::string node = kNodes[i];
            ok("connectAttr qdh.RecordInfo " + node + ".RecordInfo");
            ok("connectAttr qdh.RecordIndex[" + std::to_string(i) + "] " + node + ".RecordIndex");
        }
        ok("setAttr qdh.RecordFlag 1");
        for (int t = 1; t <= 4; ++t) {
            ok("setAttr gin.translateX " + std::to_string(t));
            ok("currentTime " + std::to_string(t));
            pullAll();
        }
        ok("setAttr qdh.RecordFlag 2");
        ok("currentTime 5");
        pullAll();
    }
    // Every node's outputs, twice, as a viewport and an attribute editor would.
    void pullAll()
    {
        for (int twice = 0; twice < 2; ++twice)
            ok("dgeval debrisEmit.OutMesh[0] gout.translate damageObject.OutMesh damageEmit.OutMesh");
    }
    // Plays times 1 to 4, each pulled twice.
    void play()
    {
        for (int t = 1; t <= 4; ++t) {
            ok("currentTime " + std::to_string(t));
            pullAll();
        }
    }
    // What `run` prints on standard output.
    template <typename Run> static std::string printedBy(Run run)
    {
        ::testing::internal::CaptureStdout();
        run();
        return ::testing::internal::GetCapturedStdout();
    }
    static int count(const std::string& text, const std::string& line)
    {
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }
    std::int64_t blockOf(const std::string& file, int i)
    {
        return at<std::int64_t>(bytes(scratch / (file + ".qrb")), 528 + 12 * static_cast<std::size_t>(i));
    }
    void patch(const std::string& file, std::int64_t where, std::int32_t value)
    {
        std::fstream f(scratch / (file + ".qrb"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(where);
        f.write(reinterpret_cast<const char*>(&value), 4);
    }
};

TEST_F(RecordBlockMessages, AreSaidOncePerFileNamingTheNode)
{
    struct Case {
        const char* name;
        // Spoils the recorded file so that every node's block is refused.
        std::function<void(const std::string&)> spoil;
        const char* said[4]; // per node, in kNodes' order
    };
    const Case cases[] = {
        {"another file id",
         [this](const std::string& f) {
             for (int i = 0; i < 4; ++i)
                 patch(f, blockOf(f, i), 12345);
         },
         {"debrisEmit - Bad File ID", "glueObject - Bad File ID", "damageObject - Bad File ID",
          "damageEmit - Bad File ID"}},
        {"another node type",
         [this](const std::string& f) {
             for (int i = 0; i < 4; ++i)
                 patch(f, blockOf(f, i) + 4, i == 1 ? 0x1073B0 : 0x1073AC);
         },
         {"debrisEmit - Bad Node Type 1078192 --- File: 1078188",
          "glueObject - Bad Node Type 1078188 --- File: 1078192",
          "damageObject - Bad Node Type 1078211 --- File: 1078188",
          "damageEmit - Bad Node Type 1078211 --- File: 1078188"}},
        {"a frame count past the file's end",
         [this](const std::string& f) {
             for (int i = 0; i < 4; ++i)
                 patch(f, blockOf(f, i) + 8, 0x7fffffff);
         },
         {"debrisEmit - Bad DebrisEmit block: ", "glueObject - Bad GlueObject block: its frames do not fit",
          "damageObject - Damaged record file: the damage block is cut short",
          "damageEmit - Damaged record file: the damage block is cut short"}},
        {"a block in the file's last four bytes",
         [this](const std::string& f) {
             const std::int64_t last = static_cast<std::int64_t>(bytes(scratch / (f + ".qrb")).size()) - 4;
             for (int i = 0; i < 4; ++i) {
                 patch(f, 528 + 12 * i, static_cast<std::int32_t>(last));
                 patch(f, 532 + 12 * i, 0);
             }
         },
         {"debrisEmit - Bad DebrisEmit block: it lies outside the record file",
          "glueObject - Bad GlueObject block: it lies outside the record file", "damageObject - Bad File ID",
          "damageEmit - Bad File ID"}},
    };
    for (const Case& c : cases) {
        ok("file -f -new");
        recordAll("bad");
        ok("setAttr qdh.RecordFlag 0");
        ok("currentTime 6"); // closes the file
        c.spoil("bad");
        std::filesystem::copy_file(scratch / "bad.qrb", scratch / "bad2.qrb",
                                   std::filesystem::copy_options::overwrite_existing);
        errors.clear();
        warnings.clear();
        const std::string first = printedBy([&] {
            ok("setAttr qdh.RecordFlag 2");
            play();
        });
        // Another file, then the first again: each is another file for the nodes.
        const std::string second = first + printedBy([&] {
            ok("setAttr -type \"string\" qdh.FileName \"bad2\"");
            play();
        });
        const std::string all = second + printedBy([&] {
            ok("setAttr -type \"string\" qdh.FileName \"bad\"");
            play();
        });
        for (int i = 0; i < 4; ++i) {
            const std::string node = kNodes[i];
            EXPECT_EQ(count(first, c.said[i]), 1) << c.name << ": " << node << "\n" << first << warnings;
            EXPECT_EQ(count(first, node + " - "), 1) << c.name << ": " << node << " says one thing\n" << first;
            EXPECT_EQ(count(second, c.said[i]), 2) << c.name << ": " << node << " after another file\n" << second;
            EXPECT_EQ(count(all, c.said[i]), 3) << c.name << ": " << node << " back at the first file\n" << all;
        }
        EXPECT_TRUE(errors.empty()) << c.name << ": a console line, not an error\n" << errors;
    }
}

// A damage frame of the played file that cannot be read (its header's position points at the
// file's own header) is said naming the node, once however often it is played, and again once
// the handler opens another file.
TEST_F(RecordBlockMessages, ADamageFrameThatCannotBeReadIsSaidOncePerFile)
{
    recordAll("frames");
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 6");
    for (int i : {2, 3}) {
        const std::int64_t entry = blockOf("frames", i) + 22 + 8; // frame 1's header position
        patch("frames", entry, 0);
        patch("frames", entry + 4, 0);
    }
    std::filesystem::copy_file(scratch / "frames.qrb", scratch / "frames2.qrb");
    errors.clear();
    const std::string first = printedBy([&] {
        ok("setAttr qdh.RecordFlag 2");
        play();
        play();
    });
    const std::string all = first + printedBy([&] {
        ok("setAttr -type \"string\" qdh.FileName \"frames2\"");
        play();
    });
    for (const char* node : {"damageObject", "damageEmit"}) {
        const std::string said = std::string(node) + " - Damaged record file: ";
        EXPECT_EQ(count(first, said), 1) << node << "\n" << first;
        EXPECT_NE(first.find("of damage frame 1 cannot be read"), std::string::npos) << first;
        EXPECT_EQ(count(all, said), 2) << node << " after another file\n" << all;
    }
    EXPECT_TRUE(errors.empty()) << "a console line, not an error\n" << errors;
}

// Debris frames of the played file that cannot be read (their entry counts spoilt after the block
// was written, so the block itself reads well): the DebrisEmit says so naming itself, once for
// the file whatever frame it is and however often the frames are played, with and without
// motion blur, and again once the handler opens another file.
TEST_F(RecordBlockMessages, DebrisFramesThatCannotBeReadAreSaidOncePerFile)
{
    recordAll("frames");
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 6");
    // The block's frame table follows its 44-byte head; frames 1 and 2 get a negative count.
    const std::int64_t table = blockOf("frames", 0) + 44;
    for (int frame : {1, 2})
        patch("frames", at<std::int64_t>(bytes(scratch / "frames.qrb"), static_cast<std::size_t>(table + 8 * frame)),
              -1);
    std::filesystem::copy_file(scratch / "frames.qrb", scratch / "frames2.qrb");
    errors.clear();
    const std::string first = printedBy([&] {
        ok("setAttr qdh.RecordFlag 2");
        play();
        play();
        ok("setAttr debrisEmit.MotionBlurFlag 1");
        for (const char* t : {"1.5", "2.5", "3.5", "2.25"})
            ok(std::string("currentTime ") + t + "; dgeval debrisEmit.OutMesh[0]");
    });
    const std::string all = first + printedBy([&] {
        ok("setAttr -type \"string\" qdh.FileName \"frames2\"");
        play();
    });
    const std::string said = "debrisEmit - debris frame ";
    EXPECT_EQ(count(first, said), 1) << first;
    EXPECT_EQ(count(first, " of the record file is damaged"), 1) << first;
    EXPECT_EQ(count(all, said), 2) << "after another file\n" << all;
    EXPECT_TRUE(errors.empty()) << "a console line, not an error\n" << errors;
}

} // namespace
