/*
 * Tests the container that creates services, connects them through Inject and runs their
 * initialize, tick and dispose roles. Tests bind types first, then call Build, then resolve and
 * check what came out. The lifecycle tests read the order of calls from g_journal, a global list
 * that the services write to and the tests clear between phases. Pooled cells live in another
 * global, g_cells, which the pool tests empty before they build a container. The last test covers
 * the helpers that turn types into names.
 */
#include "engine/di/Container.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/di/Factory.h"
#include "engine/di/MemoryPool.h"

namespace {

using Engine::Container;
using Engine::LogLevel;

// Global so that destructors can still write to it while the container is going away. Clearing it
// between phases keeps each comparison to the calls of one phase.
std::vector<std::string> g_journal;

// A service with every role; each call is written into the journal under its name.
struct Journaled : Engine::IInitializable, Engine::ITickable, Engine::IDisposable {
    explicit Journaled(std::string n) : name(std::move(n)) {}
    // Members are destroyed after the destructor body, so name can still be read here.
    ~Journaled() override { g_journal.push_back("destroy " + name); }
    void Initialize() override { g_journal.push_back("init " + name); }
    void Tick() override { g_journal.push_back("tick " + name); }
    void Dispose() override { g_journal.push_back("dispose " + name); }
    std::string name;
};
// A and B are separate types because bindings are keyed by type; a second binding of one type
// would be refused.
struct ServiceA : Journaled {
    ServiceA() : Journaled("A") {}
};
struct ServiceB : Journaled {
    ServiceB() : Journaled("B") {}
};

// Only tickable: must be ticked but never initialised or disposed.
struct TickOnly : Engine::ITickable {
    void Tick() override { g_journal.push_back("tick T"); }
};

struct Settings {
    int value = 0;
};

class LifecycleInstaller : public Engine::Installer {
public:
    // TickOnly sits between the two full services, so the tick order A, T, B shows that binding
    // order holds across services with different roles.
    void InstallBindings(Container& c) override {
        c.BindSingle<ServiceA>();
        c.BindSingle<TickOnly>();
        c.BindSingle<ServiceB>();
    }
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal.clear(); }
    // As a fixture member the capture outlives the containers local to a test body, so it also
    // records what they log while being destroyed.
    Engine::ScopedLogCapture log;
};

TEST_F(ContainerTest, LifecycleFollowsBindingOrderAndDisposesInReverse) {
    {
        Container c;
        LifecycleInstaller installer;
        c.Install(installer);
        // The container is a local, so this global pointer must be cleared when it dies; the test
        // never does so itself and expects null after the scope ends.
        Container::SetCurrent(&c);
        c.Build();
        EXPECT_EQ(g_journal, (std::vector<std::string>{"init A", "init B"}));

        auto lines = log->Entries();
        std::vector<std::string> info;
        for (const auto& e : lines)
            if (e.level == LogLevel::Info) info.push_back(e.message);
        // TickOnly gives no line here because it has nothing to initialize.
        EXPECT_EQ(info, (std::vector<std::string>{"Initializing ServiceA", "Initializing ServiceB"}));

        g_journal.clear();
        c.Tick();
        c.Tick();
        EXPECT_EQ(g_journal, (std::vector<std::string>{"tick A", "tick T", "tick B", "tick A", "tick T", "tick B"}));

        g_journal.clear();
        // The second Dispose must add nothing: the journal below holds each service once, in
        // reverse binding order.
        c.Dispose();
        c.Dispose();
        c.Tick();  // nothing ticks once disposed
        EXPECT_EQ(g_journal, (std::vector<std::string>{"dispose B", "dispose A"}));
        // Emptied just before the scope ends, so the next check sees only what the destructor
        // does. It finds no dispose entries, since disposal has already happened.
        g_journal.clear();
    }
    EXPECT_EQ(g_journal, (std::vector<std::string>{"destroy B", "destroy A"}));
    EXPECT_EQ(Container::Current(), nullptr);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 0);
}

TEST_F(ContainerTest, DestroyingABuiltContainerDisposesFirst) {
    {
        Container c;
        c.BindSingle<ServiceA>();
        c.BindSingle<ServiceB>();
        c.Build();
        // Drops the init entries. No Dispose is called in this test, so the dispose entries below
        // come from the container's destructor.
        g_journal.clear();
    }
    // Both services are disposed before either is destroyed, so a service can still reach another
    // one during its own Dispose.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"dispose B", "dispose A", "destroy B", "destroy A"}));
}

// Two services that refer to each other; each checks in Initialize that the whole graph is wired.
struct Left;
struct Right;
struct Left : Engine::IInitializable {
    Right* right = nullptr;
    bool sawWiredGraph = false;
    // Stores only the address. Right may not have been injected yet at this point, so reading its
    // members has to wait until Initialize.
    void Inject(Container& c) { right = &c.Resolve<Right>(); }
    // Defined below Right, because the body reads Right's members and needs the complete type.
    void Initialize() override;
};
struct Right {
    Left* left = nullptr;
    const Settings* settings = nullptr;
    void Inject(Container& c) {
        left = &c.Resolve<Left>();
        settings = &c.Resolve<Settings>();
    }
};
// A null right ends the test at once and gives false. The rest is true only if Right has also been
// injected, so the flag shows that all injection came before the first Initialize.
void Left::Initialize() { sawWiredGraph = right && right->left == this && right->settings; }

// A cycle like this works because every single exists before any Inject runs: Left can ask for
// Right even though Left was bound first.
TEST_F(ContainerTest, CyclicReferencesResolveAndInitializeSeesThemWired) {
    Container c;
    auto settings = std::make_shared<Settings>();
    c.BindSingle<Left>();  // bound before what it needs
    c.BindSingle<Right>();
    c.BindInstance(settings);
    EXPECT_EQ(&c.Resolve<Settings>(), settings.get());  // instances are reachable before Build
    EXPECT_EQ(c.TryResolve<Left>(), nullptr);          // singles are not
    c.Build();

    auto& left = c.Resolve<Left>();
    auto& right = c.Resolve<Right>();
    EXPECT_EQ(left.right, &right);
    EXPECT_EQ(right.left, &left);
    EXPECT_EQ(right.settings, settings.get());
    EXPECT_TRUE(left.sawWiredGraph);
}

struct IFoo {
    virtual ~IFoo() = default;
    virtual int Foo() const = 0;
};
struct IBar {
    virtual ~IBar() = default;
    virtual int Bar() const = 0;
};
struct Padding {
    virtual ~Padding() = default;
    long pad = 1;
};
// Several bases so the interface pointers differ from the class pointer.
struct Multi : Padding, IFoo, IBar, Engine::IInitializable {
    // A counter rather than a flag, so that a second Initialize call would show up as 2.
    int initialized = 0;
    int Foo() const override { return 1; }
    int Bar() const override { return 2; }
    void Initialize() override { ++initialized; }
};

TEST_F(ContainerTest, OneInstanceUnderItsClassAndEachInterface) {
    Container c;
    c.BindSingle<Multi, IFoo, IBar, Engine::IInitializable>();
    c.Build();
    auto& multi = c.Resolve<Multi>();
    // static_cast moves the pointer to the IFoo part inside Multi, which lies at a different
    // address from the object itself. Handing out the class address under the interface type would
    // fail here.
    EXPECT_EQ(&c.Resolve<IFoo>(), static_cast<IFoo*>(&multi));
    EXPECT_EQ(&c.Resolve<IBar>(), static_cast<IBar*>(&multi));
    EXPECT_EQ(c.Resolve<IFoo>().Foo(), 1);
    EXPECT_EQ(c.Resolve<IBar>().Bar(), 2);
    EXPECT_EQ(multi.initialized, 1);  // listing a role explicitly does not call it twice
    EXPECT_EQ(c.TryResolve<Engine::IInitializable>(), nullptr);  // roles are not lookup keys
}

// Each refused call must log an error and change nothing, so the first binding of a type still
// wins after Build.
TEST_F(ContainerTest, RefusedBindingsLeaveTheFirstInPlace) {
    Container c;
    auto first = std::make_shared<Settings>();
    c.BindInstance(first);
    c.BindInstance(std::make_shared<Settings>());
    c.BindSingle<Multi, IFoo>();
    c.BindSingle<Multi>();
    // An empty shared_ptr is refused when it is bound, so the mistake is reported here and not at
    // some later Resolve.
    c.BindInstance(std::shared_ptr<ServiceA>());
    c.Build();
    c.BindSingle<Left>();
    c.Build();

    EXPECT_EQ(&c.Resolve<Settings>(), first.get());
    EXPECT_EQ(log->Count(LogLevel::Error, "Settings is already bound"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "Multi is already bound"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "empty instance of (anonymous namespace)::ServiceA"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "Cannot bind (anonymous namespace)::Left: the container is already built"),
              1);
    // One of the two comes from binding Left after Build and the other from the second Build.
    EXPECT_EQ(log->Count(LogLevel::Error, "already built"), 2);
    EXPECT_FALSE(c.IsBound<Left>());
    // Still 1, so the second Build did not run Initialize again.
    EXPECT_EQ(c.Resolve<Multi>().initialized, 1);
}

struct Unbound {};

TEST_F(ContainerTest, UnboundTypeIsNullOrFatal) {
    Container c;
    c.BindSingle<Left>();
    EXPECT_EQ(c.TryResolve<Unbound>(), nullptr);
    // EXPECT_DEATH runs the call in a child process, so the test goes on afterwards with its
    // container intact. The pattern is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(c.Resolve<Unbound>(), "\\(anonymous namespace\\)::Unbound is not bound");
    // Left is known but its instance is made only by Build, so the message differs from the one
    // for a type that was never bound.
    EXPECT_DEATH(c.Resolve<Left>(), "Left is bound but not built yet");
}

// A product made after start-up: constructor arguments plus injected services.
struct Countdown {
    explicit Countdown(int s) : seconds(s) {}
    int seconds;
    Settings* settings = nullptr;
    void Inject(Container& c) { settings = &c.Resolve<Settings>(); }
    // The template takes the product first and then its constructor arguments, so Create(5) ends
    // up as Countdown(5). A nested class gives each product its own factory type to bind and
    // resolve.
    class Factory : public Engine::Factory<Countdown, int> {};
};

TEST_F(ContainerTest, FactoryMakesInjectedProducts) {
    Container c;
    auto settings = std::make_shared<Settings>();
    c.BindInstance(settings);
    c.BindFactory<Countdown::Factory>();
    c.Build();

    auto& factory = c.Resolve<Countdown::Factory>();
    // Each Create returns a new object holding its own argument, and Inject has already run by the
    // time it is returned.
    auto a = factory.Create(5);
    auto b = factory.Create(9);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->seconds, 5);
    EXPECT_EQ(b->seconds, 9);
    EXPECT_EQ(a->settings, settings.get());

    Countdown::Factory loose;  // not bound: still makes products, but says they are not injected
    EXPECT_EQ(loose.Create(1)->settings, nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error, "factory is not bound"), 1);
}

// Pooled view: items live in `g_cells` (standing in for the scene that owns copies of a template).
struct Cell {
    int id = 0;
    const Settings* settings = nullptr;
    bool active = false;
    int level = -1;
    void Inject(Container& c) { settings = &c.Resolve<Settings>(); }
    // Spawn passes its argument on to OnSpawned. OnDespawned leaves level alone, so an idle cell
    // keeps its old level until the next spawn overwrites it. The overrides are private, but the
    // base class still reaches them as virtual calls.
    class Pool : public Engine::MemoryPool<Cell, int> {
        void OnCreated(Cell& cell) override { cell.active = false; }
        void OnSpawned(Cell& cell, int level) override {
            cell.active = true;
            cell.level = level;
        }
        void OnDespawned(Cell& cell) override { cell.active = false; }
    };
};
// A deque keeps its elements in place when more are added at the end. The pool holds plain
// pointers to these cells, and a growing vector would leave them dangling.
std::deque<Cell> g_cells;
Cell* MakeCell() {
    g_cells.emplace_back();
    // Taken after the cell is added, so ids start at 1.
    g_cells.back().id = static_cast<int>(g_cells.size());
    return &g_cells.back();
}

// Spawns from the pool in Initialize, as the battle pass screens do.
struct PoolUser : Engine::IInitializable {
    Cell::Pool* pool = nullptr;
    std::size_t madeBeforeInitialize = 0;
    void Inject(Container& c) { pool = &c.Resolve<Cell::Pool>(); }
    void Initialize() override {
        // Must be read before Spawn, which can itself make a cell when none is idle and would then
        // hide a pool that was not filled.
        madeBeforeInitialize = g_cells.size();
        pool->Spawn(1);
    }
};

TEST_F(ContainerTest, PoolIsFilledBeforeInitializeAndReusesReturnedItems) {
    g_cells.clear();
    Container c;
    // Bound before the pool it uses, so the count of 3 comes from filling pools ahead of every
    // Initialize and not from binding order.
    c.BindSingle<PoolUser>();
    c.BindInstance(std::make_shared<Settings>());
    c.BindPool<Cell::Pool>(3, &MakeCell);
    c.Build();

    auto& pool = c.Resolve<Cell::Pool>();
    EXPECT_EQ(pool.InitialSize(), 3u);
    EXPECT_EQ(c.Resolve<PoolUser>().madeBeforeInitialize, 3u);
    EXPECT_EQ(pool.NumTotal(), 3u);
    // The one active cell is the one that PoolUser spawned in Initialize.
    EXPECT_EQ(pool.NumActive(), 1u);
    for (const auto& cell : g_cells) EXPECT_EQ(cell.settings, &c.Resolve<Settings>());

    Cell* x = pool.Spawn(7);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->active);
    EXPECT_EQ(x->level, 7);
    pool.Despawn(x);
    EXPECT_FALSE(x->active);
    EXPECT_EQ(pool.Spawn(8), x);  // the returned item comes back first
    EXPECT_EQ(x->level, 8);

    // Two of the three cells are active by now: PoolUser's and x. This call takes the third, so
    // the next must make a fourth, and all four end up active.
    pool.Spawn(0);  // the last idle one
    Cell* grown = pool.Spawn(0);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(pool.NumTotal(), 4u);
    EXPECT_EQ(grown->settings, &c.Resolve<Settings>());  // items made later are injected too
    EXPECT_EQ(pool.NumActive(), 4u);
}

TEST_F(ContainerTest, PoolRefusesItemsItDidNotHandOut) {
    g_cells.clear();
    Container c;
    c.BindInstance(std::make_shared<Settings>());
    c.BindPool<Cell::Pool>(&MakeCell);  // the default initial size
    c.Build();
    auto& pool = c.Resolve<Cell::Pool>();
    // With g_cells also empty, this fixes the default at zero: no cell is made until the first
    // Spawn.
    EXPECT_EQ(pool.NumTotal(), Container::DefaultPoolInitialSize);
    EXPECT_TRUE(g_cells.empty());

    Cell* item = pool.Spawn(1);
    pool.Despawn(item);
    // The second return must not list the cell twice, or two later Spawn calls would hand out the
    // same one; that is why NumInactive stays 1.
    pool.Despawn(item);
    Cell stranger;
    pool.Despawn(&stranger);
    pool.Despawn(nullptr);
    EXPECT_EQ(pool.NumInactive(), 1u);
    EXPECT_EQ(pool.NumActive(), 0u);
    EXPECT_EQ(log->Count(LogLevel::Error, "is already back in its pool"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "does not belong to this pool"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "Cannot despawn a null"), 1);

    // A creator that fails leaves the pool as it was.
    Container broken;
    // The cast gives the lambda the return type Cell*. Settings is not bound in this container,
    // which does no harm because no cell is ever made and so none is injected.
    broken.BindPool<Cell::Pool>(2, [] { return static_cast<Cell*>(nullptr); });
    broken.Build();
    EXPECT_EQ(broken.Resolve<Cell::Pool>().Spawn(1), nullptr);
    EXPECT_EQ(broken.Resolve<Cell::Pool>().NumTotal(), 0u);
}

TEST(TypeNameTest, ShortNamesDropScopesButKeepTemplateArguments) {
    // Only scopes outside the angle brackets are dropped. Cutting the last case at its final "::"
    // would leave "pair<int, int> >".
    const std::pair<const char*, const char*> cases[] = {
        {"Kerfuzz::TimeUtils::Timer", "Timer"},
        {"EventManager", "EventManager"},
        {"Kerfuzz::BattlePassElementUI::Pool", "Pool"},
        {"Engine::MemoryPool<Kerfuzz::Cell, std::pair<int, int> >", "MemoryPool<Kerfuzz::Cell, std::pair<int, int> >"},
    };
    for (const auto& [full, brief] : cases) EXPECT_EQ(Engine::ShortTypeName(full), brief) << full;
    EXPECT_EQ(Engine::TypeName<Engine::Container>(), "Engine::Container");
}

}  // namespace
