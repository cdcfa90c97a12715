// Makes every picture the game's data names, under <generated>/pictures/<name>.png:
//   level previews (16:9) and icons (square), rendered off-screen from each level's own scene;
//   skin previews, rendered from the baked character wearing each skin (emotions at their first frame);
//   money, token, advertisement and battle-pass icons and the result window's backgrounds, drawn in code.
// Rendering goes through SDL's off-screen video driver (EGL), so no display is needed. Without a GL
// context the rendered pictures are left out (the game shows its placeholder) and the run still succeeds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "IconPainter.h"
#include "app/Composition.h"
#include "characters/CharacterAnimation.h"
#include "characters/CharacterAnimationType.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterSkinController.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "progression/SkinsConfig.h"
#include "progression/SpriteSetting.h"

// The GL driver keeps allocations of its own past exit; in a sanitised build they are not ours to
// report, and this tool must not fail the build for them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;
using GameWorld::Characters::CharacterAnimation;
using GameWorld::Characters::CharacterAnimationType;
using GameWorld::Characters::CharacterAnimator;

fs::path g_out;
// Counts successful writes only. The change in it around the rendering tells main how many
// pictures were rendered rather than drawn.
int g_written = 0;

bool Write(const std::string& name, const Engine::Image& img) {
    const fs::path file = g_out / (name + ".png");
    std::error_code ec;
    // Names may hold folders, as in "icons/soft_money_pile", so the parent is made first. A
    // failure here shows up as a failed WritePng below.
    fs::create_directories(file.parent_path(), ec);
    if (!img.WritePng(file.string())) {
        Engine::Log::Error("can't write {0}", file.string());
        return false;
    }
    ++g_written;
    return true;
}

// Box-filtered crop of `src` (x, y, w, h) scaled to `outW` x `outH`.
Engine::Image Resample(const Engine::Image& src, int x0, int y0, int w, int h, int outW, int outH) {
    Engine::Image out(outW, outH);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            // The source boxes of neighbouring pixels meet without gap or overlap: going from 1280
            // to 480 pixels wide, the first three take columns 0-1, 2-4 and 5-7. The maximum keeps
            // a box at least one pixel wide, so enlarging repeats source pixels.
            const int sx0 = x0 + x * w / outW, sx1 = std::max(sx0 + 1, x0 + (x + 1) * w / outW);
            const int sy0 = y0 + y * h / outH, sy1 = std::max(sy0 + 1, y0 + (y + 1) * h / outH);
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            // Boxes are cut at the right and bottom edges of the source but not at the left and
            // top, so x0 and y0 must not be negative. A box wholly past the edge gives n = 0 and a
            // transparent black pixel.
            for (int sy = sy0; sy < sy1 && sy < src.height; ++sy)
                for (int sx = sx0; sx < sx1 && sx < src.width; ++sx, ++n)
                    for (int c = 0; c < 4; ++c) acc[c] += src.pixels[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
            for (int c = 0; c < 4; ++c)
                out.pixels[(static_cast<size_t>(y) * outW + x) * 4 + c] = static_cast<uint8_t>(n ? acc[c] / n : 0);
        }
    return out;
}

Engine::Camera& MakeCamera(Engine::Scene* scene, glm::vec4 background) {
    auto& go = Engine::GameObject::Create("PictureCamera", scene);
    auto& cam = go.AddComponent<Engine::Camera>();
    cam.fieldOfView = 45;
    cam.farClipPlane = 600;
    cam.depth = 100;
    // The background's alpha doubles as a switch: levels pass 0 and show their sky, while the skin
    // stage passes 1 and gets a plain colour.
    cam.clearFlags = background.a > 0 ? Engine::CameraClearFlags::SolidColor : Engine::CameraClearFlags::Skybox;
    cam.backgroundColor = background;
    return cam;
}

void MakeLight(Engine::Scene* scene) {
    auto& go = Engine::GameObject::Create("PictureSun", scene);
    // Same angles and intensity as the Sun in tools/scenegen/SceneData.h, so a scene that needs
    // this light is lit much like the generated levels.
    go.transform().SetEulerAngles({50, -30, 0});
    auto& light = go.AddComponent<Engine::Light>();
    light.intensity = 1.1f;
    light.shadows = true;
}

// Draws one frame and then reads it back, so whatever was set on the scene just before the call is
// in the picture.
bool Capture(Engine::Image& out) {
    Engine::Loop::RunFrame(1.0f / 60);
    return Engine::Renderer::Get().Capture(out);
}

void BakeLevel(const Kerfuzz::Level::CommonLevelInfo& info) {
    Engine::Scene* scene = Engine::SceneManager::LoadScene(info.ScenePath);
    if (!scene) return;
    Engine::Loop::RunFrames(2);
    // Frame everything the level draws, seen from above and behind its start.
    Engine::Bounds b;
    bool any = false;
    // Only active objects of this scene count; others would widen the view without belonging to
    // the level.
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (go->scene() == scene && go->activeInHierarchy())
            for (auto* r : go->GetComponents<Engine::MeshRenderer>()) {
                const Engine::Bounds rb = r->bounds();
                // The first box is taken whole, so the initial value of b never gets into the
                // result. After that, two opposite corners are enough to take in a whole box.
                if (!any) b = rb;
                else b.Encapsulate(rb.min), b.Encapsulate(rb.max);
                any = true;
            }
    // With no renderer in the level, a flat area of 20 by 2 by 20 around the origin gives the
    // camera something to frame.
    if (!any) b = {{-10, 0, -10}, {10, 2, 10}};
    const glm::vec3 c = b.center();
    const float radius = glm::length(b.extents());
    // A level that brings its own light keeps it as it is; a second sun would add to it and change
    // the look.
    const bool hasLight = [&] {
        for (Engine::GameObject* go : Engine::World::Get().AllObjects())
            if (go->scene() == scene && go->GetComponent<Engine::Light>()) return true;
        return false;
    }();
    if (!hasLight) MakeLight(scene);
    auto& cam = MakeCamera(scene, {0, 0, 0, 0});
    // The eye sits 1.15 radii from the centre, to one side, above and towards negative z. A radius
    // of 100 gives an offset of about (31, 66, -89), so larger levels are seen from proportionally
    // further away.
    const glm::vec3 eye = c + glm::normalize(glm::vec3(0.35f, 0.75f, -1.0f)) * radius * 1.15f;
    cam.transform().SetPosition(eye);
    cam.transform().LookAt(c);
    Engine::Image shot;
    if (Capture(shot)) {
        const int w = shot.width, h = shot.height;
        Write(info.Preview, Resample(shot, 0, 0, w, h, 480, 270));
        // The icon: the middle of the view, square.
        const int side = std::min(w, h) * 3 / 4;
        // From a view of 1280 by 720 this takes a square of 540 pixels starting at (370, 90).
        Write(info.Icon, Resample(shot, (w - side) / 2, (h - side) / 2, side, side, 256, 256));
    }
    // The level is unloaded before the next one is loaded, with two frames run to let the unload
    // go through.
    Engine::SceneManager::UnloadSceneAsync(info.ScenePath);
    Engine::Loop::RunFrames(2);
}

// One character serves for all the shots: stage, camera and light stay, and only skins and
// animations are swapped. The body and face lists must not be empty, because their first entries
// are the defaults.
void BakeSkins(const Kerfuzz::Skins::SkinsConfig& skins) {
    // The stage is a scene registered from memory, not a page on disk. The character is turned
    // half round because the camera stands on the negative z side.
    Engine::SceneManager::RegisterSceneData("PictureStage", {{"objects", nlohmann::json::array({
        {{"prefab", "PlayerCharacterLook"}, {"name", "Model"}, {"position", {0, 0, 0}}, {"rotation", {0, 180, 0}}}})}});
    Engine::Scene* scene = Engine::SceneManager::LoadScene("PictureStage");
    if (!scene) return;
    MakeLight(scene);
    auto& cam = MakeCamera(scene, {0.93f, 0.9f, 1.0f, 1});
    cam.fieldOfView = 30;
    cam.transform().SetPosition({0, 1.0f, -4.3f});
    cam.transform().LookAt({0, 0.85f, 0});
    Engine::Loop::RunFrames(3);
    Engine::GameObject* model = scene->Find("Model");
    auto* body = model ? model->transform().Find("Body") : nullptr;
    auto* face = model ? model->transform().Find("Face") : nullptr;
    if (!body || !face) {
        Engine::Log::Error("the character template has no Body or Face");
        return;
    }
    auto* bodySkin = body->gameObject().GetComponent<Kerfuzz::Character::CharacterSkinController>();
    auto* faceSkin = face->gameObject().GetComponent<Kerfuzz::Character::CharacterSkinController>();
    auto* bodyAnim = body->gameObject().GetComponent<CharacterAnimator>();
    auto* faceAnim = face->gameObject().GetComponent<CharacterAnimator>();
    const auto& defaultBody = skins.BodyColorSkins.front().CharacterSkin;
    const auto& defaultFace = skins.FaceSkins.front().CharacterSkin;
    auto shoot = [&](const std::string& name) {
        Engine::Image shot;
        if (!Capture(shot)) return;
        const int side = std::min(shot.width, shot.height);
        Write(name, Resample(shot, (shot.width - side) / 2, (shot.height - side) / 2, side, side, 256, 256));
    };
    CharacterAnimationType* idle = CharacterAnimationType::Get("Idle");
    CharacterAnimationType* emotion = CharacterAnimationType::Get("Emotion");
    // Its address identifies who made an animation request, and the same pointer later takes the
    // request back. Idle stays requested through all the shots; emotions are requested with 2
    // against its 1 and removed after their picture.
    static int setter = 0;
    for (auto* a : {bodyAnim, faceAnim})
        if (a) a->SetAnimation(&setter, idle, 1);
    for (const auto& s : skins.BodyColorSkins) {
        // Both parts are set for every shot, so a picture differs in one skin only and does not
        // depend on the shot before it.
        bodySkin->SetSkin(s.CharacterSkin);
        faceSkin->SetSkin(defaultFace);
        shoot(s.PreviewImage);
    }
    for (const auto& s : skins.FaceSkins) {
        bodySkin->SetSkin(defaultBody);
        faceSkin->SetSkin(s.CharacterSkin);
        shoot(s.PreviewImage);
    }
    // The last face of the loop above is still on at this point, and emotions are shown on the
    // default look.
    bodySkin->SetSkin(defaultBody);
    faceSkin->SetSkin(defaultFace);
    for (const auto& s : skins.EmotionSkins) {
        // The clip's first frame: requested in the frame that is drawn.
        auto place = [&](CharacterAnimator* a, const std::string& clip) {
            if (!a) return;
            auto& list = a->animations;
            // Leaves this clip as the only one of the emotion type in the list, since the request
            // below names just the type and an earlier emotion's clip would also fit. When the
            // clip is not found, nothing is added.
            std::erase_if(list, [&](const CharacterAnimation* x) { return x && x->type == emotion; });
            if (CharacterAnimation* c = CharacterAnimation::Find(clip)) list.push_back(c);
            a->SetAnimation(&setter, emotion, 2);
        };
        // Keep these requests right before the shot: a frame run in between would move the clip
        // past its start.
        place(bodyAnim, s.EmotionBodyAnim);
        place(faceAnim, s.EmotionFaceAnim);
        shoot(s.PreviewImage);
        for (auto* a : {bodyAnim, faceAnim})
            if (a) a->RemoveAnimation(&setter, emotion);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GENERATED_DIR ASSETS_DIR\n", argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    Engine::Log::AddSink(std::make_shared<Engine::ConsoleSink>());
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    const fs::path generated = argv[1];
    g_out = generated / "pictures";

    // Off-screen GL: no display needed, and none is touched when there is one.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Both variables have to be set before the game is built, because SDL reads them when its
    // subsystems start.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path scratch = fs::temp_directory_path() / ("kz_pictures_" + std::to_string(getpid()));
    // The store is opened here, and openPreferences = false below tells the game not to open one
    // itself.
    Engine::PreferencesStore::Open(":memory:");
    int rendered = 0;
    {
        Kerfuzz::App::ResetEngine();
        Kerfuzz::App::Composition::Options o;
        o.headless = false;
        o.dataDir = scratch.string();
        o.assetsDir = argv[2];
        o.generatedDir = generated.string();
        o.openPreferences = false;
        Kerfuzz::App::Composition game(o);

        // Drawn in code: every icon the data names, and the backgrounds.
        std::set<std::string> icons{"icons/battle_pass_points"};
        const auto& sprites = game.Get<Kerfuzz::SpriteSetting>();
        // A set, so a picture named in several places is drawn once. The battle-pass icon is put
        // in by hand above, as it is not read from the settings used here.
        for (const auto& m : sprites.SoftMonies) icons.insert(m.Icon);
        for (const auto& m : sprites.HardMonies) icons.insert(m.Icon);
        icons.insert(sprites.ResurrectionCoinSprite);
        icons.insert(sprites.AdSprite);
        const auto& levels = game.Get<Kerfuzz::Level::LevelConfig>();
        for (const auto& b : levels.IconBackPlaces) icons.insert(b);
        icons.insert(levels.LoseIcon);
        icons.insert(levels.LoseBack);
        for (const std::string& name : icons) {
            if (name.empty()) continue;
            Engine::Image img;
            if (KerfuzzTools::PaintIcon(name, 256, img)) Write(name, img);
            else Engine::Log::Error("no drawing for the picture '{0}'", name);
        }

        if (game.windowOpen()) {
            const int before = g_written;
            for (const auto& info : levels.CommonLevelInfos) BakeLevel(info);
            BakeSkins(game.Get<Kerfuzz::Skins::SkinsConfig>());
            rendered = g_written - before;
        } else {
            Engine::Log::Warning("no off-screen GL context: level and skin pictures are not rendered");
        }
    }
    std::error_code ec;
    // The game ended with the block above, so its data folder can go now. The error code form
    // keeps a failed removal from throwing.
    fs::remove_all(scratch, ec);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("pictures: %d written (%d rendered) in %.2f s\n", g_written, rendered, seconds);
    return 0;
}
