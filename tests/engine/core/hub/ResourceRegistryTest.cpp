/*
 * Checks the resource lists by themselves and then through QV, which maps a resource kind to its
 * list and to its way of comparing names. No device is started and no fixture cleans up, so each
 * test that fills QV's lists must also empty them. Lists own what is added to them, and a counting
 * resource makes their deletions visible.
 */
#include "engine/core/QVEngine.h"

#include "engine/world/terrain/QVTerrainDecal.h"

#include <gtest/gtest.h>

namespace {

using Quorvane::QV_RESOURCE_TYPE;
using Quorvane::QVEngineResource;
using Quorvane::QVResourceList;

// Counts destructor runs over all instances, so a test sets the counter to 0 before the deletions
// it wants to count.
struct Counted : QVEngineResource {
    explicit Counted(const char* label) { name = label; }
    ~Counted() override { ++Destroyed(); }
    static int& Destroyed() {
        static int destroyed = 0;
        return destroyed;
    }
};

TEST(QVResourceList, NameSearchesKeepTheLastMatch) {
    QVResourceList list;
    auto* grass = new Counted("Grass");
    auto* upper = new Counted("GRASS");
    auto* tree = new Counted("Tree");
    auto* lower = new Counted("tree");
    for (QVEngineResource* r :
         std::initializer_list<QVEngineResource*>{grass, upper, tree, lower}) {
        list.Add(r);
    }
    // Find ignores case, so both "Grass" and "GRASS" match and the later one wins.
    EXPECT_EQ(list.Find("grass"), upper);
    EXPECT_EQ(list.FindCaseSensitive("tree"), lower);
    EXPECT_EQ(list.FindCaseSensitive("Tree"), tree);
    // A name has to match in full; a leading part is not enough.
    EXPECT_EQ(list.Find("gras"), nullptr);
    EXPECT_EQ(list.GetResource(3), lower);
    // An index just past the end gives null, so callers can walk the list until null.
    EXPECT_EQ(list.GetResource(4), nullptr);
    EXPECT_EQ(list.GetResourceIndex(tree), 2);
    Counted::Destroyed() = 0;
    list.Delete(tree);
    // The object is gone by now, so the pointer serves only as an address to look for.
    EXPECT_EQ(list.GetResourceIndex(tree), -1);
    // The cast picks the pointer overload over the one taking a name; null removes nothing.
    list.Delete(static_cast<QVEngineResource*>(nullptr));
    list.Delete("GRASS");
    EXPECT_EQ(list.GetNumResources(), 2);
    EXPECT_EQ(Counted::Destroyed(), 2);
    list.Clear();
    EXPECT_EQ(list.GetNumResources(), 0);
    // Two deletions before and two resources destroyed by Clear make four.
    EXPECT_EQ(Counted::Destroyed(), 4);
}

TEST(QVEngineResources, KindsFindTheirListAndTheirNameRule) {
    auto* first =
        static_cast<QVEngineResource*>(QV.CreateResource("Grass", Quorvane::QV_RESOURCE_TEXTURE));
    auto* second =
        static_cast<QVEngineResource*>(QV.CreateResource("GRASS", Quorvane::QV_RESOURCE_TEXTURE));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, Quorvane::QV_RESOURCE_TEXTURE);
    EXPECT_EQ(QV.resourceLists[0].GetNumResources(), 2);
    EXPECT_EQ(QV.FindResource("grass", Quorvane::QV_RESOURCE_TEXTURE), second);
    auto* effect = QV.CreateResource("fx", Quorvane::QV_RESOURCE_MATERIALEFFECT);
    EXPECT_EQ(QV.resourceLists[2].GetResource(0), effect);
    // Objects, entities and cameras match names with their case.
    Counted* entity = new Counted("Tree");
    // The resource is added by hand and not through CreateResource, so its kind must be filled in
    // here.
    entity->type = Quorvane::QV_RESOURCE_ENTITY;
    QV.resourceLists[8].Add(entity);
    EXPECT_EQ(QV.FindResource("tree", Quorvane::QV_RESOURCE_ENTITY), nullptr);
    EXPECT_EQ(QV.FindResource("Tree", Quorvane::QV_RESOURCE_ENTITY), entity);

    // Kinds 4 and 22 have no class, and 27 and 40 lie past the last kind. All give null, and lists
    // 5 and 23, which belong to the two classless kinds, stay empty.
    EXPECT_EQ(QV.CreateResource("none", QV_RESOURCE_TYPE(4)), nullptr);
    EXPECT_EQ(QV.CreateResource("none", QV_RESOURCE_TYPE(22)), nullptr);
    EXPECT_EQ(QV.CreateResource("none", QV_RESOURCE_TYPE(27)), nullptr);
    EXPECT_EQ(QV.FindResource("none", QV_RESOURCE_TYPE(40)), nullptr);
    EXPECT_EQ(QV.resourceLists[5].GetNumResources(), 0);
    EXPECT_EQ(QV.resourceLists[23].GetNumResources(), 0);

    QV.DeleteResource(nullptr);
    QV.DeleteResource(first);
    // Deleting the same resource twice takes out only one: the count goes from 2 to 1 and stays
    // there.
    QV.DeleteResource(first);
    EXPECT_EQ(QV.resourceLists[0].GetNumResources(), 1);
    // QV outlives the test, so its lists are emptied for the next one. The out-of-range kind
    // further down must be ignored.
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_ENTITY);
    QV.DeleteAllResource(QV_RESOURCE_TYPE(99));
    EXPECT_EQ(QV.resourceLists[8].GetNumResources(), 0);
}

TEST(QVEngineResources, SoundFilesAreRefusedLoudlyAndTerrainDecalsMade) {
    // Emptied first so that the single entry counted below is the refusal.
    QV.log.Clear();
    EXPECT_EQ(QV.CreateResource("b", Quorvane::QV_RESOURCE_SOUNDFILE), nullptr);
    ASSERT_EQ(QV.log.GetCount(), 1);
    EXPECT_NE(std::string(QV.log.GetString(0)).find("(ERROR)"), std::string::npos);
    EXPECT_EQ(QV.FindResource("b", Quorvane::QV_RESOURCE_SOUNDFILE), nullptr);

    void* decal = QV.CreateResource("mark", Quorvane::QV_RESOURCE_TERRAINDECAL);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(QV.FindResource("MARK", Quorvane::QV_RESOURCE_TERRAINDECAL), decal);
    // The cast succeeds only if the registry made the kind's own class and not a plain resource.
    EXPECT_NE(
        dynamic_cast<Quorvane::QVTerrainDecal*>(static_cast<Quorvane::QVEngineResource*>(decal)),
        nullptr);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TERRAINDECAL);
    EXPECT_EQ(QV.FindResource("mark", Quorvane::QV_RESOURCE_TERRAINDECAL), nullptr);
}

} // namespace
