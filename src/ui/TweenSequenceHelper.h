#pragma once
// Starting a UI sequence over an old one: the old one is completed (or only killed) first, so its
// late callbacks never fire after the new one began.
#include <limits>

#include "engine/tween/Tween.h"

namespace Kerfuzz::UI {

struct TweenSequenceHelper {
    static Engine::Sequence CreateSequence() { return Engine::Sequence::Create(); }
    /// Nothing for an empty handle; else autokill off, completed if `complete` (its callbacks run
    /// when `withCallbacks`), and killed.
    static void ResetSequence(Engine::Sequence& seq, bool complete = true, bool withCallbacks = false) {
        if (!seq.IsActive()) return;
        seq.SetAutoKill(false);
        if (complete && seq.Duration() != std::numeric_limits<float>::infinity()) seq.Complete(withCallbacks);
        seq.Kill();
        seq = Engine::Sequence();
    }
    static Engine::Sequence ReplaceSequence(Engine::Sequence& seq, bool complete = true, bool withCallbacks = false) {
        ResetSequence(seq, complete, withCallbacks);
        return CreateSequence();
    }
};

}  // namespace Kerfuzz::UI
