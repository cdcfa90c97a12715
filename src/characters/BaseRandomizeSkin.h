#pragma once
// A component that can give its character a random look; the base does nothing.
#include "engine/core/Component.h"

namespace Kerfuzz::Character {

class BaseRandomizeSkin : public Engine::Component {
public:
    virtual void Randomize() {}
};

}  // namespace Kerfuzz::Character
