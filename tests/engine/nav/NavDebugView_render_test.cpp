// The F3 view draws the mesh, its links and the agents' paths over the scene.
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/RenderFixture.h"

namespace {

// Renders a small walkable scene from above and counts pixels near the debug view's colours,
// before and after F3 is pressed. A simulated key reaches the view only when a frame runs, so key
// changes, frames and captured images alternate in a fixed order. The fixture installs input and
// navigation on top of the render setup and takes them down in reverse.
class NavDebugViewTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it must be checked here.
        // TearDown still runs after a skip, which is why it tests windowOpen_.
        if (IsSkipped()) return;
        Engine::Input::Install();
        Engine::Navigation::Install(true);
    }
    void TearDown() override {
        if (windowOpen_) {
            // Surfaces and agents are destroyed while navigation still exists, and only then is it
            // shut down.
            ResetWorld();
            Engine::Navigation::Shutdown();
            Engine::Input::Reset();
        }
        RenderTest::TearDown();
    }
    /// Pixels close to `colour` (8-bit steps).
    static int Count(const Engine::Image& image, glm::vec3 colour, int tolerance = 40) {
        // Colours from 0 to 1 are scaled to bytes: green 0.85 becomes 216 and matches 176 to 255.
        // Alpha is ignored, and the casts to int keep the difference from wrapping.
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const glm::u8vec4 p = image.At(x, y);
                bool near = true;
                for (int i = 0; i < 3; ++i)
                    near = near && std::abs(static_cast<int>(p[i]) - static_cast<int>(colour[i] * 255)) <= tolerance;
                n += near;
            }
        return n;
    }
};

TEST_F(NavDebugViewTest, F3ShowsTheMeshLinksAndPaths) {
    auto& course = Engine::GameObject::Create("Course");
    // Each pad is 9 wide, so they cover x from -10 to -1 and from 1 to 10, with their tops at y =
    // 0. The link spans the gap of 2 between them.
    for (float x : {-5.5f, 5.5f}) {
        auto& pad = Engine::GameObject::Create("Pad");
        pad.transform().SetParent(&course.transform());
        pad.transform().SetPosition({x, -0.5f, 0});
        pad.AddComponent<Engine::BoxCollider>().SetSize({9, 1, 6});
    }
    auto& link = Engine::GameObject::Create("Link");
    link.transform().SetParent(&course.transform());
    auto& l = link.AddComponent<Engine::OffMeshLink>();
    l.startPoint = {-1, 0, 0};
    l.endPoint = {1, 0, 0};
    auto& surface = course.AddComponent<Engine::NavMeshSurface>();
    surface.buildOnStart = false;
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& agentObject = Engine::GameObject::Create("Agent");
    agentObject.transform().SetPosition({-8, 0, 2});
    auto& agent = agentObject.AddComponent<Engine::NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination({-3, 0, -2}));  // stays on its pad, clear of the link

    // Pitched by 90 degrees, the camera looks straight down, and the black background adds no
    // pixels to the counts.
    Engine::Camera& cam = AddCamera({0, 16, 0}, {90, 0, 0});
    cam.clearFlags = Engine::CameraClearFlags::SolidColor;
    cam.backgroundColor = {0, 0, 0, 1};
    Engine::Loop::RunFrames(2);
    const glm::vec3 edge(0.1f, 0.85f, 1.0f), link_(1.0f, 0.55f, 0.1f), path(1.0f, 0.95f, 0.2f);
    const Engine::Image off = Frame();
    EXPECT_EQ(Count(off, edge), 0);

    // The view toggles on the press, so it stays shown after the release; the release is also
    // needed for the later press to count as a new one.
    Engine::Input::SetKey(Engine::KeyCode::F3, true);
    Engine::Loop::RunFrames(1);
    Engine::Input::SetKey(Engine::KeyCode::F3, false);
    Engine::Loop::RunFrames(1);
    ASSERT_TRUE(Engine::Navigation::DebugViewShown());
    const Engine::Image on = Frame();
    EXPECT_GT(Count(on, edge), 200) << "the mesh's outline";
    EXPECT_GT(Count(on, link_), 5) << "the link over the gap";
    EXPECT_GT(Count(on, path), 20) << "the agent's path";
    // The outline runs along the pads' eroded edges, not through the gap.
    const glm::u8vec4 gap = PixelAt(on, cam, {0, 0, 2.5f});
    // The outline's blue is near 255, so a low value means no edge here. The point lies off the
    // link, which runs along z = 0.
    EXPECT_LT(gap.b, 100);

    Engine::Input::SetKey(Engine::KeyCode::F3, true);
    Engine::Loop::RunFrames(1);
    EXPECT_FALSE(Engine::Navigation::DebugViewShown());
}

}  // namespace
