// The particle-type script of a character layer: a particle system with its
// materials, sprite and model frames, particle types and emitter types.
// Numbers that name something not in the system's lists are ignored.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVParticleSystem.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVScriptReader.h"
#include "platform/win32/Path.h"

namespace Quorvane {
namespace {

// Builds a particle system from a text script, line by line, and attaches it to one mesh layer of
// a character. ReadParticleTypes passes the lines to a ParticleReader, which offers each to the
// system-wide handler, then to the current particle type, then to the current emitter type. The
// reader remembers what earlier lines created, so script order matters: a line whose material,
// system or type does not exist yet is ignored. After the first failure the remaining lines are
// skipped, and the layer keeps the particle system it had.
constexpr const char* kNoSystem = "Particle System not initialized in SetActiveParticleSystem";

// What the particle-type reader works on.
struct ParticleReader {
    QVCharacter* type = nullptr;
    QVParticleSystem* system = nullptr;
    QVMaterial* material = nullptr;
    // The type that later PARTICLE_ lines change. Starting an emitter type does not reset it, so
    // both pointers can be set at once and the keyword decides which one a line reaches.
    QVParticle* particle = nullptr;
    QVEmitter* emitter = nullptr;
    // Zero until their first line, and kept from one emitter type to the next.
    D3DXMATRIX base{};
    D3DXMATRIX angular{};
    bool failed = false;

    void Line(const std::string& line, const std::string& keyword);
    bool SystemLine(QVScriptArgs& args, const std::string& keyword);
    bool ParticleLine(QVScriptArgs& args, const std::string& keyword);
    void EmitterLine(QVScriptArgs& args, const std::string& keyword);
    // Only marks the reader as failed and reports the text; the caller still has to return by
    // itself. ReadParticleTypes later carries the mark over to the character.
    void Fail(const char* text, const std::string& caption) {
        failed = true;
        QV.FatalError(text, caption.c_str());
    }
};

// Hands the three numbers on in script order, without converting them; the array must hold at
// least three.
D3DXMATRIX Rotation(const float* degrees) {
    return scene::YawPitchRoll(D3DXVECTOR3(degrees[0], degrees[1], degrees[2]));
}

// The handlers run in a fixed order, and a true result means the line is used up, even if its
// arguments were unusable or it caused a failure.
void ParticleReader::Line(const std::string& line, const std::string& keyword) {
    QVScriptArgs args(line);
    if (SystemLine(args, keyword)) {
        return;
    }
    if (particle && ParticleLine(args, keyword)) {
        return;
    }
    if (emitter) {
        EmitterLine(args, keyword);
    }
}

bool ParticleReader::SystemLine(QVScriptArgs& args, const std::string& keyword) {
    std::string word, second;
    int32_t n = 0;
    // The count on this line is not read, because the type lists grow as types are added. The
    // system is made active at once since SetParticleType looks up particle types through the
    // engine's active system, not through this reader.
    if (keyword == "MAX_EMITTER_TYPES") {
        system = static_cast<QVParticleSystem*>(
            QV.CreateResource("ParticleSystem1", QV_RESOURCE_PARTICLESYSTEM));
        if (!system) {
            Fail(kNoSystem, " ");
            return true;
        }
        QV.particleEngine.SetActiveParticleSystem(system);
    } else if (keyword == "PARTICLE_MATERIAL_ENTITY") {
        material =
            static_cast<QVMaterial*>(QV.CreateResource("ParticleMaterial", QV_RESOURCE_MATERIAL));
        // Starting values for the new material. A later PARTICLE_MATERIAL_METHOD line replaces
        // only the render method.
        material->SetRenderMethod(69);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
    } else if (material && keyword == "PARTICLE_MATERIAL_METHOD") {
        if (args.Int(&n)) {
            material->SetRenderMethod(n);
        }
    } else if (material && keyword == "PARTICLE_MATERIAL_NAME") {
        args.Word(&material->name);
    } else if (material && system && keyword == "PARTICLE_MATERIAL_TEXTURE") {
        if (!args.Word(&word)) {
            return true;
        }
        QV.SetTextureFormat(0);
        // A path that IsSafeRelativePath rejects is never loaded; it leaves a null texture and so
        // ends in the same failure as a texture that does not load.
        QVTexture* texture = plat::IsSafeRelativePath(word) ? QV.LoadTexture(word) : nullptr;
        if (!texture) {
            Fail("Cannot open particle texture", word);
            return true;
        }
        material->SetTexture(0, texture);
        system->AddMaterial(material);
        QVObject* sprite = QV.AllocSprite(material);
        // Object and entity are both appended even when null, which keeps their numbers equal.
        // After a texture, a mesh and a second texture line, the entities are 0, 1 and 2, but the
        // second texture's material is number 1, because mesh lines add no material.
        system->AddObject(sprite);
        QVEntity* entity = sprite ? QV.CreateEntity(sprite, "particle") : nullptr;
        if (entity) {
            entity->particleMaterial = material;
        }
        system->AddEntity(entity);
    } else if (system && keyword == "PARTICLE_MATERIAL_MESH") {
        if (!args.Word(&word)) {
            return true;
        }
        args.Word(&second);
        QVObject* model = plat::IsSafeRelativePath(word) ? QV.LoadQVO(word, 0) : nullptr;
        system->AddObject(model);
        if (!model) {
            Fail("Cannot load qvo file", word);
            return true;
        }
        QVEntity* entity = QV.CreateEntity(model, "particle");
        if (entity) {
            // The second word names the material, which must already exist as a resource when this
            // line is read.
            entity->particleMaterial =
                static_cast<QVMaterial*>(QV.FindResource(second, QV_RESOURCE_MATERIAL));
        }
        system->AddEntity(entity);
    } else if (system && keyword == "PARTICLE_NUMBER") {
        // The number on the line is not read: a type's index is its place in the script. The third
        // PARTICLE_NUMBER line makes type 2, whatever number it carries.
        particle = system->AllocateParticleType();
    } else if (system && keyword == "EMITTER_NUMBER") {
        emitter = system->AllocateEmitterType();
        emitter->delay = 1.0f;
    } else {
        // These two keywords are accepted without effect, so they go no further. Any other keyword
        // gives false and is offered to the particle and emitter handlers.
        return keyword == "MAX_PARTICLE_TYPES" || keyword == "PARTICLE_MATERIAL_TYPE";
    }
    return true;
}

// Changes the current particle type and returns false only for a keyword it does not know. A known
// keyword with unreadable numbers leaves the type as it was and still counts as handled.
bool ParticleReader::ParticleLine(QVScriptArgs& args, const std::string& keyword) {
    QVParticle& p = *particle;
    int32_t n[5] = {};
    float f[2] = {};
    if (keyword == "PARTICLE_ALPHA") {
        if (args.Ints(n, 2)) {
            p.flags |= QV_PARTICLE_ALPHA;
            // The start value passes through 16 bits before it becomes a float, so it has to lie
            // between -32768 and 32767.
            p.startAlpha = static_cast<int16_t>(n[0]);
            p.alphaRate = static_cast<float>(n[1]);
        }
    } else if (keyword == "PARTICLE_SCALE") {
        if (args.Floats(f, 2)) {
            p.SetScale(f[0], f[1]);
        }
    } else if (keyword == "PARTICLE_MATERIAL") {
        if (args.Int(n) && system && n[0] >= 0 &&
            static_cast<size_t>(n[0]) < system->entities.size()) {
            // The number is an index into the entity list, so the texture or mesh line it refers
            // to must come earlier. The draw procedure is set together with the entity, as
            // ParticleDraw draws through that entity.
            p.entity = system->entities[static_cast<size_t>(n[0])];
            p.drawProc = ParticleDraw;
        }
    } else if (keyword == "PARTICLE_TIME_LIMIT") {
        if (args.Int(n)) {
            p.SetTimeLimit(n[0]);
        }
    } else if (keyword == "PARTICLE_COLOR_CYCLE") {
        p.SetColorCycle(0);
    } else if (keyword == "PARTICLE_COLOR") {
        // Order on the line is key, red, green, blue, time. Each color part keeps only its low 8
        // bits, so 256 becomes 0; SetColor drops a key outside its range.
        if (args.Ints(n, 4) && args.Float(f)) {
            p.SetColor(n[0], static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2]),
                       static_cast<uint8_t>(n[3]), f[0]);
        }
    } else if (keyword == "PARTICLE_MOVEMENT") {
        if (args.Int(n)) {
            p.SetMovement(n[0]);
        }
    } else if (keyword == "PARTICLE_GRAVITY") {
        if (args.Float(f)) {
            p.SetGravity(f[0]);
        }
    } else if (keyword == "PARTICLE_DRAG") {
        if (args.Float(f)) {
            p.SetDrag(f[0]);
        }
    } else if (keyword == "PARTICLE_ANIMATION") {
        if (args.Ints(n, 4)) {
            // Only the low 8 bits of the last number decide on looping: 1 loops, while 256 gives 0
            // and does not.
            p.SetAnimation(static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]),
                           static_cast<float>(n[2]), n[3] & 0xFF);
        }
    } else {
        return false;
    }
    return true;
}

void ParticleReader::EmitterLine(QVScriptArgs& args, const std::string& keyword) {
    QVEmitter& e = *emitter;
    int32_t n[2] = {};
    float f[5] = {};
    if (keyword == "EMITTER_MOVEMENT") {
        if (args.Int(n)) {
            e.SetMovement(n[0] != 0);
        }
    } else if (keyword == "EMITTER_TIME_LIMIT") {
        if (args.Int(n)) {
            e.SetTimeLimit(n[0]);
        }
    } else if (keyword == "EMITTER_DELAY") {
        if (args.Int(n)) {
            // The number is cut to 16 bits before SetDelay raises results below 1 to 1, so a
            // script value of 0 gives a delay of 1.
            e.SetDelay(static_cast<int16_t>(n[0]));
        }
    } else if (keyword == "EMITTER_PARTICLE_TYPE") {
        if (args.Int(n)) {
            // The index counts particle types created so far. With two PARTICLE_NUMBER lines
            // before it, 0 and 1 are accepted and 2 changes nothing.
            e.SetParticleType(n[0]);
        }
    } else if (keyword == "EMITTER_BASE_ROTATION") {
        if (args.Floats(f, 3)) {
            base = Rotation(f);
        }
    } else if (keyword == "EMITTER_ANGULAR_ROTATION") {
        if (args.Floats(f, 3)) {
            angular = Rotation(f);
        }
    } else if (keyword == "EMITTER_ROTATION_DISTANCE") {
        if (args.Floats(f, 3)) {
            // SetRotation copies both matrices as they stand now, so the base and angular lines
            // must come before this one; a later one does not reach this emitter unless another
            // distance line follows.
            e.SetRotation(base, angular, D3DXVECTOR3(f[0], f[1], f[2]));
        }
    } else if (keyword == "EMITTER_RANDOM_DISTANCE") {
        if (args.Int(n)) {
            e.SetRandomDistance(static_cast<float>(n[0]));
        }
    } else if (keyword == "EMITTER_RANDOM_VELOCITY") {
        if (args.Int(n)) {
            e.SetRandomVelocity(static_cast<float>(n[0]));
        }
    } else if (keyword == "EMITTER_SPRAY") {
        if (args.Floats(f, 5)) {
            e.SetSpray(D3DXVECTOR3(f[0], f[1], f[2]), f[3], f[4]);
        }
    } else if (keyword == "EMITTER_NUM_PARTICLES") {
        if (args.Int(n)) {
            e.SetNumParticles(static_cast<uint16_t>(n[0]));
        }
    } else if (keyword == "EMITTER_BOUNCE") {
        if (args.Float(f) && args.Int(n)) {
            // The script gives only the Y factor and the count; X and Z stay at 1. The numbers 0.5
            // and 3 give the vector (1, 0.5, 1) and a count of 3.
            e.SetBounceParameters(D3DXVECTOR3(1.0f, f[0], 1.0f), static_cast<int16_t>(n[0]));
        }
    } else if (keyword == "EMITTER_GRAVITY") {
        if (args.Float(f)) {
            e.SetGravity(f[0]);
        }
    }
}

} // namespace

// Does nothing for an unknown layer or an empty file name. A script that cannot be opened leaves
// the layer unchanged without marking the character as failed, whereas a failure inside the script
// sets failed_.
void QVCharacter::ReadParticleTypes(int32_t layer, const std::string& fileName) {
    QV_CHARACTER_MESHLAYER* target = Layer(layer);
    if (!target || fileName.empty()) {
        return;
    }
    ParticleReader reader;
    reader.type = this;
    QV.SetTextureFormat(1);
    const bool opened =
        ReadScriptLines(fileName, [&reader](const std::string& line, const std::string& keyword) {
            if (!reader.failed) {
                reader.Line(line, keyword);
            }
        });
    // Texture lines change this engine-wide setting while the script is read, so it is set again
    // here, ahead of the early returns, to cover every outcome.
    QV.SetTextureFormat(11);
    if (!opened) {
        return;
    }
    if (reader.failed) {
        failed_ = true;
        return;
    }
    // Reached when the script was read without a failure but had no MAX_EMITTER_TYPES line, the
    // only one that creates a system.
    if (!reader.system) {
        Fail("Particle System file parsed incorrectly.  Try adding a blank line to the end.", " ");
        return;
    }
    target->particleSystem = reader.system;
}

} // namespace Quorvane
