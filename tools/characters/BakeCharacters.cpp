// Build-time generator of the characters' looks:
//   characters/Body.kzmesh, Face.kzmesh                 the meshes the shader deforms
//   characters/BodyDistant.kzmesh, FaceDistant.kzmesh   the same vertices, fewer triangles (far away)
//   characters/Body.anim.kzft, Face.anim.kzft           baked vertex positions, one row per frame
//   characters/Body.normals.kzft, Face.normals.kzft     the normals, same layout
//   characters/CharacterAnimations.json                 every baked animation ("WalkBody", "EmotionWaveFace", ...)
//   characters/BodyAtlas.png/.json, FaceAtlas.png/.json the skin atlases, laid out as the skins catalogue says
//
// Usage: kz_character_baker OUTPUT_DIR SKINS_CATALOGUE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "CharacterClips.h"
#include "CharacterRig.h"
#include "SkinAtlas.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

using GameWorld::Characters::AnimationClipTextureBaker;

// Exits with 2 for a wrong argument count and with 1 as soon as a checked step fails, leaving the
// files written up to then in place. Meshes and textures come first, then the animation list, then
// the atlases, which need only the catalogue.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SKINS_CATALOGUE\n", argv[0]);
        return 2;
    }
    Engine::Log::AddSink(std::make_shared<Engine::ConsoleSink>());
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "characters";
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing. A folder that
    // already exists is no error, so the baker can run again over old output.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "can't create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    KerfuzzTools::CharacterRig rig;
    nlohmann::json library = {{"animations", nlohmann::json::array()}};
    // Body and face go through the same steps, each with a baker of its own but the same clip
    // list. The library outside the loop collects the animations of both.
    for (const auto* part : {&rig.body(), &rig.face()}) {
        const std::string name = part->mesh.name;
        AnimationClipTextureBaker baker;
        baker.clips = KerfuzzTools::CharacterClips();
        KerfuzzTools::RigBakeSource source(*part);
        auto result = baker.Bake(source, name);
        if (!result.positions) return 1;
        baker.bakedMesh->name = name;
        // The distant mesh is a copy with only its triangle list replaced. Its vertices must keep
        // their number and order, since the baked textures hold a position per vertex and frame
        // and serve both meshes.
        Engine::Mesh distant = *baker.bakedMesh;
        distant.name = name + "Distant";
        distant.indices = part->distantIndices;
        // The chain stops at the first failed write, so the later files of this part are not
        // attempted.
        if (!baker.bakedMesh->WriteFile((out / (name + ".kzmesh")).string()) ||
            !distant.WriteFile((out / (name + "Distant.kzmesh")).string()) ||
            !result.positions->WriteFloatFile((out / (name + ".anim.kzft")).string()) ||
            !result.normals->WriteFloatFile((out / (name + ".normals.kzft")).string()))
            return 1;
        for (const auto& a : result.animations)
            library["animations"].push_back({{"name", a->name()}, {"type", a->type->name()}, {"clip", a->clip}, {"slice", a->slice}});
        std::printf("%s: %d vertices, %zu triangles (%zu from afar), %d clips in a %dx%d texture\n", name.c_str(),
                    part->mesh.vertexCount(), part->mesh.indices.size() / 3, part->distantIndices.size() / 3,
                    static_cast<int>(baker.clips.size()), result.positions->width(), result.positions->height());
    }
    std::ofstream(out / "CharacterAnimations.json") << library.dump(2) << "\n";

    // The same list goes to the painter and to WriteAtlas, so picture and description work from
    // the same skins in the same order.
    const auto bodies = KerfuzzTools::ReadCatalogue(argv[2], "BodyColorSkins", "BodyColor", 16);
    const auto faces = KerfuzzTools::ReadCatalogue(argv[2], "FaceSkins", "Face", 16);
    if (!KerfuzzTools::WriteAtlas(out.string(), "BodyAtlas", KerfuzzTools::PaintBodyAtlas(bodies, 512), bodies) ||
        !KerfuzzTools::WriteAtlas(out.string(), "FaceAtlas", KerfuzzTools::PaintFaceAtlas(faces, 512), faces))
        return 1;
    std::printf("atlases: %zu body colours, %zu faces\n", bodies.size(), faces.size());
    return 0;
}
