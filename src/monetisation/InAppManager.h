#pragma once
// In-app purchases. For now the product settings record; the store stand-in arrives with purchases.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

namespace IAP {

class InAppManager : public Engine::IInitializable {
public:
    /// Editor-set in-app products (filled in with purchases).
    struct Settings {};

    void Inject(Engine::Container& container);
    void Initialize() override;
    /// The store is ready (never yet: the store stand-in comes with purchases).
    bool IsInitialized() const { return false; }
    /// Whether `productId` is owned (nothing is, without a store).
    bool IsBough(const std::string&) const { return false; }
};

inline void from_json(const nlohmann::json&, InAppManager::Settings&) {}

}  // namespace IAP
