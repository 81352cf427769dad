// The built-in game functions on instances made at run time.
#include "engine/core/QVEngine.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Quorvane;

// Counts the triggers that reach a listener; SetUp zeroes it for each test.
int heard = 0;
void Hear(QVGameEntity*, QVGameEntity*, const std::string&) {
    ++heard;
}

class GameFunctionTest : public ::testing::Test {
protected:
    // The init functions are emptied and the engine package registered again, so that
    // InitializeGameFunctions finds the built-in functions by object name, whatever an earlier
    // test left in the global engine.
    void SetUp() override {
        QV.gameEngine.ResetObjectInitFunctions();
        QV.gameEngine.RegisterEnginePackage();
        heard = 0;
    }
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        QV.gameEngine.ResetObjectInitFunctions();
    }
    // The size is the number of bytes in the variable block that each instance gets. No variables
    // are declared here, so the tests write the block by byte offset.
    static QVGameObject* Object(const std::string& name, int32_t variableSize) {
        QVGameObject* o = QV.gameEngine.AddObject();
        o->name = name;
        o->variableSize = variableSize;
        return o;
    }
    static QVGameEntity* Place(QVGameObject* o) {
        D3DXVECTOR3 at(0, 0, 0);
        return QV.gameEngine.AddInstance(o, &at);
    }
    // Copies four bytes without checking, so the offset plus 4 must not pass the end of the block.
    static void Put(QVGameEntity* e, size_t offset, const void* value) {
        std::memcpy(e->variableStorage.data() + offset, value, 4);
    }
    static void PutInt(QVGameEntity* e, size_t offset, int32_t value) { Put(e, offset, &value); }
};

TEST_F(GameFunctionTest, ACounterOnceFiresOnTheThirdTriggerOnlyAndAShortOneNever) {
    QVGameObject* counter = Object("Counter", 144);
    QVGameObject* listener = Object("Listener", 0);
    // Runs once the objects exist, since it gives them their handlers: the Counter gets its
    // trigger handler here, while the listener has no built-in one and is given Hear by hand.
    QV.gameEngine.InitializeGameFunctions();
    listener->triggerHandler = Hear;
    listener->handlerFlags = QV_HANDLER_TRIGGER;
    EXPECT_EQ(counter->handlerFlags, QV_HANDLER_TRIGGER);
    QVGameEntity* c = Place(counter);
    QVGameEntity* l = Place(listener);
    std::strcpy(c->eventName, "hit");
    std::strcpy(c->targetName, "boom");
    std::strcpy(l->eventName, "boom");
    // The integer at offset 4 is the number of triggers needed, and the one at offset 136 makes
    // the counter fire once only. The counter listens for "hit" and sends "boom", which the
    // listener hears.
    PutInt(c, 4, 3);
    PutInt(c, 136, 1);
    QV.gameEngine.TriggerEvent(nullptr, "hit");
    QV.gameEngine.TriggerEvent(nullptr, "hit");
    EXPECT_EQ(heard, 0);
    QV.gameEngine.TriggerEvent(nullptr, "hit");
    EXPECT_EQ(heard, 1);
    // Six more triggers would complete two more rounds of three; the count staying at 1 shows that
    // the counter is spent.
    for (int i = 0; i < 6; ++i) {
        QV.gameEngine.TriggerEvent(nullptr, "hit");
    }
    EXPECT_EQ(heard, 1);
    // The block is now four bytes short of the Counter's 144, yet the write at 136 still fits,
    // ending exactly at 140.
    c->variableStorage.resize(140);
    PutInt(c, 136, 0);
    QV.gameEngine.TriggerEvent(nullptr, "hit");
    EXPECT_EQ(c->GetIntVariable("count"), 0);
}

TEST_F(GameFunctionTest, JumpPadAmmoAndArmorActOnAPlayerAndIgnoreShortBlocks) {
    QVGameObject* pad = Object("JumpPad", 12);
    QVGameObject* ammo = Object("Ammo", 8);
    QVGameObject* armor = Object("Armor", 8);
    QVGameObject* hero = Object("Hero", 0);
    QV.gameEngine.InitializeGameFunctions();
    QVGameEntity* player = QV.gameEngine.CreateGamePlayer("Hero", D3DXVECTOR3(1, 2, 3));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->flags & 0x1800, 0x1800);
    EXPECT_EQ(player->cylinder.radius, 64.0f);
    EXPECT_EQ(QV.gameEngine.CreateGamePlayer("Nobody", D3DXVECTOR3()), nullptr);
    QVGameEntity* p = Place(pad);
    // The pad's 12 bytes are three floats, the velocity that the player takes on when it touches
    // the pad.
    const float up[3] = {0.0f, 50.0f, 1.0f};
    std::memcpy(p->variableStorage.data(), up, 12);
    pad->Collide(p, player, nullptr);
    EXPECT_EQ(player->velocity, D3DXVECTOR3(0, 50, 1));
    QVGameEntity* a = Place(ammo);
    // Offset 0 picks the ammunition slot and offset 4 holds the amount, so slot 2 gains 5.
    PutInt(a, 0, 2);
    PutInt(a, 4, 5);
    ammo->Collide(a, player, nullptr);
    // With slot 40 the second pick-up must leave slot 2 at 5 and not raise it to 10.
    PutInt(a, 0, 40);
    ammo->Collide(a, player, nullptr);
    EXPECT_EQ(player->player->ammunition[2], 5);
    QVGameEntity* b = Place(armor);
    PutInt(b, 4, 7);
    armor->Collide(b, player, nullptr);
    EXPECT_EQ(player->player->values[2], 7);
    // Four bytes no longer reach the amount at offset 4, so this touch adds nothing: the value
    // stays 7 and does not become 14.
    b->variableStorage.resize(4);
    armor->Collide(b, player, nullptr);
    EXPECT_EQ(player->player->values[2], 7);
    (void)hero;
}

TEST_F(GameFunctionTest, InstancesAreNumberedFromTheObjectsNextFreeNumber) {
    QVGameObject* a = Object("A", 0);
    QVGameEntity* first = Place(a);
    QVGameEntity* second = Place(a);
    EXPECT_EQ(first->name, "A1");
    EXPECT_EQ(second->name, "A2");
    first->Destroy();
    // An update with no time passing takes the destroyed entity out of the list, so the count is
    // read after it. The next instance is still A3: numbers are not used again, though only one
    // instance is left.
    QV.gameEngine.UpdateEntities(0.0f);
    EXPECT_EQ(QV.gameEntities.GetNumResources(), 1);
    EXPECT_EQ(Place(a)->name, "A3");
    EXPECT_EQ(QV.gameEngine.AddInstanceByName("B", nullptr), nullptr);
}

TEST_F(GameFunctionTest, VariableAccessorsActOnlyOnTheirOwnKind) {
    QVGameObject* o = Object("V", 0);
    QV.gameEngine.tokenCount = 0;
    // Each token gives kind, byte offset and name. The integer takes bytes 0 to 3, the string 128
    // bytes from 4 to 131 and the float 132 to 135, which adds up to the size of 136 set below.
    o->variables = {ScriptToken{QV_TOKEN_INTEGER, 0, "n"}, ScriptToken{QV_TOKEN_STRING, 4, "s"},
                    ScriptToken{QV_TOKEN_FLOAT, 132, "f"}};
    o->variableCount = 3;
    o->variableSize = 136;
    QVGameEntity* e = Place(o);
    e->SetIntVariable("n", 42);
    // A setter of the wrong kind is ignored, so "n" keeps 42, and a getter of the wrong kind gives
    // 0.
    e->SetFloatVariable("n", 9.0f);
    // Cut to 127 characters and a closing zero, 128 bytes in all, so the text does not run into
    // "f" at 132.
    e->SetStringVariable("s", std::string(200, 'x'));
    e->SetIntVariable("f", 5);
    e->SetFloatVariable("f", 1.5f);
    EXPECT_EQ(e->GetIntVariable("n"), 42);
    EXPECT_EQ(e->GetFloatVariable("n"), 0.0f);
    EXPECT_EQ(e->GetStringVariable("s"), std::string(127, 'x'));
    EXPECT_EQ(e->GetFloatVariable("f"), 1.5f);
    EXPECT_EQ(e->GetIntVariable("f"), 0);
    // The string's bytes reach 131, past a block of 100, so the getter gives an empty string and
    // does not read beyond the end.
    e->variableStorage.resize(100);
    EXPECT_EQ(e->GetStringVariable("s"), "");
    EXPECT_EQ(e->GetIntVariable("missing"), 0);
}

} // namespace
