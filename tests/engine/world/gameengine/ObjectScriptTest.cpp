// Object scripts: keywords, flags, variables and the objects they make.
#include "engine/core/QVEngine.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/LogLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane;

// Parse() writes the text to a.vd, runs it under the package name "objects.vdl" and looks up the
// object called `name`. The tests share the global engine, so TearDown frees the level to keep one
// test's "Flag" out of the next.
class ObjectScriptTest : public ::testing::Test {
protected:
    void SetUp() override { QV.log.Clear(); }
    void TearDown() override { QV.gameEngine.FreeLevel(); }
    QVGameObject* Parse(const std::string& text) {
        folder.Write("a.vd", text);
        QV.gameEngine.ParseScriptFile(folder.path() + "/a.vd", "objects.vdl");
        return FindGameObject(name);
    }
    TempDir folder;
    std::string name = "Flag";
    FatalErrors fatal;
};

TEST_F(ObjectScriptTest, LowerCaseKeywordsAndValuesAndFlagWords) {
    const QVGameObject* o =
        Parse("[DESCRIPTION]\nname: Flag\nlodmode: lod_fixed\n"
              "physics: physics_match_slope\nflags: shadow_static no_collision\n"
              "hoverheight: 2.5\nscale: 1 2 3\ncollision: Other.oct\n[END]\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->lodMode, 4);
    EXPECT_EQ(o->physicsMode, 2);
    // One bit for each of the two flag words: 0x2000 + 0x80.
    EXPECT_EQ(o->flags, 0x2080);
    EXPECT_EQ(o->visibility, 3);
    EXPECT_FLOAT_EQ(o->hoverHeight, 2.5f);
    EXPECT_EQ(o->scale, D3DXVECTOR3(1, 2, 3));
    EXPECT_STREQ(o->collisionFile, "Other.oct");
    EXPECT_EQ(o->packageName, "objects.vdl");
    EXPECT_EQ(o->loaded, 1);
}

TEST_F(ObjectScriptTest, VariablesTakeTheirSizesInOrderAndTheLastLineWithoutEndIsRead) {
    const QVGameObject* o =
        Parse("NAME: Flag\nINTEGER: a\nSTRING: b\nFLAGS: VISIBLE_INDOORS\nINTEGER: c");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->variableCount, 3);
    EXPECT_EQ(o->variables[0].offset, 0);
    EXPECT_EQ(o->variables[1].offset, 4);
    // An integer takes 4 bytes and a string 128, so c starts at 4 + 128 = 132 and the block ends
    // at 136.
    EXPECT_EQ(o->variables[2].offset, 132);
    EXPECT_EQ(o->variableSize, 136);
    EXPECT_EQ(o->visibility, 2);
    EXPECT_EQ(o->FindToken("c"), 2);
    // Tokens are matched with their case, unlike the script's keywords; -1 means no match.
    EXPECT_EQ(o->FindToken("C"), -1);
}

TEST_F(ObjectScriptTest, ACharacterMeshMarksTheObjectAndLoadsNoModel) {
    const QVGameObject* o = Parse("NAME: Flag\nLODMESH1: soldier.chr\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->flags & 0x200, 0x200);
    EXPECT_EQ(o->lodObjects[0], nullptr);
    EXPECT_STREQ(o->lodMeshFiles[0], "soldier.chr");
}

TEST_F(ObjectScriptTest, KeywordsBeforeTheFirstNameAndARepeatedNameChangeNothing) {
    // The hover height comes before there is an object to take it, so Flag must keep 0.
    Parse("HOVERHEIGHT: 9\nNAME: Flag\nANIMATESPEED: 3\n");
    // The second Flag must not reach the first one's speed of 3. Its NAME line also closes Tree,
    // which has no [END] yet must count as loaded.
    folder.Write("b.vd", "NAME: Tree\nNAME: Flag\nANIMATESPEED: 7\n");
    QV.gameEngine.ParseScriptFile(folder.path() + "/b.vd", "p");
    const QVGameObject* flag = FindGameObject("Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->hoverHeight, 0.0f);
    EXPECT_EQ(flag->animationSpeed, 3.0f);
    const QVGameObject* tree = FindGameObject("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->loaded, 1);
    EXPECT_EQ(QV.gameObjects.GetNumResources(), 2);
}

TEST_F(ObjectScriptTest, LongNamesAreFatalAndThe513thVariableIsRefused) {
    // Sixteen letters, one over the limit.
    Parse("NAME: ABCDEFGHIJKLMNOP\n");
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0], "Object Name is too long! (15 chars max)|ABCDEFGHIJKLMNOP");
    std::string script = "NAME: Flag\n";
    for (int i = 0; i < 513; ++i) {
        script += "INTEGER: v" + std::to_string(i) + "\n";
    }
    const QVGameObject* o = Parse(script);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->variableCount, 512);
    // 512 integers of 4 bytes; the refused one adds nothing to the size.
    EXPECT_EQ(o->variableSize, 2048);
    // Names count from v0, so v512 is the 513th.
    EXPECT_EQ(LogLines("v512 ignored").size(), 1u);
}

} // namespace
