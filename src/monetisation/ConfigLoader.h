#pragma once
// Downloads the two online settings sheets ("Ad" and "RateUs") at start-up and announces each one's
// record, or its failure, with exactly one loaded event per sheet. Each sheet gets up to
// MAX_RECCONNECT_TRY requests of 3 seconds, one right after the other; a sheet that answers with a
// text holding none of its settings fails at once, without asking again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"
#include "monetisation/AdOnlineConfig.h"
#include "monetisation/CsvGrid.h"
#include "monetisation/RateUsOnlineConfig.h"

class EventManager;

class ConfigLoader : public Engine::IInitializable {
public:
    static constexpr int MAX_RECCONNECT_TRY = 5;
    /// Seconds one request may take, connecting included.
    static constexpr double REQUEST_TIMEOUT = 3;

    /// What became of one sheet (for `kerfuzz config`).
    enum class SheetState { Pending, Loaded, Failed };

    ~ConfigLoader() override;
    void Inject(Engine::Container& container);
    /// Reads the addresses from the deployment settings and starts both downloads.
    void Initialize() override;

    /// The published sheet's CSV address on a spreadsheet host (https://host), e.g. for `sheet` "Ad".
    static std::string SheetUrl(const std::string& host, const std::string& documentId, const std::string& sheet);

    void LoadAdConfigs();
    void LoadRateUsConfigs();
    /// Runs the attempts for `url`; calls exactly one of `success` (with the records) or `failure`.
    /// `requests`, when given, counts the requests made.
    Engine::Routine LoadConfig(std::string url, std::function<void(const std::vector<Kerfuzz::Csv::CsvRecord>&)> success,
                               std::function<void()> failure, int* requests = nullptr);
    /// One GET: `response(body)` on a 2xx answer, else `onError(error text)`.
    Engine::Routine LoadTextFromServer(std::string url, std::function<void(const std::string&)> response,
                                       std::function<void(const std::string&)> onError);
    /// The sheet's records in order of their first lines.
    static std::vector<Kerfuzz::Csv::CsvRecord> ParseConfig(const std::string& csvText);

    std::string RateUsUrl;
    std::string AdUrl;
    /// Seconds per request (REQUEST_TIMEOUT unless a test shortens it).
    void SetRequestTimeout(double seconds) { _requestTimeout = seconds; }

    SheetState AdState() const { return _adState; }
    SheetState RateUsState() const { return _rateUsState; }
    /// Requests made so far for each sheet.
    int AdRequests() const { return _adRequests; }
    int RateUsRequests() const { return _rateUsRequests; }
    /// The records announced (kept for `kerfuzz config`), none before or on failure.
    const std::optional<Kerfuzz::Ad::AdOnlineConfig>& AdRecord() const { return _adRecord; }
    const std::optional<Kerfuzz::RateUs::RateUsOnlineConfig>& RateUsRecord() const { return _rateUsRecord; }
    bool Finished() const { return _adState != SheetState::Pending && _rateUsState != SheetState::Pending; }

private:
    EventManager* _eventManager = nullptr;
    double _requestTimeout = REQUEST_TIMEOUT;
    SheetState _adState = SheetState::Pending;
    SheetState _rateUsState = SheetState::Pending;
    int _adRequests = 0;
    int _rateUsRequests = 0;
    std::optional<Kerfuzz::Ad::AdOnlineConfig> _adRecord;
    std::optional<Kerfuzz::RateUs::RateUsOnlineConfig> _rateUsRecord;
    Engine::RoutineId _adRoutine;
    Engine::RoutineId _rateUsRoutine;
};
