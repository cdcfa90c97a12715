/*
 * Passes the game's text and language requests to LocalizationManager and turns its change
 * notification into a game event. Initialize registers the listener and starts the online update;
 * Dispose removes the listener. The static lookups touch no member, so they don't depend on that
 * order.
 */
#include "ui/LocalizationWrapper.h"

#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/localization/LocalizationManager.h"

namespace Kerfuzz::Localization {

using Engine::LocalizationManager;

// The listener captures this object, so it must not outlive it.
LocalizationWrapper::~LocalizationWrapper() { Dispose(); }

void LocalizationWrapper::Inject(Engine::Container& container) { _eventManager = &container.Resolve<EventManager>(); }

void LocalizationWrapper::Initialize() {
    // An id of 0 means no listener, which keeps a second Initialize from adding another.
    // Registering comes before the package is initialized, so a notification sent during that step
    // is forwarded.
    if (_listenerId == 0) _listenerId = LocalizationManager::AddLocalizeListener([this] { OnLocalizeEvent(); });
    LocalizationManager::InitializeIfNeeded();
    auto& sources = LocalizationManager::Sources();
    if (sources.empty()) {
        Engine::Log::Error("Localization: there is no translation source");
        return;
    }
    // The address must be in place before the update below, which fetches source 0.
    sources.front().SetOnlineUrl(Configs::LocalizationSourceUrl);
    LocalizationManager::UpdateSourceFromOnline(0, true);
    Engine::Log::Info("LocalizationWrapper initialized");
}

void LocalizationWrapper::Dispose() {
    if (_listenerId == 0) return;
    LocalizationManager::RemoveLocalizeListener(_listenerId);
    _listenerId = 0;
}

void LocalizationWrapper::OnLocalizeEvent() {
    // Without injection the notification is dropped.
    if (_eventManager) _eventManager->Send<Event::LocalizationUpdateEvent>();
}

std::string LocalizationWrapper::GetLoc(std::string_view key) {
    std::string text = LocalizationManager::GetTranslation(key, true);
    // A term whose translation is blank also reads as the placeholder, so callers never get an
    // empty text.
    return text.empty() ? std::string(MISSING_TEXT) : text;
}

bool LocalizationWrapper::IsExistLoc(std::string_view key) {
    std::string text;
    return LocalizationManager::TryGetTranslation(key, text, false);
}

std::string LocalizationWrapper::CurLanguageCode() {
    // May run before the service's Initialize, so the package is prepared on demand.
    LocalizationManager::InitializeIfNeeded();
    return LocalizationManager::CurrentLanguageCode();
}

void LocalizationWrapper::SetCurLanguageCode(std::string_view code) {
    LocalizationManager::InitializeIfNeeded();
    const std::string language = LocalizationManager::GetLanguageFromCode(code);
    // The enabled test comes first: for a disabled language the switch isn't even tried, and the
    // current language stays.
    if (!LocalizationManager::IsLanguageEnabled(language) || !LocalizationManager::SetCurrentLanguageCode(code))
        Engine::Log::Error("Language {0} is support!!!", language);
}

std::string LocalizationWrapper::GetLanguageFromCode(std::string_view code) {
    return LocalizationManager::GetLanguageFromCode(code, true);
}

std::vector<std::string> LocalizationWrapper::GetLanguages() { return LocalizationManager::GetAllLanguages(true); }

std::vector<std::string> LocalizationWrapper::GetLanguageCodes() {
    return LocalizationManager::GetAllLanguagesCode(true, true);
}

bool LocalizationWrapper::IsLanguageCodeEnabled(std::string_view code) {
    // The enabled state is asked by language name, so the code is turned into a name first.
    return LocalizationManager::IsLanguageEnabled(LocalizationManager::GetLanguageFromCode(code, true));
}

}  // namespace Kerfuzz::Localization
