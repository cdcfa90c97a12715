/*
 * Fetches two settings sheets as CSV and turns each into a typed record that listeners receive by
 * event. Initialize copies both addresses and starts one LoadConfig routine per sheet, which
 * awaits LoadTextFromServer until a body arrives or the attempts run out, then hands the text to
 * ParseConfig. The outcome goes back through the sheet's own callbacks, which store the state
 * before they send the event. Inject has to come before Initialize, because those callbacks send
 * through _eventManager.
 */
#include "monetisation/ConfigLoader.h"

#include <memory>

#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/io/HttpClient.h"

// The routines and their callbacks hold this object's pointer, so they must stop before its
// members go.
ConfigLoader::~ConfigLoader() { Engine::Routines::StopAll(this); }

void ConfigLoader::Inject(Engine::Container& container) { _eventManager = &container.Resolve<EventManager>(); }

void ConfigLoader::Initialize() {
    RateUsUrl = Kerfuzz::DeploymentSettings::Get("RateUsUrl");
    AdUrl = Kerfuzz::DeploymentSettings::Get("AdUrl");
    LoadRateUsConfigs();
    LoadAdConfigs();
}

std::string ConfigLoader::SheetUrl(const std::string& host, const std::string& documentId, const std::string& sheet) {
    return host + "/spreadsheets/d/" + documentId + "/gviz/tq?usp=sharing&tqx=out:csv&sheet=" + sheet;
}

void ConfigLoader::LoadAdConfigs() {
    auto fail = [this] {
        _adState = SheetState::Failed;
        AdConfigsLoadedEvent e{false, nullptr};
        _eventManager->Send(e);
        Engine::Log::Error("Cant load online ad configs, use ofline configs");
    };
    auto success = [this, fail](const std::vector<Kerfuzz::Csv::CsvRecord>& records) {
        // LoadConfig calls this with at least one record, so front() is valid; later records are
        // ignored.
        Kerfuzz::Ad::AdOnlineConfig record(records.front());
        if (record.FilledSettings() == 0) {
            Engine::Log::Error("The ad sheet at {0} gives none of the ad settings", AdUrl);
            fail();
            return;
        }
        _adRecord = record;
        _adState = SheetState::Loaded;
        // The event points into _adRecord, not at the local, so the record is stored first and the
        // pointer stays usable after this callback returns.
        AdConfigsLoadedEvent e{true, &*_adRecord};
        _eventManager->Send(e);
    };
    _adRoutine = Engine::Routines::Start(this, LoadConfig(AdUrl, success, fail, &_adRequests), "ConfigLoader");
}

// Mirrors LoadAdConfigs with its own state, record and counter, so either sheet can fail while the
// other loads.
void ConfigLoader::LoadRateUsConfigs() {
    auto fail = [this] {
        _rateUsState = SheetState::Failed;
        RateUsConfigsLoadedEvent e{false, nullptr};
        _eventManager->Send(e);
        Engine::Log::Error("Cant load online rate us configs, use ofline configs");
    };
    auto success = [this, fail](const std::vector<Kerfuzz::Csv::CsvRecord>& records) {
        Kerfuzz::RateUs::RateUsOnlineConfig record(records.front());
        if (record.FilledSettings() == 0) {
            Engine::Log::Error("The rate-us sheet at {0} gives none of the rate-us settings", RateUsUrl);
            fail();
            return;
        }
        _rateUsRecord = record;
        _rateUsState = SheetState::Loaded;
        RateUsConfigsLoadedEvent e{true, &*_rateUsRecord};
        _eventManager->Send(e);
    };
    _rateUsRoutine =
        Engine::Routines::Start(this, LoadConfig(RateUsUrl, success, fail, &_rateUsRequests), "ConfigLoader");
}

// The address and callbacks come by value because the routine can outlive the call that started
// it.
Engine::Routine ConfigLoader::LoadConfig(std::string url,
                                         std::function<void(const std::vector<Kerfuzz::Csv::CsvRecord>&)> success,
                                         std::function<void()> failure, int* requests) {
    if (url.empty()) {
        // No address in this deployment: the offline settings hold, and nothing is asked.
        Engine::Log::Warning("No address for an online config sheet; nothing is downloaded");
        failure();
        co_return;
    }
    int attempts = 0;
    bool done = false;
    std::string text;
    while (!done) {
        // Failed requests alone count here: with a limit of 5, the fifth error raises attempts to
        // 5 and the next pass gives up without a sixth request.
        if (attempts >= MAX_RECCONNECT_TRY) {
            failure();
            Engine::Log::Error("Cant load online configs on {0}", url);
            co_return;
        }
        if (requests) ++*requests;
        // Built outside the co_await so that no temporary with a destructor sits in that expression.
        Engine::Routine attempt = LoadTextFromServer(
            url,
            [&](const std::string& body) {
                // The body belongs to the request, which ends with the attempt, so it is copied.
                // The captured locals stay valid because this routine's frame waits at the
                // co_await.
                text = body;
                done = true;
            },
            [&](const std::string& error) {
                Engine::Log::Error("error request [{0}, {1}]", url, error);
                ++attempts;
            });
        co_await attempt;
    }
    const std::vector<Kerfuzz::Csv::CsvRecord> records = ParseConfig(text);
    // A text with nothing but a header line gives no record and ends here.
    if (records.empty()) {
        // The server answered; asking again would bring the same text.
        Engine::Log::Error("The config sheet at {0} holds no record", url);
        failure();
        co_return;
    }
    success(records);
}

Engine::Routine ConfigLoader::LoadTextFromServer(std::string url, std::function<void(const std::string&)> response,
                                                 std::function<void(const std::string&)> onError) {
    // Dropping the request (this routine stopped) cancels the transfer.
    const std::shared_ptr<Engine::HttpRequest> request = Engine::HttpClient::Instance().Get(url, _requestTimeout);
    // The wait polls through a raw pointer; the shared_ptr in this routine's frame keeps the
    // request, and the result read below, alive.
    co_await Engine::WaitUntil{[r = request.get()] { return r->IsDone(); }};
    const Engine::HttpResult& result = request->Result();
    if (result.ok) response(result.body);
    else onError(result.error);
}

std::vector<Kerfuzz::Csv::CsvRecord> ConfigLoader::ParseConfig(const std::string& csvText) {
    return Kerfuzz::Csv::GroupRecords(Kerfuzz::Csv::SplitGrid(csvText));
}
