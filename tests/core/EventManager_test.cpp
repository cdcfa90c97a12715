/*
 * Drives the event bus with callbacks that append text to a shared log, then compares that log
 * with the expected call order after each send. Small local event classes stand in for game
 * records, so base links, pointer offsets and changed values can be checked exactly. Later groups
 * cover refused duplicates, unsubscribing, changes made while a send is running, throwing
 * handlers, aliases and run-time class checks. The last tests go through the alias installer and
 * then through the list of game records, to show that each is delivered as its own class.
 */
#include "core/EventManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/Events.h"
#include "core/GameEventsInstaller.h"
#include "engine/core/Log.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Test-only event classes: a root, one extending it, and one extending it through a second
// base so that the record's address has to be adjusted.
struct Ping {
    int Value = 0;
};
// Shares no base with Ping, so it serves both as the wrong record type and as a second class that
// keeps its own subscribers.
struct Other {};
struct LoudPing : Ping {
    std::string Text;
};
// Gives OffsetPing a first base of non-zero size. The three doubles push its Ping part behind
// them, so a pointer to the whole object and a pointer to its Ping differ.
struct Padding {
    double Filler[3] = {1, 2, 3};
};
struct OffsetPing : Padding, Ping {};

}  // namespace

// A specialization has to sit in the namespace of its template, which is why the unnamed namespace
// closes above and opens again below. It must also come before the first use that would
// instantiate EventParent for this type.
template <>
struct EventParent<LoudPing> {
    using type = Ping;
};
// Only Ping is named as the parent. Padding is a C++ base but no event class, so the bus hierarchy
// does not know it.
template <>
struct EventParent<OffsetPing> {
    using type = Ping;
};

namespace {

using Log = std::vector<std::string>;

/// A subscriber with one method of each form; every call appends to a shared log.
struct Listener {
    // Not owned: it points at the fixture's log, which is shared so that calls on different
    // listeners land in one sequence.
    Log* log;
    std::string name;
    // What the bool methods return. True lets the send go on to the next priority group, false
    // ends it after the current group.
    bool result = true;

    void OnVoid() { log->push_back(name); }
    void OnPing(const Ping& e) { log->push_back(name + ":" + std::to_string(e.Value)); }
    // Logs before it increments, so the entry shows the value as received and later subscribers
    // see one more.
    void OnPingMutable(Ping& e) {
        log->push_back(name + ":" + std::to_string(e.Value));
        ++e.Value;
    }
    bool OnVoidResult() {
        log->push_back(name);
        return result;
    }
    // Const and returning bool at once, so binding it covers both variations of a method pointer.
    bool OnPingResult(const Ping& e) const {
        log->push_back(name + ":" + std::to_string(e.Value));
        return result;
    }
    void OnOther() { log->push_back(name + ":other"); }
};

// Free functions have no object to carry a log pointer, so they reach the log through this global.
// It is set only between SetUp and TearDown, and calling them outside a test would dereference
// null.
Log* g_freeLog = nullptr;
void FreeOnPing(const Ping& e) { g_freeLog->push_back("free:" + std::to_string(e.Value)); }
bool FreeOnPingResult() {
    g_freeLog->push_back("freeResult");
    return true;
}

// Gives each test a fresh bus and an empty log, so no subscription or entry carries over from one
// test to the next.
class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_freeLog = &log; }
    void TearDown() override { g_freeLog = nullptr; }

    // Each listener gets its own heap allocation because the bus is handed its address. Storing
    // listeners by value would move them when the vector grows, and the references returned
    // earlier would dangle.
    Listener& Make(std::string name, bool result = true) {
        listeners.push_back(std::make_unique<Listener>(Listener{&log, std::move(name), result}));
        return *listeners.back();
    }

    EventManager bus;
    Log log;
    std::vector<std::unique_ptr<Listener>> listeners;
};

// ---- priority groups and stopping ------------------------------------------------------------

struct Sub {
    const char* name;
    SubscribeTypeEnum type;
    bool result;  // false: a bool callback that asks to stop
};
// One row of the ordering table: the subscriptions in the order they are made, and the names
// expected in the log after one send.
struct OrderCase {
    const char* title;
    std::vector<Sub> subs;
    std::vector<std::string> expected;
};

// Googletest finds this overload by argument lookup and prints the title in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

// The base fixture is not parameterized, so the parameter interface is mixed in here for the
// ordering cases alone.
class EventManagerOrderTest : public EventManagerTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(EventManagerOrderTest, CallsGroupsInOrderAndStopsAfterAFalseGroup) {
    for (const Sub& s : GetParam().subs) {
        // A separate listener for each row entry: the same method on the same object would be
        // refused as a duplicate.
        Listener& l = Make(s.name, s.result);
        bus.Subscribe<Ping>(&l, &Listener::OnVoidResult, s.type);
    }
    bus.Send<Ping>();
    EXPECT_EQ(log, GetParam().expected);
}

using enum SubscribeTypeEnum;
// The Pre case shows the stopping rule: pre1 returns false, pre2 still runs because it is in the
// same group, and n and post are skipped. In the last case the numbers decide, not the names: -4
// goes before Normal and 5 after it, although "late" subscribed first.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventManagerOrderTest,
    ::testing::Values(
        OrderCase{"subscription order", {{"a", Normal, true}, {"b", Normal, true}, {"c", Normal, true}}, {"a", "b", "c"}},
        OrderCase{"groups by priority",
                  {{"post", Post, true}, {"n1", Normal, true}, {"pre", Pre, true}, {"n2", Normal, true}},
                  {"pre", "n1", "n2", "post"}},
        OrderCase{"false in Pre stops later groups, not its own",
                  {{"pre1", Pre, false}, {"n", Normal, true}, {"pre2", Pre, true}, {"post", Post, true}},
                  {"pre1", "pre2"}},
        OrderCase{"false in Normal stops Post", {{"n1", Normal, true}, {"n2", Normal, false}, {"n3", Normal, true}, {"post", Post, true}},
                  {"n1", "n2", "n3"}},
        OrderCase{"false in the last group changes nothing", {{"pre", Pre, true}, {"post", Post, false}}, {"pre", "post"}},
        OrderCase{"values outside the named ones sort too",
                  {{"late", static_cast<SubscribeTypeEnum>(5), true}, {"early", static_cast<SubscribeTypeEnum>(-4), true},
                   {"n", Normal, true}},
                  {"early", "n", "late"}}),
    [](const auto& testCase) {
        // Test names may hold only letters, digits and underscores, so "groups by priority"
        // becomes "groups_by_priority". Titles must still differ after this replacement.
        std::string s = testCase.param.title;
        // The cast below matters because isalnum is undefined for negative values other than EOF,
        // which a plain char can hold.
        for (char& c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

// ---- callback forms ----------------------------------------------------------------------------

TEST_F(EventManagerTest, EveryFormReceivesTheSameRecordByReference) {
    Listener& l = Make("m");
    bus.Subscribe<Ping>(&l, &Listener::OnVoid);
    bus.Subscribe<Ping>(&l, &Listener::OnPingMutable);  // adds one for the next subscribers
    bus.Subscribe<Ping>(&l, &Listener::OnPing);
    bus.Subscribe<Ping>(&l, &Listener::OnPingResult);  // const method, bool form
    bus.Subscribe<Ping>(&FreeOnPing);
    bus.Subscribe<Ping>(&FreeOnPingResult);
    // This lambda uses the listener as its key, although four of that listener's methods are
    // already subscribed. It is still accepted as a separate subscription.
    bus.Subscribe<Ping>(&l, [&](Ping& e) { log.push_back("lambda:" + std::to_string(e.Value)); });

    // OnVoid logs no value, OnPingMutable logs 7 and raises it to 8, and each later callback that
    // prints a value shows 8. A copy per subscriber would have left them at 7.
    Ping record{.Value = 7};
    bus.Send(record);
    EXPECT_THAT(log, ElementsAre("m", "m:7", "m:8", "m:8", "free:8", "freeResult", "lambda:8"));
    EXPECT_EQ(record.Value, 8);  // the sender sees what subscribers changed

    log.clear();
    bus.Send(Ping{.Value = 1});  // a temporary works as well
    EXPECT_THAT(log, ElementsAre("m", "m:1", "m:2", "m:2", "free:2", "freeResult", "lambda:2"));
}

// The mutating callback makes a reused record visible: if both sends shared one, the second entry
// would be "m:1" instead of "m:0".
TEST_F(EventManagerTest, DefaultRecordFormsSendAFreshRecord) {
    Listener& l = Make("m");
    bus.Subscribe<Ping>(&l, &Listener::OnPingMutable);
    bus.Send<Ping>();
    bus.Send(EventClass::Of<Ping>());
    EXPECT_THAT(log, ElementsAre("m:0", "m:0"));
    bus.Send(EventClass());  // no class: nothing happens
    EXPECT_EQ(log.size(), 2u);
}

// ---- identity ----------------------------------------------------------------------------------

enum class Bind { SameObjectSameMethod, OtherObjectSameMethod, SameObjectOtherMethod, SameFunction, SameKey, OtherKey };
// The names are looked up by enumerator value, so the array must keep the order of the enum and
// grow with it.
void PrintTo(Bind b, std::ostream* os) {
    constexpr const char* names[] = {"SameObjectSameMethod", "OtherObjectSameMethod", "SameObjectOtherMethod",
                                     "SameFunction", "SameKey", "OtherKey"};
    *os << names[static_cast<int>(b)];
}

// The parameter pairs a way of subscribing twice with whether the bus should regard the two
// subscriptions as equal.
class EventManagerIdentityTest : public EventManagerTest, public ::testing::WithParamInterface<std::tuple<Bind, bool>> {};

// Subscribes twice in the way the row names. An equal pair must throw and leave the first
// subscription working; a different pair must end up as two subscribers.
TEST_P(EventManagerIdentityTest, SecondSubscriptionIsRefusedOnlyWhenEqual) {
    const auto [bind, equal] = GetParam();
    Listener& a = Make("a");
    Listener& b = Make("b");
    int keyA = 0, keyB = 0;
    // Makes the first or the second subscription of the pair. In the "same" rows the flag changes
    // nothing, so both calls pass identical targets and differ only in priority.
    auto subscribe = [&](bool second, SubscribeTypeEnum type) {
        switch (bind) {
            case Bind::SameObjectSameMethod: bus.Subscribe<Ping>(&a, &Listener::OnVoid, type); break;
            case Bind::OtherObjectSameMethod: bus.Subscribe<Ping>(second ? &b : &a, &Listener::OnVoid, type); break;
            case Bind::SameObjectOtherMethod:
                second ? bus.Subscribe<Ping>(&a, &Listener::OnPing, type) : bus.Subscribe<Ping>(&a, &Listener::OnVoid, type);
                break;
            case Bind::SameFunction: bus.Subscribe<Ping>(&FreeOnPing, type); break;
            // A new closure is built on each call, so a repeat can only be recognised through the
            // key. The next row keeps the same lambda body and changes just the key, and is
            // accepted.
            case Bind::SameKey: bus.Subscribe<Ping>(&keyA, [&] { log.push_back("key"); }, type); break;
            case Bind::OtherKey: bus.Subscribe<Ping>(second ? &keyB : &keyA, [&] { log.push_back("key"); }, type); break;
        }
    };
    subscribe(false, Normal);
    if (equal) {
        try {
            subscribe(true, Pre);  // another priority does not make it another subscription
            // Reached only when nothing was thrown. Without it the test would pass silently if the
            // duplicate were accepted.
            FAIL() << "expected an argument error";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("Already subscription "));
            // The message must go on after the fixed prefix; the test leaves open what that text
            // is.
            EXPECT_GT(std::string(e.what()).size(), std::string("Already subscription ").size());
        }
        EXPECT_EQ(bus.SubscriberCount<Ping>(), 1u);
        bus.Send<Ping>();
        EXPECT_EQ(log.size(), 1u);  // delivered once
    } else {
        EXPECT_NO_THROW(subscribe(true, Pre));
        EXPECT_EQ(bus.SubscriberCount<Ping>(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EventManagerIdentityTest,
                         ::testing::Values(std::tuple{Bind::SameObjectSameMethod, true},
                                           std::tuple{Bind::OtherObjectSameMethod, false},
                                           std::tuple{Bind::SameObjectOtherMethod, false},
                                           std::tuple{Bind::SameFunction, true}, std::tuple{Bind::SameKey, true},
                                           std::tuple{Bind::OtherKey, false}));

// Duplicates are judged within one event class. Removing the callback from Other must therefore
// leave its Ping subscription in place.
TEST_F(EventManagerTest, SameCallbackMayServeSeveralClasses) {
    Listener& a = Make("a");
    bus.Subscribe<Ping>(&a, &Listener::OnVoid);
    EXPECT_NO_THROW(bus.Subscribe<Other>(&a, &Listener::OnVoid));
    EXPECT_TRUE(bus.Unsubscribe<Other>(&a, &Listener::OnVoid));
    EXPECT_EQ(bus.SubscriberCount<Ping>(), 1u);
}

// ---- unsubscribing -----------------------------------------------------------------------------

TEST_F(EventManagerTest, UnsubscribeRemovesOnlyEqualCallbacksAndDropsEmptyLists) {
    Listener& a = Make("a");
    Listener& b = Make("b");
    int key = 0;
    // A failed removal reports false and must not create an empty list as a side effect, which the
    // next line checks.
    EXPECT_FALSE(bus.Unsubscribe<Ping>(&a, &Listener::OnVoid));  // class without a list
    EXPECT_FALSE(bus.HasList(EventClass::Of<Ping>()));

    bus.Subscribe<Ping>(&a, &Listener::OnVoid);
    bus.Subscribe<Ping>(&b, &Listener::OnVoid);
    bus.Subscribe<Ping>(&key, [&] { log.push_back("key"); });
    // The object matches but the method does not, so nothing may be removed; all three subscribers
    // are still counted below.
    EXPECT_FALSE(bus.Unsubscribe<Ping>(&a, &Listener::OnPing));  // never subscribed
    EXPECT_FALSE(bus.Unsubscribe<Ping>(&FreeOnPing));
    EXPECT_EQ(bus.SubscriberCount<Ping>(), 3u);

    EXPECT_TRUE(bus.Unsubscribe<Ping>(&a, &Listener::OnVoid));
    EXPECT_FALSE(bus.Unsubscribe<Ping>(&a, &Listener::OnVoid));
    // A lambda cannot be named again later, so its key alone is enough to remove it.
    EXPECT_TRUE(bus.Unsubscribe<Ping>(&key));
    bus.Send<Ping>();
    EXPECT_THAT(log, ElementsAre("b"));

    // Removing the last subscriber drops the list itself, so HasList turns false rather than
    // reporting a list of size zero.
    EXPECT_TRUE(bus.Unsubscribe<Ping>(&b, &Listener::OnVoid));
    EXPECT_FALSE(bus.HasList(EventClass::Of<Ping>()));
    bus.Send<Ping>();  // nobody receives it; no error
    EXPECT_THAT(log, ElementsAre("b"));

    bus.Subscribe<Ping>(&a, &Listener::OnVoid);  // a new list
    EXPECT_TRUE(bus.HasList(EventClass::Of<Ping>()));
    bus.Send<Ping>();
    // The log was not cleared: "b" comes from the first send and only "a" is new.
    EXPECT_THAT(log, ElementsAre("b", "a"));
}

// The same method pointer must find the subscription again even when the method returns bool and
// is const.
TEST_F(EventManagerTest, BoolCallbacksCanBeUnsubscribedAsWell) {
    Listener& a = Make("a");
    bus.Subscribe<Ping>(&a, &Listener::OnPingResult);
    EXPECT_TRUE(bus.Unsubscribe<Ping>(&a, &Listener::OnPingResult));
    EXPECT_FALSE(bus.HasList(EventClass::Of<Ping>()));
}

// ---- changes and sends made by handlers --------------------------------------------------------

TEST_F(EventManagerTest, ChangesDuringASendApplyFromTheNextSend) {
    // The first handler removes itself and b, and adds late. The running send still calls b and
    // leaves late out; the next one calls late alone.
    Listener& b = Make("b");
    Listener& late = Make("late");
    int selfKey = 0;
    bus.Subscribe<Ping>(&selfKey, [&] {
        log.push_back("self");
        bus.Unsubscribe<Ping>(&selfKey);                 // itself
        bus.Unsubscribe<Ping>(&b, &Listener::OnVoid);    // one still to come in this send
        bus.Subscribe<Ping>(&late, &Listener::OnVoid);   // a newcomer
    });
    bus.Subscribe<Ping>(&b, &Listener::OnVoid);

    bus.Send<Ping>();
    EXPECT_THAT(log, ElementsAre("self", "b"));
    log.clear();
    bus.Send<Ping>();
    EXPECT_THAT(log, ElementsAre("late"));
}

TEST_F(EventManagerTest, HandlerEmptyingTheListKeepsTheRunningSendIntact) {
    // The list, its snapshot and the handlers all go while the send still walks them.
    std::vector<int> keys(5);
    // Each subscription captures its own key's address by value. The addresses also serve as
    // identities, so the vector must not be resized while they are subscribed.
    for (int& k : keys)
        bus.Subscribe<Ping>(&k, [&, kp = &k] {
            // The first handler goes on reading its captures after removing its own subscription,
            // so the running send has to keep the closure alive until the call returns.
            log.push_back("h");
            if (kp == &keys.front())
                for (int& other : keys)
                    bus.Unsubscribe<Ping>(&other);
        });
    bus.Send<Ping>();
    // The first call removes all five subscriptions, yet the other four handlers still run in this
    // send.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FALSE(bus.HasList(EventClass::Of<Ping>()));
}

// Values 0 and 1 send again from inside the handler and 2 ends the recursion. The tail is
// unsubscribed once the innermost send is over, but the two outer sends still hold it, which gives
// tail:2, then tail:1, then tail:0.
TEST_F(EventManagerTest, NestedSendsRunInsideTheOuterSend) {
    Listener& other = Make("other");
    bus.Subscribe<Other>(&other, &Listener::OnOther);
    int outerKey = 0, tailKey = 0;
    bus.Subscribe<Ping>(&outerKey, [&](Ping& e) {
        log.push_back("outer:" + std::to_string(e.Value));
        if (e.Value < 2) {
            Ping inner{.Value = e.Value + 1};
            bus.Send(inner);  // the same class again, from inside its own send
            bus.Send<Other>();
            bus.Unsubscribe<Ping>(&tailKey);  // the outer send has already taken its snapshot
        }
    });
    bus.Subscribe<Ping>(&tailKey, [&](Ping& e) { log.push_back("tail:" + std::to_string(e.Value)); });

    bus.Send(Ping{.Value = 0});
    EXPECT_THAT(log, ElementsAre("outer:0", "outer:1", "outer:2", "tail:2", "other:other", "tail:1", "other:other",
                                 "tail:0"));
}

TEST_F(EventManagerTest, ThrowingHandlerIsLoggedAndTheOthersStillRun) {
    Engine::ScopedLogCapture capture;
    int k1 = 0, k2 = 0;
    Listener& after = Make("after");
    Listener& post = Make("post");
    bus.Subscribe<Ping>(&k1, [&] { throw std::runtime_error("boom in handler"); });
    // Throws an int, not a std::exception, so a handler that catches only the standard type would
    // let it escape from Send.
    bus.Subscribe<Ping>(&k2, [&]() -> bool { throw 42; });
    bus.Subscribe<Ping>(&after, &Listener::OnVoid);
    bus.Subscribe<Ping>(&post, &Listener::OnVoid, Post);

    EXPECT_NO_THROW(bus.Send<Ping>());
    // The second throwing callback is of the bool form, and post still runs: an exception does not
    // count as asking to stop.
    EXPECT_THAT(log, ElementsAre("after", "post"));
    EXPECT_EQ(capture->Count(Engine::LogLevel::Error, "boom in handler"), 1);
    // One error for each throwing handler. Only the first carries known text, so the second is
    // checked through the count per level.
    EXPECT_EQ(capture->CountLevel(Engine::LogLevel::Error), 2);
}

// ---- class hierarchy ---------------------------------------------------------------------------

TEST_F(EventManagerTest, RecordReachesOnlyTheClassItIsSentAs) {
    Listener& base = Make("base");
    Listener& derived = Make("derived");
    bus.Subscribe<Ping>(&base, &Listener::OnPing);
    bus.Subscribe<LoudPing>(&derived, &Listener::OnVoid);

    LoudPing loud;
    loud.Value = 3;
    // The explicit template argument sets the class, so a LoudPing travels as a Ping and the
    // LoudPing subscriber is not called.
    bus.Send<Ping>(loud);
    EXPECT_THAT(log, ElementsAre("base:3"));
    log.clear();
    bus.Send(loud);  // deduced as LoudPing: the base's subscribers are not involved
    EXPECT_THAT(log, ElementsAre("derived"));
}

// Here the class is a run-time value, so the bus must check the record against it instead of
// relying on the compiler.
TEST_F(EventManagerTest, RunTimeClassSendChecksAndAdjustsTheRecord) {
    Listener& base = Make("base");
    bus.Subscribe<Ping>(&base, &Listener::OnPing);
    OffsetPing offset;
    offset.Value = 9;
    // Without the address adjustment the handler would read the bytes of Filler as Value and would
    // not log 9.
    bus.Send(EventClass::Of<Ping>(), offset);  // Ping sits after Padding inside OffsetPing
    EXPECT_THAT(log, ElementsAre("base:9"));

    Listener& derived = Make("derived");
    bus.Subscribe<OffsetPing>(&derived, &Listener::OnVoid);
    Ping plain;
    // A base record cannot pass for a derived one, and an unrelated class is refused too. Both
    // throw before any subscriber runs, so the log stays as it was.
    EXPECT_THROW(bus.Send(EventClass::Of<OffsetPing>(), plain), std::invalid_argument);
    EXPECT_THROW(bus.Send(EventClass::Of<Other>(), plain), std::invalid_argument);
    EXPECT_THAT(log, ElementsAre("base:9"));
    EXPECT_TRUE(EventClass::Of<OffsetPing>().IsSameOrDerivedFrom(EventClass::Of<Ping>()));
    EXPECT_FALSE(EventClass::Of<Ping>().IsSameOrDerivedFrom(EventClass::Of<OffsetPing>()));
}

// ---- aliases -----------------------------------------------------------------------------------

TEST_F(EventManagerTest, AliasSendsReachTheAliasedClass) {
    Listener& base = Make("base");
    bus.Subscribe<Ping>(&base, &Listener::OnPing);
    // An unknown alias is reported by the return value, not by an exception.
    EXPECT_FALSE(bus.Send("ping"));  // not registered yet
    bus.RegisterAlias<Ping>({"ping", "p"});

    // No record is passed, so the subscriber gets a default one, logged as "base:0".
    EXPECT_TRUE(bus.Send("p"));
    OffsetPing derived;
    derived.Value = 4;
    EXPECT_TRUE(bus.Send("ping", derived));
    EXPECT_TRUE(bus.Send("ping", Ping{.Value = 5}));
    EXPECT_FALSE(bus.Send("nope", derived));
    EXPECT_THAT(log, ElementsAre("base:0", "base:4", "base:5"));

    // A known alias with a record of the wrong class throws, unlike an unknown alias, which only
    // returns false.
    Other other;
    try {
        bus.Send("ping", other);
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Bad argument type");
    }
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventManagerTest, TakenAliasKeepsItsClassAndTheRestRegister) {
    Engine::ScopedLogCapture capture;
    bus.RegisterAlias<Ping>({"a", "b"});
    // Only "c" is free here. The clash on "b" comes first and must not keep "c" from being
    // registered.
    bus.RegisterAlias<Other>({"b", "c", "a"});
    EXPECT_TRUE(capture->Contains(Engine::LogLevel::Error, "Already alias 'b' registered"));
    EXPECT_TRUE(capture->Contains(Engine::LogLevel::Error, "Already alias 'a' registered"));
    EXPECT_TRUE(bus.FindAlias("b") == EventClass::Of<Ping>());
    EXPECT_TRUE(bus.FindAlias("c") == EventClass::Of<Other>());

    // Removal ignores the class named in the call.
    EXPECT_EQ(bus.UnregisterAlias(EventClass::Of<Other>(), {"a", "c", "missing", "c"}), 2);
    // "a" belonged to Ping and is gone although the call named Other. With "c" that makes two
    // removals; "missing" and the repeated "c" add nothing.
    EXPECT_FALSE(bus.FindAlias("a").IsValid());
    EXPECT_TRUE(bus.FindAlias("b").IsValid());
}

TEST_F(EventManagerTest, InitializeWritesItsLogLine) {
    Engine::ScopedLogCapture capture;
    bus.Initialize();
    bus.Dispose();
    // Exactly one line for the pair of calls, so Dispose must not write it again.
    EXPECT_EQ(capture->Count(Engine::LogLevel::Info, "Event manager initialized"), 1);
}

// ---- events installer --------------------------------------------------------------------------

struct NamedEvent : IEventAlias {
    int Value = 0;
    // Two names for one class, so the installer has to register the whole list and not just its
    // first entry.
    std::vector<std::string> Aliases() const override { return {"named", "named.alt"}; }
};
// A namespace-scope object, so its constructor runs during static initialization and not as part
// of a test.
const GameEventsInstaller::Registration<NamedEvent> registerNamedEvent;

TEST_F(EventManagerTest, InstallerRegistersTheAliasesOfEnrolledClasses) {
    Engine::ScopedLogCapture capture;
    GameEventsInstaller::Register<NamedEvent>();  // a second enrolment changes nothing
    // The list is shared by the whole program, so enrolling another class in this test binary
    // would change this count.
    EXPECT_EQ(GameEventsInstaller::Registered().size(), 1u);

    int key = 0;
    bus.Subscribe<NamedEvent>(&key, [&](const NamedEvent& e) { log.push_back("named:" + std::to_string(e.Value)); });
    GameEventsInstaller installer(bus);
    installer.InstallBindings();
    EXPECT_TRUE(bus.Send("named.alt"));
    NamedEvent record;
    record.Value = 2;
    EXPECT_TRUE(bus.Send("named", record));
    EXPECT_THAT(log, ElementsAre("named:0", "named:2"));
    // Had the class been enrolled twice, its aliases would have been registered twice and logged
    // as already taken.
    EXPECT_EQ(capture->CountLevel(Engine::LogLevel::Error), 0);
}

// ---- the game's records ------------------------------------------------------------------------

template <class... T>
struct TypeList {};
using AllGameEvents = TypeList<
    Kerfuzz::Event::LevelLoad, Kerfuzz::Event::LevelReady, Kerfuzz::Event::StartLevel, Kerfuzz::Event::FinishLevel,
    Kerfuzz::Event::CompleteLevelEvent, Kerfuzz::Event::SessionLevelStartEvent,
    Kerfuzz::Event::SessionOneLevelStartEvent, Kerfuzz::Event::SessionWinEvent, Kerfuzz::Event::CharacterDropEvent,
    Kerfuzz::Event::ResurrectionEvent, Kerfuzz::Event::EmotionUseEvent, Kerfuzz::Event::SoftMoneyUpdateEvent,
    Kerfuzz::Event::HardMoneyUpdateEvent, Kerfuzz::Event::ExpSeasonBattlePassEvent,
    Kerfuzz::Event::LevelSeasonBattlePassEvent, Kerfuzz::Event::SoftRewardUpdateEvent, Kerfuzz::Event::PackUpdateEvent,
    Kerfuzz::Event::RegularProductsUpdateEvent, Kerfuzz::Event::RegularTimerUpdateEvent,
    Kerfuzz::Event::DoublingRewardEvent, Kerfuzz::Event::ShowInterstitialAdEvent, Kerfuzz::Event::ShowRewardedAdEvent,
    Kerfuzz::Event::DailyQuestTimeEvent, Kerfuzz::Event::DailyQuestAccruingAwards,
    Kerfuzz::Event::DailyQuestUpdateEvent, Kerfuzz::Event::ChangeMusicEvent, Kerfuzz::Event::ChangeOrientationEvent,
    Kerfuzz::Event::DateTimeSettingEvent, Kerfuzz::Event::LocalizationUpdateEvent, Kerfuzz::Event::OpenGDPRAcceptEvent,
    Kerfuzz::Event::GDPRAcceptEvent, Kerfuzz::Event::RateUsOpenEvent, Kerfuzz::Event::RateUsDecisionEvent,
    Game_PlaySound, Game_PlayMusic, Game_FadeMusic, Game_StopMusic, Game_StopSound, FruitDropEvent,
    AdConfigsLoadedEvent, RateUsConfigsLoadedEvent, OnSuccessBoughtVip, OpenNoAdsPopUp, OpenVipDetailsPopUp,
    OpenVipRewardPopUp, VipRevardRecived, Kerfuzz::UI::ChangeWindow, Kerfuzz::UI::GoPreviosWindow,
    Kerfuzz::UI::OnWindowChanged, Kerfuzz::Character::ChangePlayerSkin, Kerfuzz::Character::StunCharacters,
    Kerfuzz::Skins::OnNewSkinOpened, Kerfuzz::Shop::OnOpenShopConfirmSkin, IAP::OnStoreEndInit,
    IAP::OnRestorePurchases, IAP::OnBuySuccess, Kerfuzz::BattlePass::OnBattlePassElementSelected,
    Kerfuzz::BattlePass::OnBattlePassGetReward, Kerfuzz::Ad::AdDisabled>;

// Subscribes one counter to each class, then sends each class once. The address of a counter is
// also its subscription key, so the vector gets its full size up front and must not grow.
template <class... T>
std::vector<int> SendEachCountingDeliveries(EventManager& bus, TypeList<T...>) {
    std::vector<int> delivered(sizeof...(T), 0);
    // The comma fold runs from left to right, so the index advances in step with the type list.
    std::size_t i = 0;
    ((bus.Subscribe<T>(&delivered[i], [d = &delivered[i]] { ++*d; }), ++i), ...);
    (bus.Send<T>(), ...);
    // The subscriptions outlive this call and keep pointers into the vector. Returning it keeps
    // the same buffer, so the caller's vector must live as long as anything is sent on this bus.
    return delivered;
}

TEST_F(EventManagerTest, EveryGameRecordIsItsOwnClassOnTheBus) {
    const std::vector<int> delivered = SendEachCountingDeliveries(bus, AllGameEvents{});
    EXPECT_EQ(delivered.size(), 59u);
    // If two entries were one class, both of their subscribers would hear both sends and count 2.
    EXPECT_EQ(delivered, std::vector<int>(59, 1));  // each subscriber got exactly its own class

    int key = 0;
    bus.Subscribe<Kerfuzz::UI::ChangeWindow>(&key, [&](const Kerfuzz::UI::ChangeWindow& e) {
        log.push_back(std::to_string(static_cast<int>(e.Type)) + ":" + std::any_cast<std::string>(e.Param));
    });
    // Param is wrapped in std::string on purpose: any_cast needs the exact stored type, and a bare
    // literal would be stored as const char*. This send also bumps the old ChangeWindow counter,
    // so the counts are compared before it.
    bus.Send(Kerfuzz::UI::ChangeWindow{.Type = Kerfuzz::UI::MainSceneWindows::Shop, .CanReopen = true,
                                       .Param = std::string("packs")});
    EXPECT_THAT(log, ElementsAre("2:packs"));
}

}  // namespace
