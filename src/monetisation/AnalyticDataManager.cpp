/*
 * Keeps the level values that reports carry across runs, and builds the reports themselves.
 * AnalyticDataManager works on a saved record: Inject has to come before Initialize, which fetches
 * the record, and the setters save at once. The static wrappers do not read that record; callers
 * pass the values in, and each report becomes an ordered JSON object for AnalyticsSink. Product
 * events go through ReportEvent to the "analytics" channel, while revenue goes straight to
 * "attribution".
 */
#include "monetisation/AnalyticDataManager.h"

#include "engine/core/Log.h"
#include "monetisation/AnalyticSaveData.h"
#include "progression/SaveManager.h"
#include "engine/platform/AnalyticsSink.h"
#include "progression/TimeManager.h"

#include <cctype>
#include <fmt/format.h>

namespace Kerfuzz::Analytics {

AnalyticDataManager::~AnalyticDataManager() {
    // The sink's clock captures a raw TimeManager pointer, so it is removed here before it can
    // dangle. Without Inject no clock was set, and the sink is left alone.
    if (_timeManager) Engine::Platform::AnalyticsSink::SetClock({});
}

void AnalyticDataManager::Inject(Engine::Container& c) {
    _saveManager = &c.Resolve<Save::SaveManager>();
    _timeManager = &c.Resolve<TimeUtils::TimeManager>();
}

void AnalyticDataManager::Initialize() {
    // Until this runs, getters return 0 or an empty string and setters log an error and change
    // nothing.
    _saveData = _saveManager->GetSaveData<Save::AnalyticSaveData>();
    Engine::Platform::AnalyticsSink::SetClock([time = _timeManager] { return time->GetDateTime().ToIsoString(); });
    Engine::Log::Info("AnalyticDataManager initialized");
}

int AnalyticDataManager::CountLevel() {
    if (!_saveData) return 0;
    // LevelCount() reads a negative stored count as 0; writing that back clears the negative.
    const int32_t count = _saveData->LevelCount();
    if (count == 0) _saveData->SetLevelCount(0);
    return count;
}

void AnalyticDataManager::SetCountLevel(int) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    const int32_t count = _saveData->LevelCount();
    // A stored -4 reads as 0 and becomes 1. At INT32_MAX adding one would be signed overflow,
    // which is undefined.
    _saveData->SetLevelCount(count < INT32_MAX ? count + 1 : count);
    _saveManager->ForceSave();
}

std::string AnalyticDataManager::LastNameLevel() const { return _saveData ? _saveData->LastLevelName : std::string(); }

void AnalyticDataManager::SetLastNameLevel(const std::string& name) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    _saveData->LastLevelName = name;
    _saveManager->ForceSave();
}

int AnalyticDataManager::LastLevelRandom() { return _saveData ? _saveData->LastLevelRandom() : 0; }

void AnalyticDataManager::SetLastLevelRandom(int value) {
    if (!_saveData) {
        Engine::Log::Error("Save is null!!!");
        return;
    }
    _saveData->SetLastLevelRandom(value);
    _saveManager->ForceSave();
}

namespace {

// Changes only top-level string values, in place; keys, numbers and nested values keep their form.
void LowerStrings(nlohmann::ordered_json& parameters) {
    for (auto& [key, value] : parameters.items())
        if (value.is_string()) {
            std::string text = value.get<std::string>();
            // tolower is undefined for negative values other than EOF, so each char goes through
            // unsigned char first.
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            value = text;
        }
}

// The names must stand in enum order from 0, because the value is the index: PaymentType::Vip is 4
// and gives "Vip". A negative value turns into a huge size_t and, like one past the end, gives
// "None".
template <class E>
const char* NameOf(E value, std::initializer_list<const char*> names) {
    const auto i = static_cast<size_t>(value);
    return i < names.size() ? names.begin()[i] : "None";
}

}  // namespace

const char* ToString(PaymentType type) { return NameOf(type, {"None", "Pack", "Soft", "Hard", "Vip", "NoAds"}); }
const char* ToString(PlaceUnlockSkin place) {
    return NameOf(place, {"None", "BattlePass", "Pack", "Soft", "SoftDiscount", "Hard", "HardDiscount"});
}

// Takes the parameters by value because they are lower-cased in place. The event name is passed on
// as it is.
void AppMetricaWrapper::ReportEvent(const std::string& message, nlohmann::ordered_json parameters, bool urgently) {
    LowerStrings(parameters);
    Engine::Platform::AnalyticsSink::Report("analytics", message, parameters, urgently);
}

std::string AppMetricaWrapper::DebugLogParams(const std::string& message, const nlohmann::ordered_json& parameters) {
    std::string text = message + "\n";
    // dump() would put quotes around a string, so strings are read out directly; other values
    // print as JSON.
    for (const auto& [key, value] : parameters.items())
        text += key + ": " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
    return text;
}

void AppMetricaWrapper::LevelStart(const std::string& levelName, int levelCount, int levelRandom) {
    nlohmann::ordered_json p;
    p["level_name"] = levelName;
    p["level_count"] = levelCount;
    p["level_random"] = levelRandom;
    // Sent urgently, as is level_finish; the other events here use the default and are not.
    ReportEvent("level_start", std::move(p), true);
}

void AppMetricaWrapper::LevelFinish(const std::string& levelName, int levelCount, int levelRandom,
                                    const std::string& result, int time, int place, int continueFlag) {
    nlohmann::ordered_json p;
    p["level_name"] = levelName;
    p["level_count"] = levelCount;
    p["level_random"] = levelRandom;
    p["result"] = result;
    p["time"] = time;
    p["place"] = place;
    p["continue"] = continueFlag;
    ReportEvent("level_finish", std::move(p), true);
}

namespace {
// The fields shared by the three video ad events, placed first; VideoAdsWatch appends the level
// values after them.
nlohmann::ordered_json AdParams(const std::string& adType, const std::string& placement, const std::string& result,
                                bool connection) {
    nlohmann::ordered_json p;
    p["ad_type"] = adType;
    p["placement"] = placement;
    p["result"] = result;
    p["connection"] = connection;
    return p;
}
}  // namespace

void AppMetricaWrapper::VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                          const std::string& result, bool connection) {
    ReportEvent("video_ads_available", AdParams(adType, placement, result, connection));
}

void AppMetricaWrapper::VideoAdsStarted(const std::string& adType, const std::string& placement,
                                        const std::string& result, bool connection) {
    ReportEvent("video_ads_started", AdParams(adType, placement, result, connection));
}

void AppMetricaWrapper::VideoAdsWatch(const std::string& adType, const std::string& placement,
                                      const std::string& result, bool connection, const std::string& levelName,
                                      int levelCount, int levelRandom) {
    nlohmann::ordered_json p = AdParams(adType, placement, result, connection);
    p["level_name"] = levelName;
    p["level_count"] = levelCount;
    p["level_random"] = levelRandom;
    ReportEvent("video_ads_watch", std::move(p));
}

void AppMetricaWrapper::SkinUnlock(Skins::SkinType skinType, const std::string& skinName, PlaceUnlockSkin unlockType,
                                   Skins::TypeRaritySkin rarity) {
    nlohmann::ordered_json p;
    // Listed by position like the other NameOf tables, so a new SkinType needs its name at its own
    // index. A SkinType of value 1 goes out as "basecolor".
    p["skin_type"] = NameOf(skinType, {"None", "BaseColor", "Face", "Emotion"});
    p["skin_name"] = skinName;
    p["unlock_type"] = ToString(unlockType);
    p["skin_rarity"] = NameOf(rarity, {"None", "Common", "Rare", "Epic", "Legendary"});
    ReportEvent("skin_unlock", std::move(p));
}

void AppMetricaWrapper::PaymentSucceed(const std::string& inappId, const std::string& currency, float price,
                                       PaymentType type) {
    nlohmann::ordered_json p;
    p["inapp_id"] = inappId;
    p["currency"] = currency;
    p["price"] = price;
    // PaymentType::NoAds gives "NoAds" here and leaves ReportEvent as "noads"; the currency is
    // lower-cased too, so "USD" becomes "usd".
    p["inapp_type"] = ToString(type);
    ReportEvent("payment_succeed", std::move(p));
}

void AppMetricaWrapper::RateUs(const std::string& showReason, int rateResult) {
    nlohmann::ordered_json p;
    p["show_reason"] = showReason;
    p["rate_result"] = rateResult;
    ReportEvent("rate_us", std::move(p));
}

// Bypasses ReportEvent, so the currency keeps its case. A price of 5 goes out as the text "5.00".
void AppsFlyerWrapper::SendRevenue(const std::string& currency, float price) {
    nlohmann::ordered_json p;
    p["af_currency"] = currency;
    // The attribution SDK takes text values; the revenue is the decimal price, not the shop's label.
    p["af_revenue"] = fmt::format("{:.2f}", price);
    Engine::Platform::AnalyticsSink::Report("attribution", "af_purchase", p, false);
}

// The same price takes two forms: attribution gets text with two decimals, analytics a JSON
// number.
void ReportPurchase(const std::string& productId, const std::string& currency, float price, PaymentType type) {
    AppsFlyerWrapper::SendRevenue(currency, price);
    AppMetricaWrapper::PaymentSucceed(productId, currency, price, type);
}

}  // namespace Kerfuzz::Analytics
