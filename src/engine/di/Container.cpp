#include "engine/di/Container.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {
namespace {
Container* g_current = nullptr;
}

Container::~Container() {
    Dispose();
    if (g_current == this) g_current = nullptr;
    // Nothing may be resolved while objects go away; then destroy the last bound first.
    slots_.clear();
    tickables_.clear();
    while (!bindings_.empty()) bindings_.pop_back();
}

Container* Container::Current() { return g_current; }

void Container::SetCurrent(Container* container) { g_current = container; }

bool Container::CanBind(const std::vector<std::type_index>& keys) const {
    if (built_) {
        Log::Error("Cannot bind {0}: the container is already built", Demangle(keys.front().name()));
        return false;
    }
    for (const auto& key : keys) {
        if (slots_.contains(key)) {
            Log::Error("{0} is already bound", Demangle(key.name()));
            return false;
        }
    }
    return true;
}

void Container::Build() {
    if (built_) {
        Log::Error("The container is already built");
        return;
    }
    built_ = true;
    for (auto& b : bindings_) {
        if (b.object) continue;
        b.object = b.make();
        b.attach(*this, b);
    }
    for (auto& b : bindings_)
        if (b.inject) b.inject(*this);
    for (auto& b : bindings_)
        if (b.prewarm) b.prewarm();
    for (auto& b : bindings_)
        if (b.tickable) tickables_.push_back(b.tickable);
    for (auto& b : bindings_) {
        if (!b.initializable) continue;
        Log::Info("Initializing {0}", b.name);
        b.initializable->Initialize();
    }
}

void Container::Tick() {
    if (!built_ || disposed_) return;
    for (ITickable* t : tickables_) t->Tick();
}

void Container::Dispose() {
    if (!built_ || disposed_) return;
    disposed_ = true;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->disposable) it->disposable->Dispose();
}

void Container::Fatal(const std::string& message) {
    Log::Error("{0}", message);
    // The log may have no console sink (tests); make sure the reason reaches stderr.
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::abort();
}

}  // namespace Engine
