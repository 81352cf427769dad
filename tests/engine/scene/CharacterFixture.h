// Character tests on the memory device: a folder made current that holds the
// character libraries a test writes, the standard pieces of those libraries
// (a two-bone skin, a keyframed pair of boxes, a morphing triangle, sparks,
// a motion list) and the fatal errors caught instead of shown.
#pragma once

#include "tests/engine/scene/CharacterLibrary.h"
#include "tests/engine/scene/ModelFixture.h"

#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVParticleEngine.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

using chartest::Bytes;
using chartest::Library;

// The fatal errors raised while a test runs: text and caption.
inline std::vector<std::pair<std::string, std::string>>& Fatals() {
    static std::vector<std::pair<std::string, std::string>> errors;
    return errors;
}

class CharacterTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        Fatals().clear();
        QV.RegisterErrorHandler(
            [](const char* text, const char* caption) { Fatals().emplace_back(text, caption); });
        QV.particleEngine.activeParticleSystem = nullptr;
    }
    void TearDown() override {
        QV.particleEngine.FreeEmitters();
        QV.particleEngine.FreeParticles();
        QV.particleEngine.activeParticleSystem = nullptr;
        QV.skinningBones = nullptr;
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_CHARACTERENTITY, QV_RESOURCE_CHARACTER, QV_RESOURCE_PARTICLESYSTEM}) {
            QV.DeleteAllResource(kind);
        }
        QV.fileSystem.CloseLibrary();
        QV.RegisterErrorHandler(nullptr);
        std::filesystem::current_path(previous_);
        ModelTest::TearDown();
    }

    static bool Fatal(const std::string& text) {
        for (const auto& [t, c] : Fatals()) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }

    // A model built by `build` and saved; the built object is deleted again.
    template <typename Build> Bytes Model(const std::string& name, Build build) {
        QVShapeBuilder builder;
        builder.SetFaceFrontMaterial(SkinMaterial());
        builder.SetFaceBackMaterial(SkinMaterial());
        QVObject* object = builder.BeginObject(name, 0);
        build(builder);
        builder.EndObject();
        Bytes bytes = chartest::ModelBytes(object, Path(name + ".saved"));
        QV.DeleteResource(object);
        return bytes;
    }

    // The white material every built model's faces are drawn with.
    static QVMaterial* SkinMaterial() {
        auto* found = static_cast<QVMaterial*>(QV.FindResource("skin", QV_RESOURCE_MATERIAL));
        return found ? found : Material("skin", 1);
    }

    static void Triangle(QVShapeBuilder& b, const std::string& name, float x) {
        b.BeginSegment(name, 1, 3);
        b.SetVertex(x, 0, 0);
        b.SetVertex(x, 1, 0);
        b.SetVertex(x + 1, 0, 0);
        b.SetFaceVertices(0, 1, 2);
        b.EndFace();
        b.EndSegment();
    }

    // One segment of four vertices: two at x = 0 (on the root bone) and two
    // at x = 2 (on the arm).
    Bytes SkinMesh() {
        return Model("skin", [](QVShapeBuilder& b) {
            b.BeginSegment("skin", 2, 4);
            b.SetVertex(0, 0, 0);
            b.SetVertex(0, 1, 0);
            b.SetVertex(2, 0, 0);
            b.SetVertex(2, 1, 0);
            b.SetFaceVertices(0, 1, 2);
            b.EndFace();
            b.SetFaceVertices(2, 1, 3);
            b.EndFace();
            b.EndSegment();
        });
    }

    // Bones "root" and "arm" (pivot at x = 1, child of the root).
    Bytes Bones() {
        return Model("bones", [](QVShapeBuilder& b) {
            Triangle(b, "root", 0);
            Triangle(b, "arm", 1);
            QVSegment* root = b.object->GetSegment(0);
            QVSegment* arm = b.object->GetSegment(1);
            root->firstChild = arm;
            arm->parent = root;
            arm->flags |= QV_SEGMENT_CHILD;
            arm->pivot = D3DXVECTOR3(1, 0, 0);
        });
    }

    static chartest::Weights SkinWeights() {
        return {{{{0, 0, 0, 0, 1}}, {{0, 0, 1, 0, 1}}, {{1, 2, 0, 0, 1}}, {{1, 2, 1, 0, 1}}}};
    }

    // "WALK": the arm turns a quarter about z over 30 frames; "IDLE" holds.
    static std::vector<chartest::KeyframeSet> SkinSets() {
        const chartest::Track still{{{0, chartest::QuarterTurnsZ(0)}}, {}, {}};
        const chartest::Track turn{
            {{0, chartest::QuarterTurnsZ(0)}, {30, chartest::QuarterTurnsZ(1)}}, {}, {}};
        return {{"walk", 30, {still, turn}}, {"IDLE", 10, {still, still}}};
    }

    static std::string Sparks() {
        return "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_MATERIAL_ENTITY 0\n"
               "PARTICLE_MATERIAL_TEXTURE spark.tga\nPARTICLE_NUMBER 0\nPARTICLE_TIME_LIMIT 5\n"
               "PARTICLE_MATERIAL 0\nEMITTER_NUMBER 0\nEMITTER_PARTICLE_TYPE 0\n"
               "EMITTER_TIME_LIMIT 1\n\n";
    }

    static std::string Motions() {
        return "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME WALK\nMOTION_FRAMES 0 30\nNUM_EVENTS 3\n"
               "EVENT_NUMBER 0\nEVENT_FRAME 10\nEVENT_TYPE SOUND\nSOUND_NAME step.wav\n"
               "EVENT_NUMBER 1\nEVENT_FRAME 0\nEVENT_TYPE SPEED\nEVENT_SPEED 1 2 3\n"
               "EVENT_NUMBER 2\nEVENT_FRAME 5\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\n"
               "EMITTER_BONE arm\n"
               "MOTION 1\nMOTION_NAME IDLE\nMOTION_FRAMES 0 10\n\n";
    }

    static std::string LayerLines(const std::string& kind, const std::string& mesh) {
        return "LAYER_ACTIVE 1\nANIMATION_TYPE " + kind + "\nMESH_FILE " + mesh +
               "\nPART_FILE sparks.par\nMOT_FILE walk.mot\n";
    }

    // A skinned character's library; `before` lines go before the layer,
    // `after` lines after it.
    Library Skinned(const std::string& name, const std::string& before = "",
                    const std::string& after = "") {
        Library lib;
        lib.Text(name + ".scr", before + "NUM_LAYERS 1\n" + LayerLines("ANB", "skin.qvo") +
                                    "BONES_FILE bones.qvo\nANIM_FILE walk.anb\n"
                                    "WEIGHT_FILE skin.wgt\n" +
                                    after + "\n")
            .Add("skin.qvo", SkinMesh())
            .Add("bones.qvo", Bones())
            .Add("walk.anb", chartest::KeyframeFile(SkinSets(), true))
            .Add("skin.wgt", chartest::WeightFile(SkinWeights()));
        return Common(lib);
    }

    // Two boxes ("a" and "b") moved by an ANM file.
    Library Keyframed(const std::string& name) {
        Library lib;
        lib.Text(name + ".scr",
                 "NUM_LAYERS 1\n" + LayerLines("ANM", "pair.qvo") + "ANIM_FILE walk.anm\n\n")
            .Add("pair.qvo", Model("pair",
                                   [](QVShapeBuilder& b) {
                                       Triangle(b, "a", 0);
                                       Triangle(b, "b", 3);
                                   }))
            .Add("walk.anm", chartest::KeyframeFile(SkinSets(), false));
        return Common(lib);
    }

    // A triangle with morph frames 0, 10 and 20.
    Library Morphing(const std::string& name) {
        Library lib;
        const auto frame = [](int32_t number, int16_t x) {
            return chartest::MorphFrame{number,
                                        {{x, 0, 0, 0, 0, 127},
                                         {x, 1, 0, 0, 0, 127},
                                         {static_cast<int16_t>(x + 1), 0, 0, 0, 0, 127}}};
        };
        lib.Text(name + ".scr",
                 "NUM_LAYERS 1\n" + LayerLines("MRP", "tri.qvo") + "ANIM_FILE tri.mrp\n\n")
            .Add("tri.qvo", Model("tri", [](QVShapeBuilder& b) { Triangle(b, "t", 0); }))
            .Add("tri.mrp", chartest::MrpFile({frame(0, 0), frame(10, 10), frame(20, 20)}));
        return Common(lib);
    }

    static Library& Common(Library& lib) {
        return lib.Text("sparks.par", Sparks())
            .Text("walk.mot", Motions())
            .Add("spark.tga", chartest::WhiteTga())
            .Add("STEP.WAV", chartest::Wav());
    }

    QVCharacter* Load(const Library& lib, const std::string& name) {
        EXPECT_TRUE(lib.Save(Path(name + ".chr")));
        return QV.LoadCharacterType(name);
    }

    std::filesystem::path previous_;
};

} // namespace scenetest
