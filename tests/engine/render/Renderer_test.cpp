// The scene side of drawing, headless: what reaches the backend (batches, instance records,
// culling, cameras, shadow casters) and the asset formats.
#include <utility>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/AssetDatabase.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace Engine {
namespace {

// Stands in for a graphics backend by copying the passes it is handed into a vector the fixture
// owns, so a test can inspect a frame after DrawFrame has returned.
class RecordingBackend final : public RenderBackend {
public:
    // Borrowed, not owned: the vector must outlive the backend. The fixture sees to that by
    // detaching in TearDown, before its own members are destroyed.
    std::vector<RenderPass>* passes;
    explicit RecordingBackend(std::vector<RenderPass>* out) : passes(out) {}
    bool isHeadless() const override { return true; }
    // Clearing here means the vector holds the latest frame alone. It also ends the life of the
    // previous passes, so a reference from an earlier Draw() must not be used once another frame
    // has begun.
    void BeginFrame(const glm::ivec2&, const FrameLighting&) override { passes->clear(); }
    void DrawPass(const RenderPass& pass) override { passes->push_back(pass); }
    void EndFrame() override {}
    bool ReadPixels(Image&) override { return false; }
};

// Gives the tests an empty world with the recording backend attached. Tests build a scene with the
// static helpers, call Draw() and read the recorded pass.
class RendererTest : public ::testing::Test {
protected:
    // The reset comes first so that objects left in the global world by other tests can't show up
    // in this test's batches.
    void SetUp() override {
        Reset();
        Renderer::Get().Attach(std::make_unique<RecordingBackend>(&passes), nullptr);
    }
    // The scene goes while the backend is still attached, then the backend. The asset root is put
    // back because the material file test points it at the fixtures, and it is global state.
    void TearDown() override {
        Reset();
        Renderer::Get().Detach();
        AssetDatabase::SetRoot("assets");
    }
    // Also called between the cases of a table test. It leaves the backend attached but empties
    // the world, so a camera has to be added again before the next Draw().
    static void Reset() {
        SceneManager::Reset();
        World::Get().Clear();
        Loop::Reset();
        Time::Reset();
    }

    // The default camera stands at z = -10 and looks along +z: things at the origin are in view,
    // one at z = -20 is behind it.
    static Camera& AddCamera(const glm::vec3& pos = {0, 0, -10}, float depth = 0) {
        auto& go = GameObject::Create("Camera");
        go.transform().SetPosition(pos);
        auto& c = go.AddComponent<Camera>();
        c.depth = depth;
        return c;
    }
    // Mesh and material are shared, not cloned: passing the same pointers to several calls is what
    // lets those renderers end up in one batch.
    static MeshRenderer& Add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const glm::vec3& pos = {0, 0, 0}) {
        auto& go = GameObject::Create("Thing");
        go.transform().SetPosition(pos);
        auto& r = go.AddComponent<MeshRenderer>();
        r.SetMesh(std::move(mesh));
        r.SetSharedMaterial(std::move(material));
        return r;
    }
    // Starts from the renderer's present block and writes it back with the one colour changed,
    // rather than setting a fresh block that holds nothing else.
    static void SetColor(MeshRenderer& r, const glm::vec4& c) {
        MaterialPropertyBlock b;
        r.GetPropertyBlock(b);
        b.SetColor("_Color", c);
        r.SetPropertyBlock(b);
    }
    // Returns the first camera's pass, valid until the next frame. The scene needs an enabled
    // camera: EXPECT records a failure but carries on, and front() needs an element.
    const RenderPass& Draw() {
        Renderer::Get().DrawFrame();
        EXPECT_FALSE(passes.empty());
        return passes.front();
    }
    std::vector<RenderPass> passes;
};

// Makes a new material per call, so two calls give two materials that don't batch together, even
// though their values are equal.
std::shared_ptr<Material> StandardMaterial() { return std::make_shared<Material>(Shader::Find("Standard")); }

TEST_F(RendererTest, RenderersShareABatchOnlyWithTheSameMeshMaterialAndInstanceableValues) {
    auto cube = MeshPrimitives::Box(), sphere = MeshPrimitives::Sphere();
    auto shared = StandardMaterial(), other = StandardMaterial();
    Texture texture(1, 1, TextureFormat::RGBA8);
    struct Case {
        const char* what;
        std::function<void()> build;
        int batches;
    };
    // The colours 0, 0.1 and 0.2 differ per instance yet need one batch, as colour travels in the
    // instance record. The case with two materials adds shared, other, shared and expects 2, not
    // 3: batches are grouped by what they share, not by the order of creation.
    const std::vector<Case> cases = {
        {"colours in property blocks", [&] { for (int i = 0; i < 3; ++i) SetColor(Add(cube, shared), glm::vec4(0.1f * i)); }, 1},
        {"two materials", [&] { Add(cube, shared); Add(cube, other); Add(cube, shared); }, 2},
        {"two meshes", [&] { Add(cube, shared); Add(sphere, shared); }, 2},
        {"a block with a texture", [&] {
             // Two plain renderers and one with a texture in its block. A texture has no place in
             // the instance record, so the third splits off: batches of 2 and 1.
             Add(cube, shared);
             Add(cube, shared);
             MaterialPropertyBlock b;
             b.SetTexture("_MainTex", &texture);
             Add(cube, shared).SetPropertyBlock(b);
         }, 2},
        {"a renderer's own material", [&] { Add(cube, shared); Add(cube, shared).material().SetColor("_Color", {1, 0, 0, 1}); }, 2},
        {"two keyword variants", [&] {
             // Same shader and same values as the shared material; the keyword alone must be
             // enough to keep the two apart.
             auto masked = StandardMaterial();
             masked->EnableKeyword("USE_COLOR_MASK");
             Add(cube, shared);
             Add(cube, masked);
         }, 2},
    };
    for (const Case& c : cases) {
        // Without this the renderers of earlier cases would still be drawn and their batches
        // counted too.
        Reset();
        AddCamera();
        c.build();
        const RenderPass& pass = Draw();
        EXPECT_EQ(static_cast<int>(pass.opaque.batches.size()), c.batches) << c.what;
    }
}

// An instance record is six vec4s: 0 to 3 are the columns of the object's matrix, 4 is _Color and
// 5 is _MainTex_ST. Colour is taken from the block first, then from the material.
TEST_F(RendererTest, InstanceRecordsCarryTheMatrixAndTheBlockMaterialOrDefaultValue) {
    AddCamera();
    auto material = StandardMaterial();
    auto cube = MeshPrimitives::Box();
    MeshRenderer& fromBlock = Add(cube, material, {1, 2, 3});
    SetColor(fromBlock, {0.1f, 0.2f, 0.3f, 1});
    fromBlock.transform().SetLocalScale({2, 2, 2});
    Draw();
    // Finds a record by its translation, the matrix column at offset 3, and returns a copy, empty
    // if there is no match. Exact comparison works because the positions are small whole numbers.
    // It reads passes.front() at the time of the call, so it follows the latest Draw().
    auto recordOf = [&](const glm::vec3& pos) -> std::vector<glm::vec4> {
        const DrawList& list = passes.front().opaque;
        for (size_t i = 0; i < list.instances.size(); i += 6)
            if (glm::vec3(list.instances[i + 3]) == pos) return {list.instances.begin() + static_cast<long>(i),
                                                                 list.instances.begin() + static_cast<long>(i + 6)};
        return {};
    };
    auto rec = recordOf({1, 2, 3});
    ASSERT_EQ(rec.size(), 6u);
    EXPECT_EQ(rec[0], glm::vec4(2, 0, 0, 0));  // scaled x axis
    EXPECT_EQ(rec[4], glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(rec[5], glm::vec4(1, 1, 0, 0));  // _MainTex_ST falls back to the shader's default

    // Without a block the material's value travels; once the material changes, the record follows.
    Add(cube, material, {0, 0, 1});
    material->SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    Draw();
    EXPECT_EQ(recordOf({0, 0, 1})[4], glm::vec4(0.5f, 0.5f, 0.5f, 1));
    material->SetColor("_Color", {0, 1, 0, 1});
    Draw();
    EXPECT_EQ(recordOf({0, 0, 1})[4], glm::vec4(0, 1, 0, 1));
    // The first renderer's block still wins although the material they share has changed twice.
    EXPECT_EQ(recordOf({1, 2, 3})[4], glm::vec4(0.1f, 0.2f, 0.3f, 1));
}

// Five renderers, each but the first with its own reason to be left out: behind the camera,
// inactive, on a masked layer, or destroyed.
TEST_F(RendererTest, OnlyEnabledVisibleRenderersOnTheCamerasLayersAreDrawn) {
    Camera& cam = AddCamera({0, 0, -10});
    auto cube = MeshPrimitives::Box();
    auto m = StandardMaterial();
    Add(cube, m, {0, 0, 0});
    Add(cube, m, {0, 0, -20});  // behind the camera
    MeshRenderer& switchedOff = Add(cube, m, {1, 0, 0});
    MeshRenderer& layered = Add(cube, m, {-1, 0, 0});
    layered.gameObject().SetLayer(5);
    MeshRenderer& doomed = Add(cube, m, {0, 1, 0});
    switchedOff.gameObject().SetActive(false);
    Destroy(doomed.gameObject());
    // Destroy only queues the object. The queue is run by hand here because no main loop does it,
    // and doomed must not be touched afterwards.
    World::Get().ProcessDestroyQueue();

    // All bits set but bit 5, so the renderer on layer 5 drops out and the one at the origin is
    // left.
    cam.cullingMask = ~(1 << 5);
    EXPECT_EQ(Draw().opaque.batches.at(0).instanceCount, 1);
    // Counts the one behind the camera. Inactive and layer-masked renderers are left out of the
    // draw without adding to this number.
    EXPECT_EQ(Renderer::Get().lastFrameStats().culled, 1);
    cam.cullingMask = -1;
    switchedOff.gameObject().SetActive(true);
    // The origin, the reactivated one and the layered one. The one behind the camera stays out,
    // whatever the mask.
    EXPECT_EQ(Draw().opaque.batches.at(0).instanceCount, 3);
}

// The cameras are created in the order 5, -1, 0 by depth, so neither creation order nor a disabled
// camera can pass for the right answer.
TEST_F(RendererTest, CamerasRunByDepthAndMainPrefersTheTaggedOne) {
    Camera& late = AddCamera({0, 0, -10}, 5);
    Camera& early = AddCamera({0, 0, -11}, -1);
    Camera& off = AddCamera({0, 0, -12}, 0);
    off.SetEnabled(false);
    Renderer::Get().DrawFrame();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].cameraPosition, glm::vec3(0, 0, -11));
    EXPECT_EQ(passes[1].cameraPosition, glm::vec3(0, 0, -10));
    // With no tag set, the enabled camera of lowest depth is the main one; the tag below overrules
    // depth.
    EXPECT_EQ(Camera::main(), &early);
    late.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &late);
}

// Both cubes are drawn but one opts out of casting, so the caster list must hold a single
// instance. The light is added without touching its flag, which shows that shadows are on by
// default.
TEST_F(RendererTest, ShadowCastersNeedALightWithShadowsAndTheirOwnFlag) {
    AddCamera();
    auto cube = MeshPrimitives::Box();
    auto m = StandardMaterial();
    Add(cube, m);
    Add(cube, m, {1, 0, 0}).castShadows = false;
    // No light in the scene yet.
    EXPECT_FALSE(Draw().shadows);
    auto& sun = GameObject::Create("Sun").AddComponent<Light>();
    sun.transform().SetEulerAngles({50, 30, 0});
    // This reference is read before the Draw() at the end of the test, which replaces the pass.
    const RenderPass& lit = Draw();
    EXPECT_TRUE(lit.shadows);
    ASSERT_EQ(lit.shadowCasters.batches.size(), 1u);
    EXPECT_EQ(lit.shadowCasters.batches[0].instanceCount, 1);
    sun.shadows = false;
    EXPECT_FALSE(Draw().shadows);
}

// Only what reaches into the light's box looks the shadow map up: the box follows the camera, a
// slab far below it or a rotated board beside it draws without the lookup, and nothing looks it up
// when the light casts no shadows.
TEST_F(RendererTest, OnlyRenderersReachingIntoTheShadowBoxLookTheMapUp) {
    auto cube = MeshPrimitives::Box();
    struct Case {
        const char* what;
        glm::vec3 position, scale, euler;
        bool shadowed;
    };
    // The camera stands at z = -10, so the crate at z = 5 is 15 m ahead, within the shadow
    // distance of 40, and the board at z = 80 is 90 m ahead, beyond it. The sea floor's bounding
    // sphere has a radius of about half of sqrt(1200² + 900²) = 750 m, which is why a sphere test
    // alone would give the wrong answer.
    const std::vector<Case> cases = {
        {"a crate in front of the camera", {0, 0, 5}, {1, 1, 1}, {0, 0, 0}, true},
        {"a floor under the camera", {0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, true},
        // Its bounding sphere (hundreds of metres) would reach the box; the slab itself is far below.
        {"a sea floor 70 m down", {0, -70, 0}, {1200, 1, 900}, {0, 0, 0}, false},
        {"a cloud 150 m ahead", {0, 20, 170}, {20, 6, 10}, {0, 0, 0}, false},
        {"a tilted board 1 m thick 90 m ahead", {-40, 2, 80}, {1, 30, 1}, {0, 0, 40}, false},
    };
    auto m = StandardMaterial();
    for (const Case& c : cases) {
        // One renderer per case, so batches[0] is sure to be the one under test.
        Reset();
        AddCamera({0, 2, -10});
        auto& light = GameObject::Create("Sun").AddComponent<Light>();
        light.transform().SetEulerAngles({50, 30, 0});
        light.shadowDistance = 40;
        MeshRenderer& r = Add(cube, m, c.position);
        r.transform().SetLocalScale(c.scale);
        r.transform().SetEulerAngles(c.euler);
        const RenderPass& pass = Draw();
        ASSERT_EQ(pass.opaque.batches.size(), 1u) << c.what;
        EXPECT_EQ(pass.opaque.batches[0].shadowed, c.shadowed) << c.what;
        light.shadows = false;
        const RenderPass& dark = Draw();
        ASSERT_EQ(dark.opaque.batches.size(), 1u) << c.what;
        EXPECT_FALSE(dark.opaque.batches[0].shadowed) << c.what;
    }

    // Renderers on either side of the box don't share a batch.
    Reset();
    AddCamera({0, 2, -10});
    GameObject::Create("Sun").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});
    // Near, far, near: the two near ones must still join up, giving two batches rather than three.
    // Which batch comes first is left open, so the checks use the sum and the inequality.
    Add(cube, m, {0, 0, 5});
    Add(cube, m, {0, -70, 200});
    Add(cube, m, {1, 0, 5});
    const RenderPass& both = Draw();
    ASSERT_EQ(both.opaque.batches.size(), 2u);
    EXPECT_EQ(both.opaque.batches[0].instanceCount + both.opaque.batches[1].instanceCount, 3);
    EXPECT_NE(both.opaque.batches[0].shadowed, both.opaque.batches[1].shadowed);
}

// Beyond its distance a renderer draws its distant mesh, and casts it at any distance; opaque
// instances of a batch go nearest the camera first.
TEST_F(RendererTest, FarRenderersDrawTheirDistantMeshAndNearerInstancesComeFirst) {
    AddCamera({0, 0, -10});
    GameObject::Create("Sun").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});
    auto cube = MeshPrimitives::Box(), coarse = MeshPrimitives::Box();
    auto m = StandardMaterial();
    // From the camera at z = -10 these are 40, 12, 22 and 5 m away. With the switch at 20 m, two
    // draw the coarse mesh and two the cube; the renderer added next makes the cubes three.
    for (float z : {30.0f, 2.0f, 12.0f, -5.0f}) Add(cube, m, {0, 0, z}).SetDistantMesh(coarse, 20.0f);
    Add(cube, m, {1, 0, 40});  // no distant mesh: always the mesh
    const RenderPass& pass = Draw();
    // Sums over batches, since one mesh may be spread over several, for instance inside and
    // outside the shadow box.
    auto countOf = [](const DrawList& list, const Mesh* mesh) {
        int n = 0;
        for (const auto& b : list.batches)
            if (b.mesh == mesh) n += b.instanceCount;
        return n;
    };
    EXPECT_EQ(countOf(pass.opaque, cube.get()), 3);
    EXPECT_EQ(countOf(pass.opaque, coarse.get()), 2);  // 22 and 40 m away
    EXPECT_EQ(countOf(pass.shadowCasters, cube.get()), 1);  // shadows: the distant mesh whenever there is one
    // The number of casters isn't fixed here, so the total is worked out as vectors divided by
    // vectors per instance. The one cube and the coarse meshes must account for all of it.
    EXPECT_EQ(countOf(pass.shadowCasters, coarse.get()) + 1, static_cast<int>(pass.shadowCasters.instances.size()) /
                                                                 pass.shadowCasters.batches.front().instanceStride);
    // Instances of a batch lie one stride apart from firstVector, and offset 3 is the translation.
    // Added as z = 2, -5, 40, the cubes must come out as -5, 2, 40, nearest first.
    for (const auto& b : pass.opaque.batches) {
        if (b.mesh != cube.get()) continue;
        std::vector<float> zs;
        for (int i = 0; i < b.instanceCount; ++i)
            zs.push_back(pass.opaque.instances[static_cast<size_t>(b.firstVector + i * b.instanceStride + 3)].z);
        EXPECT_EQ(zs, (std::vector<float>{-5, 2, 40}));
    }

    // Round primitives carry their own coarse version, chosen by distance in their own radii.
    auto sphere = Meshes::Get("Sphere");
    ASSERT_TRUE(sphere && sphere->distant);
    EXPECT_LT(sphere->distant->indexCount(), sphere->indexCount());
    Add(sphere, m, {0, 0, 0});                                          // 10 m: 11.5 radii
    Add(sphere, m, {0, 0, 20}).transform().SetLocalScale({2, 2, 2});    // 30 m: 17 radii
    Add(sphere, m, {0, 0, 40});                                         // 50 m: 58 radii
    // Scaling by 2 doubles the radius, so the sphere at 30 m still gets the fine mesh while the
    // unscaled one at 50 m gets the coarse one. The radius behind these figures is half the
    // diagonal of a unit box, about 0.87, not 0.5.
    const RenderPass& spheres = Draw();
    EXPECT_EQ(countOf(spheres.opaque, sphere.get()), 2);
    EXPECT_EQ(countOf(spheres.opaque, sphere->distant.get()), 1);
}

// The outward test compares a triangle's normal with the direction from the origin to its centre,
// which holds for convex shapes around the origin, as these are.
TEST_F(RendererTest, PrimitivesFaceOutwardsWithMatchingNormals) {
    const std::vector<std::shared_ptr<Mesh>> meshes = {MeshPrimitives::Box(), MeshPrimitives::Sphere(), MeshPrimitives::Capsule(),
                                                       MeshPrimitives::Cylinder(), MeshPrimitives::HexPrism()};
    for (const auto& mesh : meshes) {
        int inward = 0, disagreeing = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const glm::vec3 a = mesh->positions[mesh->indices[i]], b = mesh->positions[mesh->indices[i + 1]],
                            c = mesh->positions[mesh->indices[i + 2]];
            const glm::vec3 n = glm::cross(b - a, c - a);
            // The cross product's length is twice the triangle's area. Triangles collapsed to a
            // line or point have no usable direction and would be miscounted.
            if (glm::length(n) < 1e-9f) continue;  // poles
            if (glm::dot(n, (a + b + c) / 3.0f) <= 0) ++inward;
            if (glm::dot(n, mesh->normals[mesh->indices[i]]) <= 0) ++disagreeing;
        }
        EXPECT_EQ(inward, 0) << mesh->name;
        EXPECT_EQ(disagreeing, 0) << mesh->name;
    }
    // The plane passes through the origin, so the centre test above would yield zero. Its first
    // triangle must face up instead.
    auto plane = MeshPrimitives::Plane();
    const glm::vec3 n = glm::cross(plane->positions[plane->indices[1]] - plane->positions[plane->indices[0]],
                                   plane->positions[plane->indices[2]] - plane->positions[plane->indices[0]]);
    EXPECT_GT(n.y, 0);
    EXPECT_EQ(plane->bounds().max, glm::vec3(5, 0, 5));
}

TEST_F(RendererTest, MaterialFilesGiveEachValueItsType) {
    AssetDatabase::SetRoot(KERFUZZ_FIXTURES_DIR "/render");
    // Loaded materials are cached by name; clearing makes the names below load from the fixture
    // root. The clear at the end keeps the fixtures out of later tests.
    Materials::Clear();
    auto m = Materials::Get("Belt");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"UNLIT", "USE_COLOR_MASK"}));
    EXPECT_EQ(m->renderQueue, 2450);
    EXPECT_EQ(m->GetColor(Shader::PropertyToID("_Color")), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m->GetFloat(Shader::PropertyToID("_Glossiness")), 0.25f);
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), glm::vec2(0, 0.5f));
    EXPECT_EQ(m->GetTextureScale("_MainTex"), glm::vec2(2, 2));
    // Matrices are indexed by column, so [3] is the translation.
    EXPECT_EQ(m->properties().GetMatrix(Shader::PropertyToID("_Warp"))[3], glm::vec4(4, 5, 6, 1));

    ScopedLogCapture log;
    auto bad = Materials::Get("BadProperty");
    ASSERT_TRUE(bad);  // the rest of the file still counts
    EXPECT_FALSE(bad->HasProperty("_Color"));
    EXPECT_FLOAT_EQ(bad->GetFloat(Shader::PropertyToID("_Glossiness")), 0.5f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "'_Color'"));
    // The path leads back to the Belt file that loaded above, so it is the form of the name that
    // is refused, not a missing file.
    EXPECT_FALSE(Materials::Get("../materials/Belt"));
    EXPECT_FALSE(Materials::Get("Missing"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Material 'Missing' not found"));

    // Values of the wrong type or out of range: one error each, the defaults stay, nothing throws.
    log->Clear();
    auto wrong = Materials::Get("WrongTypes");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->shader(), Shader::Find("Standard"));
    EXPECT_TRUE(wrong->shaderKeywords().empty());
    EXPECT_EQ(wrong->renderQueue, 2000);
    EXPECT_FALSE(wrong->HasProperty("_Color"));
    EXPECT_FALSE(wrong->HasProperty("_Glossiness"));
    EXPECT_FLOAT_EQ(wrong->GetFloat(Shader::PropertyToID("_Metallic")), 0.5f);
    for (const char* field : {"field \"shader\"", "field \"keywords\"", "field \"renderQueue\"", "property '_Color'", "property '_Glossiness'"})
        EXPECT_EQ(log->Count(LogLevel::Error, std::string("materials/WrongTypes.json: ") + field), 1) << field;
    // Together with the loop above, which finds each of the five once, this rules out any further
    // error.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 5);
    // Unlike a wrong type, a file that doesn't parse yields no material at all.
    EXPECT_FALSE(Materials::Get("OutOfRange"));
    EXPECT_EQ(log->Count(LogLevel::Error, "materials/OutOfRange.json: invalid JSON"), 1);
    Materials::Clear();
}

TEST_F(RendererTest, MeshAndFloatTextureFilesRoundTripAndBrokenFilesAreRefused) {
    const std::string dir = ::testing::TempDir();
    auto capsule = MeshPrimitives::Capsule();
    ASSERT_TRUE(capsule->WriteFile(dir + "/capsule.kzmesh"));
    auto read = Mesh::ReadFile(dir + "/capsule.kzmesh");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->positions, capsule->positions);
    EXPECT_EQ(read->indices, capsule->indices);
    EXPECT_EQ(read->uvs, capsule->uvs);
    EXPECT_EQ(read->bounds().min, capsule->bounds().min);

    Texture t(3, 2, TextureFormat::RGBAFloat);
    // A negative value and values above 1 must come back unclamped; all of them are exact in a
    // float, so plain equality will do.
    t.SetPixel(2, 1, {1.5f, -2, 3.25f, 1});
    ASSERT_TRUE(t.WriteFloatFile(dir + "/t.kzft"));
    auto back = Texture::ReadFloatFile(dir + "/t.kzft");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixel(2, 1), glm::vec4(1.5f, -2, 3.25f, 1));

    // Opened lazily: the size at once, the pixels when asked for, again after being let go; once
    // written, the texture keeps its own pixels.
    auto lazy = Texture::OpenFloatFile(dir + "/t.kzft");
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->width(), 3);
    EXPECT_EQ(lazy->height(), 2);
    EXPECT_EQ(lazy->GetPixel(2, 1), glm::vec4(1.5f, -2, 3.25f, 1));
    lazy->ReleasePixels();
    // 3 x 2 pixels of 4 floats make 24. The const view only reads, so the pixels can be released
    // again.
    EXPECT_TRUE(std::as_const(*lazy).floats().size() == 24u);
    lazy->ReleasePixels();
    // Writing one pixel brings in the others from the file first: after the release, which now
    // keeps everything, (0, 0) is 7 and (2, 1) still has the file's value.
    lazy->SetPixel(0, 0, {7, 7, 7, 7});
    lazy->ReleasePixels();
    EXPECT_EQ(lazy->GetPixel(0, 0), glm::vec4(7));
    EXPECT_EQ(lazy->GetPixel(2, 1), glm::vec4(1.5f, -2, 3.25f, 1));

    // Streamed from the file: the rows below the empty top ones, read in strips; a file that changed
    // since reads as zeros with an error.
    Texture tall(2, 5, TextureFormat::RGBAFloat);
    tall.SetPixel(1, 0, {1, 2, 3, 4});
    tall.SetPixel(0, 2, {0, 0, -0.5f, 0});
    ASSERT_TRUE(tall.WriteFloatFile(dir + "/tall.kzft"));
    auto streamed = Texture::OpenFloatFile(dir + "/tall.kzft");
    ASSERT_TRUE(streamed && streamed->streamsFromFile());
    // Rows 0 and 2 hold data, rows 3 and 4 are zero, so three rows count.
    EXPECT_EQ(streamed->dataRows(), 3);
    EXPECT_EQ(streamed->height(), 5);
    std::vector<float> rows;
    // The arguments are first row and number of rows. A row is 2 x 4 = 8 floats, so pixel (1, 0)
    // starts at index 4 and the blue of (0, 2) is at 2 * 8 + 2 = 18.
    ASSERT_TRUE(streamed->ReadRows(0, 3, rows));
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[4], 1.0f);
    EXPECT_EQ(rows[7], 4.0f);
    EXPECT_EQ(rows[18], -0.5f);
    ASSERT_TRUE(streamed->ReadRows(4, 9, rows));  // clamped to the height
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_TRUE(std::as_const(tall).ReadRows(2, 1, rows));  // pixels in memory
    EXPECT_EQ(rows[2], -0.5f);
    // A texture held in memory reports its full height, though its top rows are empty too.
    EXPECT_EQ(tall.dataRows(), 5);
    // Replaces the file under the open texture with one of another size, 3 x 2 instead of 2 x 5.
    ASSERT_TRUE(t.WriteFloatFile(dir + "/tall.kzft"));
    {
        ScopedLogCapture changed;
        EXPECT_FALSE(streamed->ReadRows(0, 3, rows));
        // A failed read still fills the buffer to the size asked for, so no values of the earlier
        // read remain in it.
        EXPECT_EQ(rows, std::vector<float>(24, 0.0f));
        EXPECT_EQ(changed->Count(LogLevel::Error, "its file changed or went"), 1);
    }

    // A picture read from a file lets go of its pixels and reads them again; one written to keeps them.
    Image picture(2, 2);
    picture.pixels[0] = 10;  // top left, red
    ASSERT_TRUE(picture.WritePng(dir + "/p.png"));
    auto png = Texture::ReadPngFile(dir + "/p.png");
    ASSERT_TRUE(png);
    // An Image keeps its top row first and a Texture its bottom row first. At 2 pixels of 4 bytes
    // a row, the picture's byte 0 is at 8 in the texture, and its byte 8 at 0.
    const size_t bottomLeft = 0, topLeft = 2 * 4;  // rows bottom-up
    EXPECT_EQ(std::as_const(*png).bytes()[topLeft], 10);
    png->ReleasePixels();
    EXPECT_EQ(std::as_const(*png).bytes().size(), 16u);
    EXPECT_EQ(std::as_const(*png).bytes()[topLeft], 10);
    EXPECT_EQ(std::as_const(*png).bytes()[bottomLeft], picture.pixels[8]);
    png->ReleasePixels();
    {
        ScopedLogCapture changed;
        // The pixels were released just before, so the next access has to go to the file, which is
        // now 3 x 1. It gets 255 and one error instead of the old 10.
        ASSERT_TRUE(Image(3, 1).WritePng(dir + "/p.png"));
        EXPECT_EQ(std::as_const(*png).bytes()[topLeft], 255);
        EXPECT_EQ(changed->Count(LogLevel::Error, "its file changed or went"), 1);
    }
    // Access through the non-const bytes() counts as writing, so the release that follows keeps
    // the pixels instead of going back to the changed file.
    png->bytes()[0] = 7;
    png->ReleasePixels();
    EXPECT_EQ(std::as_const(*png).bytes()[0], 7);

    ScopedLogCapture log;
    EXPECT_FALSE(Mesh::ReadFile(KERFUZZ_FIXTURES_DIR "/render/meshes/Truncated.kzmesh"));
    // A file that exists but holds a mesh: both ways of opening a float texture must refuse it,
    // the lazy one at once rather than at the first read.
    EXPECT_FALSE(Texture::ReadFloatFile(dir + "/capsule.kzmesh"));
    EXPECT_FALSE(Texture::OpenFloatFile(dir + "/capsule.kzmesh"));
    EXPECT_FALSE(Meshes::Get("NoSuchMesh"));
    EXPECT_FALSE(Meshes::Get("NoSuchMesh"));
    EXPECT_EQ(log->Count(LogLevel::Error, "Mesh 'NoSuchMesh' not found"), 1);  // reported once
    std::filesystem::remove(dir + "/capsule.kzmesh");
    std::filesystem::remove(dir + "/t.kzft");
    std::filesystem::remove(dir + "/tall.kzft");
    std::filesystem::remove(dir + "/p.png");
}

// The recording backend is headless and its ReadPixels fails, so the call must return false and
// log the reason.
TEST_F(RendererTest, ScreenshotWithoutAWindowIsAnError) {
    ScopedLogCapture log;
    EXPECT_FALSE(Renderer::Get().SaveScreenshot(::testing::TempDir() + "/none.png"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Can't take a screenshot"));
}

}  // namespace
}  // namespace Engine
