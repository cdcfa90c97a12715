/*
 * Simulates an ad network with a small state machine driven by time. Calls from the game change
 * the state at once but put their notifications in a queue; Pump, run from the frame loop's input
 * hook, swaps that queue out, adds whatever has come due and then runs it all. A unit goes from
 * idle to loading to loaded, and back to idle when it is shown, expires or isn't filled. At most
 * one ad is on screen at a time. Random outcomes draw from one seeded generator, so the order of
 * the draws matters for repeatable runs.
 */
#include "engine/platform/AdNetwork.h"

#include <charconv>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"

namespace Engine::Platform {
namespace {

// Holds the one network: Reset empties the slot, and the next Instance call fills it again.
std::unique_ptr<AdNetwork>& Slot() {
    static std::unique_ptr<AdNetwork> network;
    return network;
}

bool ReadNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be consumed: "0.5x" parses up to the x and is refused.
    return ec == std::errc() && p == end;
}

}  // namespace

bool AdNetworkSettings::Parse(const std::string& text, AdNetworkSettings& out, std::string& error) {
    // Work on a copy, so an error halfway leaves `out` as it was. Names that aren't given keep the
    // values `out` came in with.
    AdNetworkSettings s = out;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string pair = text.substr(start, comma - start);
        start = comma + 1;
        // Doubled or trailing commas are accepted: "fill=1,,close=0," sets just the two values.
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        double v = 0;
        if (eq == std::string::npos || !ReadNumber(pair.substr(eq + 1), v)) {
            error = "'" + pair + "' is not name=number";
            return false;
        }
        auto chance = [&](double& field) {
            // The comma operator stores the message and then yields false as the lambda's result.
            if (v < 0 || v > 1) return error = "'" + name + "' is a chance between 0 and 1", false;
            field = v;
            return true;
        };
        auto seconds = [&](double& field) {
            if (v < 0) return error = "'" + name + "' is a number of seconds, 0 or more", false;
            field = v;
            return true;
        };
        bool ok = true;
        if (name == "fill") ok = chance(s.fill);
        else if (name == "close") ok = chance(s.close);
        else if (name == "click") ok = chance(s.click);
        else if (name == "displayfail") ok = chance(s.displayFail);
        else if (name == "latency") ok = seconds(s.latency);
        else if (name == "duration") ok = seconds(s.duration);
        else if (name == "expiry") ok = seconds(s.expiry) && (v > 0 || (error = "'expiry' must be above 0", false));
        else if (name == "consent") s.consent = v != 0;
        else if (name == "auto") s.autoClose = v != 0 ? 1 : 0;
        else {
            error = "unknown name '" + name +
                    "' (fill, latency, close, click, displayfail, duration, expiry, consent, auto)";
            return false;
        }
        if (!ok) return false;
    }
    out = s;
    return true;
}

std::string AdNetworkSettings::ToString() const {
    // Writes the form that Parse reads. An autoClose of -1 is left out, because Parse would turn
    // "auto=-1" into 1.
    return fmt::format("fill={},latency={},close={},click={},displayfail={},duration={},expiry={},consent={}{}", fill,
                       latency, close, click, displayFail, duration, expiry, consent ? 1 : 0,
                       autoClose < 0 ? std::string() : fmt::format(",auto={}", autoClose));
}

AdNetwork& AdNetwork::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<AdNetwork>();
    return *slot;
}

void AdNetwork::Reset() { Slot().reset(); }

void AdNetwork::Configure(const AdNetworkSettings& settings, uint64_t seed, bool headless) {
    settings_ = settings;
    random_.seed(seed);
    headless_ = headless;
}

double AdNetwork::Now() { return Time::unscaledTimeAsDouble(); }

bool AdNetwork::Roll(double chance) {
    // Certain outcomes are settled without a draw, so chances of 0 and 1 don't advance the random
    // sequence.
    if (chance <= 0) return false;
    if (chance >= 1) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

void AdNetwork::EnsureHook() {
    // The frame loop's hooks may have been cleared (a new run in tests); the token tells.
    if (hookToken_ && hookToken_.use_count() > 1) return;
    // The hook keeps a copy of the token, so a use count above 1 means the hook is still
    // installed; once the list is cleared, only the member's own reference remains.
    hookToken_ = std::make_shared<int>(0);
    // Goes through Instance instead of capturing this, so a hook that outlives a Reset reaches the
    // new network and not the destroyed one.
    Loop::hooks().input.push_back([token = hookToken_] { Instance().Pump(); });
}

void AdNetwork::InitializeSdk() {
    EnsureHook();
    // A repeated call neither restarts the latency nor raises the event again.
    if (initialized_ || initializing_) return;
    initializing_ = true;
    initializedAt_ = Now() + settings_.latency;
}

void AdNetwork::Load(AdFormat format, const std::string& adUnit) {
    EnsureHook();
    // Counts every request, including those refused below or merged with a load already under way.
    ++loads_[static_cast<int>(format)];
    // A request made too early isn't kept for later: it fails, and the game has to load again
    // after initialisation.
    if (!initialized_) {
        Post([this, format, adUnit] {
            if (auto& f = ListenerOf(format).OnAdLoadFailed) f(adUnit, kNotInitialized);
        });
        return;
    }
    Unit& unit = units_[{format, adUnit}];
    unit.format = format;
    // A load already under way or an ad already loaded answers once, as it would have.
    if (unit.state != UnitState::Idle) return;
    unit.state = UnitState::Loading;
    unit.at = Now() + settings_.latency;
}

bool AdNetwork::IsReady(AdFormat format, const std::string& adUnit) const {
    const auto it = units_.find({format, adUnit});
    // The time is checked here too, because the unit stays Loaded until the next Pump notices that
    // it has expired.
    return it != units_.end() && it->second.state == UnitState::Loaded &&
           Now() < it->second.at;
}

void AdNetwork::Show(AdFormat format, const std::string& adUnit, const std::string& placement) {
    EnsureHook();
    auto fail = [this, format, adUnit](int code) {
        Post([this, format, adUnit, code] {
            if (auto& f = ListenerOf(format).OnAdDisplayFailed) f(adUnit, code);
        });
    };
    // Checked first, so asking while another ad is on screen doesn't use up the loaded one.
    if (shown_) return fail(kAlreadyShowing);
    if (!IsReady(format, adUnit)) return fail(kNotReady);
    units_[{format, adUnit}].state = UnitState::Idle;  // a shown ad is used up
    // Rolled after the unit went idle, so a failed display also costs the loaded ad.
    if (Roll(settings_.displayFail)) return fail(kDisplayFailed);

    const double now = Now();
    ShownAd ad;
    ad.format = format;
    ad.adUnit = adUnit;
    ad.placement = placement;
    ad.startedAt = now;
    ad.endsAt = now + settings_.duration;
    const bool selfClosing = settings_.autoClose < 0 ? headless_ : settings_.autoClose == 1;
    if (selfClosing) {
        const bool early = Roll(settings_.close);
        // An early close moves only closesAt. With a duration of 3 and a fraction of 0.5 the ad
        // goes at 1.5 s while endsAt stays at 3, so no reward is granted. A fraction of 1 makes
        // the two times equal, and Pump then grants the reward before it hides the ad.
        const double fraction = early ? std::uniform_real_distribution<double>(0.1, 0.9)(random_) : 1.0;
        ad.closesAt = now + settings_.duration * fraction;
        ad.clickPending = Roll(settings_.click);
    }
    shown_ = ad;
    Post([this, format, adUnit] {
        if (auto& f = ListenerOf(format).OnAdDisplayed) f(adUnit);
    });
}

double AdNetwork::SecondsLeft() const { return shown_ ? std::max(0.0, shown_->endsAt - Now()) : 0.0; }

void AdNetwork::CloseAd() {
    if (!shown_) return;
    // Copied because shown_ is cleared right away, while the answer runs in a later Pump.
    const ShownAd ad = *shown_;
    shown_.reset();
    Post([this, ad] {
        Listener& l = ListenerOf(ad.format);
        // An ad that ran its time earned its reward even if this frame's pump hadn't granted it yet.
        if (ad.format == AdFormat::Rewarded && !ad.rewardGranted && Now() >= ad.endsAt && l.OnAdReceivedReward)
            l.OnAdReceivedReward(ad.adUnit, "coins", 1);
        if (l.OnAdHidden) l.OnAdHidden(ad.adUnit);
    });
}

void AdNetwork::ClickAd() {
    if (!shown_) return;
    const ShownAd ad = *shown_;
    Post([this, ad] {
        if (auto& f = ListenerOf(ad.format).OnAdClicked) f(ad.adUnit);
    });
}

void AdNetwork::Pump() {
    const double now = Now();
    std::vector<std::function<void()>> due;
    // Answers queued earlier go out first. Anything a handler posts while these run lands in the
    // emptied queue and waits for the next Pump.
    due.swap(queue_);

    if (initializing_ && now >= initializedAt_) {
        initializing_ = false;
        // Set before the event is delivered, so its handler can already load ads.
        initialized_ = true;
        SdkConfiguration config;
        config.ConsentDialogState = settings_.consent ? ConsentDialogState::Applies : ConsentDialogState::DoesNotApply;
        due.push_back([this, config] {
            if (OnSdkInitializedEvent) OnSdkInitializedEvent(config);
        });
    }
    for (auto& [key, unit] : units_) {
        const std::string& id = key.second;
        if (unit.state == UnitState::Loading && now >= unit.at) {
            const bool filled = Roll(settings_.fill);
            unit.state = filled ? UnitState::Loaded : UnitState::Idle;
            // From here `at` is the expiry time; an unfilled unit is idle, and its time is not
            // read.
            unit.at = now + settings_.expiry;
            due.push_back([this, format = unit.format, adUnit = id, filled] {
                Listener& l = ListenerOf(format);
                if (filled && l.OnAdLoaded) l.OnAdLoaded(adUnit);
                if (!filled && l.OnAdLoadFailed) l.OnAdLoadFailed(adUnit, kNoFill);
            });
        } else if (unit.state == UnitState::Loaded && now >= unit.at) {
            unit.state = UnitState::Idle;
            due.push_back([this, format = unit.format, adUnit = id] {
                if (auto& f = ListenerOf(format).OnAdLoadFailed) f(adUnit, kAdExpired);
            });
        }
    }
    if (shown_) {
        ShownAd& ad = *shown_;
        // Click, reward and hidden are queued in this order, so an ad that ends in this very frame
        // still reports them in sequence.
        if (ad.clickPending) {
            ad.clickPending = false;
            due.push_back([this, format = ad.format, adUnit = ad.adUnit] {
                if (auto& f = ListenerOf(format).OnAdClicked) f(adUnit);
            });
        }
        if (ad.format == AdFormat::Rewarded && !ad.rewardGranted && now >= ad.endsAt) {
            ad.rewardGranted = true;
            due.push_back([this, adUnit = ad.adUnit] {
                if (Rewarded.OnAdReceivedReward) Rewarded.OnAdReceivedReward(adUnit, "coins", 1);
            });
        }
        if (ad.closesAt >= 0 && now >= ad.closesAt) {
            const ShownAd ended = ad;
            shown_.reset();
            due.push_back([this, format = ended.format, adUnit = ended.adUnit] {
                if (auto& f = ListenerOf(format).OnAdHidden) f(adUnit);
            });
        }
    }
    // Handlers run last, when the loop over units_ and the changes to shown_ are done, so they can
    // load or show ads from inside a notification.
    for (auto& answer : due) answer();
}

}  // namespace Engine::Platform
