#pragma once
// Values that analytics reports need across levels and restarts: the running level count and the
// last level's name and kind, kept in the saved analytics record.
#include <climits>
#include <string>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "progression/SkinData.h"

#include <nlohmann/json.hpp>

namespace Kerfuzz::Save {
class SaveManager;
class AnalyticSaveData;
}  // namespace Kerfuzz::Save

namespace Kerfuzz::TimeUtils {
class TimeManager;
}

namespace Kerfuzz::Analytics {

class AnalyticDataManager : public Engine::IInitializable {
public:
    ~AnalyticDataManager() override;
    void Inject(Engine::Container& c);
    /// Takes the record and stamps the analytics lines with the trusted time.
    void Initialize() override;

    /// Levels and sessions started so far; a negative stored count reads as 0 (and 0 is written back).
    int CountLevel();
    /// Raises the stored count by one, whatever is passed (callers pass the current count plus one);
    /// the largest count stays where it is. Saves at once.
    void SetCountLevel(int);
    /// The last level's analytics name, or empty without a record.
    std::string LastNameLevel() const;
    void SetLastNameLevel(const std::string& name);
    int LastLevelRandom();
    void SetLastLevelRandom(int value);

private:
    Save::SaveManager* _saveManager = nullptr;
    Save::AnalyticSaveData* _saveData = nullptr;
    TimeUtils::TimeManager* _timeManager = nullptr;
};

/// Kinds of real-money payment, reported lower-cased by name.
enum class PaymentType : int32_t { None = 0, Pack = 1, Soft = 2, Hard = 3, Vip = 4, NoAds = 5 };
/// How a skin was unlocked, reported lower-cased by name.
enum class PlaceUnlockSkin : int32_t { None = 0, BattlePass = 1, Pack = 2, Soft = 3, SoftDiscount = 4, Hard = 5, HardDiscount = 6 };
const char* ToString(PaymentType type);
const char* ToString(PlaceUnlockSkin place);

/// The product-analytics reports. Every string value goes out lower-cased; parameters keep the
/// order they are listed in.
class AppMetricaWrapper {
public:
    static void LevelStart(const std::string& levelName, int levelCount, int levelRandom);
    static void LevelFinish(const std::string& levelName, int levelCount, int levelRandom, const std::string& result,
                            int time, int place, int continueFlag);
    static void VideoAdsAvailable(const std::string& adType, const std::string& placement, const std::string& result,
                                  bool connection);
    static void VideoAdsStarted(const std::string& adType, const std::string& placement, const std::string& result,
                                bool connection);
    static void VideoAdsWatch(const std::string& adType, const std::string& placement, const std::string& result,
                              bool connection, const std::string& levelName, int levelCount, int levelRandom);
    static void SkinUnlock(Skins::SkinType skinType, const std::string& skinName, PlaceUnlockSkin unlockType,
                           Skins::TypeRaritySkin rarity);
    static void PaymentSucceed(const std::string& inappId, const std::string& currency, float price, PaymentType type);
    static void RateUs(const std::string& showReason, int rateResult);
    /// Hands the event to the analytics SDK (string values lower-cased); `urgently` sends its buffer at once.
    static void ReportEvent(const std::string& message, nlohmann::ordered_json parameters, bool urgently = false);
    /// The event name, a line feed, then "key: value" and a line feed per parameter (debugging aid).
    static std::string DebugLogParams(const std::string& message, const nlohmann::ordered_json& parameters);
};

/// The attribution reports.
class AppsFlyerWrapper {
public:
    /// "af_purchase" with the ISO currency code and the price as a decimal number.
    static void SendRevenue(const std::string& currency, float price);
};

/// The payment reports of a real-money purchase, in order: attribution, then analytics.
void ReportPurchase(const std::string& productId, const std::string& currency, float price, PaymentType type);

}  // namespace Kerfuzz::Analytics
