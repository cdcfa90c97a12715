#pragma once
// A checkpoint's trigger: a character entering it records the checkpoint with its controller.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Kerfuzz::Level::Checkpoint {

class CheckpointController;

class Checkpoint final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(Checkpoint)

    /// Called by the controller when it wakes up.
    void Init(int index, CheckpointController* controller);
    int Index() const { return _index; }
    bool IsInit() const { return _isInit; }

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    int _index = -1;
    CheckpointController* _checkpointController = nullptr;
    bool _isInit = false;
};

}  // namespace Kerfuzz::Level::Checkpoint
