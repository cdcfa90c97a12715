#pragma once
// The sandbox store's purchase confirmation in the window: the product's name and price with Buy and
// Cancel, over every other canvas, as a phone store's own sheet would be.
namespace IAP {
class InAppManager;
}

namespace Kerfuzz::UI {

/// Makes `inApp`'s store ask the player before each purchase.
void InstallStoreConfirmDialog(IAP::InAppManager& inApp);

}  // namespace Kerfuzz::UI
