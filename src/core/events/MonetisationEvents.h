#pragma once
// Events of purchases and ads (namespaces IAP, Kerfuzz::Ad).
namespace Engine::Platform {
class StoreProduct;
}

namespace IAP {

/// The purchase service finished initialising.
struct OnStoreEndInit {
    bool Success = false;
};
/// Earlier purchases were restored; owners re-check what is bought.
struct OnRestorePurchases {};
/// A purchase succeeded. The product lives only during the send.
struct OnBuySuccess {
    const Engine::Platform::StoreProduct* Product = nullptr;
};

}  // namespace IAP

namespace Kerfuzz::Ad {

/// Ads were switched off (the no-ads product is owned).
struct AdDisabled {};

}  // namespace Kerfuzz::Ad
