/*
 * Runs GET transfers on one worker thread that drives a curl multi handle. Get puts a shared State
 * in the queue and wakes the worker, which starts the transfer, collects the body and publishes
 * the result through State::Finish. The caller's HttpRequest and the worker each hold a reference
 * to that State, so either may let go first. The client's mutex guards the queue, while each State
 * has its own for its result.
 */
#include "engine/io/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace Engine {

struct HttpRequest::State {
    std::string url;
    double timeoutSeconds = 0;
    size_t maxBodyBytes = HttpClient::DEFAULT_MAX_BODY_BYTES;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    mutable std::mutex mutex;
    mutable std::condition_variable finished;
    // Written once, under `mutex`, before `done` turns true; read-only afterwards.
    HttpResult result;

    // Worker-only.
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    /// The first call wins: a cancel and a completing transfer may race.
    void Finish(HttpResult final) {
        {
            std::lock_guard lock(mutex);
            // Relaxed order is enough here because done is set only under this same mutex.
            if (done.load(std::memory_order_relaxed)) return;
            final.done = true;
            result = std::move(final);
            // This release store comes after the result is written and pairs with the acquire load
            // in IsDone, which lets Result read without the lock once done is true.
            done.store(true, std::memory_order_release);
        }
        finished.notify_all();
    }

    void FinishError(std::string error, long status = 0) {
        HttpResult r;
        r.status = status;
        r.error = std::move(error);
        Finish(std::move(r));
    }
};

namespace {

// Called with decompressed data, so the cap holds for what unpacks, not what travels.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<HttpRequest::State*>(user);
    const size_t n = size * count;
    // The body never exceeds the cap, so the subtraction can't wrap, whereas adding n to the size
    // could. With a cap of 100 and 90 bytes held, a chunk of 10 fits and one of 11 ends the
    // transfer.
    if (n > state->maxBodyBytes - state->body.size()) {
        state->tooLarge = true;
        state->body.clear();
        state->body.shrink_to_fit();
        return 0;  // anything but n ends the transfer
    }
    state->body.append(data, n);
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// With transfers running the worker wakes at least this often to drop cancelled ones.
constexpr int kPollMilliseconds = 50;

}  // namespace

HttpRequest::HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

HttpRequest::~HttpRequest() { Cancel(); }

bool HttpRequest::IsDone() const { return state_->done.load(std::memory_order_acquire); }

const HttpResult& HttpRequest::Result() const {
    // Callers get a reference, so the unfinished case needs an object that outlives the call; the
    // real result lives as long as the State.
    static const HttpResult pending;
    return IsDone() ? state_->result : pending;
}

const std::string& HttpRequest::Url() const { return state_->url; }

void HttpRequest::Cancel() {
    if (IsDone()) return;
    // The caller sees the cancelled result at once, while the curl handle stays with the worker,
    // which notices the flag on its next pass. If the transfer finishes first, its result stands.
    state_->cancelled.store(true, std::memory_order_release);
    state_->FinishError("Request cancelled");
}

bool HttpRequest::Wait(double seconds) const {
    std::unique_lock lock(state_->mutex);
    // The predicate is checked before sleeping, so a request that is already done returns true at
    // once; a time-out returns false.
    return state_->finished.wait_for(lock, std::chrono::duration<double>(seconds),
                                     [this] { return state_->done.load(std::memory_order_acquire); });
}

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
    InitCurlOnce();
    // The multi handle must exist before the thread starts, since Run reads it straight away.
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    // The worker still uses the multi handle while it winds down, so it is joined before the
    // handle is freed.
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, double timeoutSeconds, size_t maxBodyBytes) {
    auto state = std::make_shared<HttpRequest::State>();
    state->url = url;
    state->timeoutSeconds = timeoutSeconds;
    state->maxBodyBytes = maxBodyBytes;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(state);
        // Counted when queued, so each way out of the worker has to subtract one exactly once: a
        // skipped start, release, or the final sweep of the queue.
        ++inFlight_;
    }
    Wake();
    return std::make_shared<HttpRequest>(std::move(state));
}

size_t HttpClient::InFlight() const { return inFlight_.load(); }

void HttpClient::Wake() {
    // The worker sleeps in one of two places: on the condition variable when idle, or in
    // curl_multi_poll with transfers running. Both are woken because the caller can't tell which
    // applies.
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::shared_ptr<HttpRequest::State>> active;

    auto release = [&](HttpRequest::State& state) {
        curl_multi_remove_handle(multi, state.easy);
        curl_easy_cleanup(state.easy);
        state.easy = nullptr;
        --inFlight_;
    };

    auto start = [&](const std::shared_ptr<HttpRequest::State>& state) {
        // Cancelled while still queued: Cancel supplies the result, so only the count is left to
        // settle.
        if (state->cancelled) {
            --inFlight_;
            return;
        }
        CURL* easy = curl_easy_init();
        if (!easy) {
            state->FinishError("Can't create a transfer");
            --inFlight_;
            return;
        }
        state->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, state.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorBuffer);
        // Keeps curl from using signals for its time-outs, which don't suit a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
        // Don't hold the process at exit for a name lookup nobody waits for any more.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        // Addresses may come from settings or downloaded data: nothing but the web, and verified TLS.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caInfoPath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caInfoPath.c_str());
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        // A declared length over the cap is refused before any of it is read.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state->maxBodyBytes));
        // Rounding up matters for tiny limits: 0.0004 s is 0.4 ms, which would be cut to 0, and
        // curl takes 0 as no limit; it becomes 1 ms instead.
        if (state->timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(state->timeoutSeconds * 1000.0)));
        curl_multi_add_handle(multi, easy);
        // Curl holds only raw pointers to the State, so this reference keeps it alive until the
        // handle is released, even if the caller drops the request.
        active.push_back(state);
    };

    auto complete = [&](CURL* easy, CURLcode code) {
        HttpRequest::State* state = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&state));
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResult result;
        result.status = status;
        // Tested before the general error, because a transfer stopped by AppendBody ends with
        // curl's write error, which would hide the real reason.
        if (state->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.tooLarge = true;
            result.error = fmt::format("the answer is larger than {0} bytes; refused", state->maxBodyBytes);
            state->body.clear();
        } else if (code != CURLE_OK) {
            result.error = state->errorBuffer[0] ? state->errorBuffer : curl_easy_strerror(code);
        } else if (status < 200 || status > 299) {
            result.error = fmt::format("HTTP error {0}", status);
            // The body is kept for HTTP errors too, so a 404 gives ok false, status 404 and
            // whatever text the server sent.
            result.body = std::move(state->body);
        } else {
            result.ok = true;
            result.body = std::move(state->body);
        }
        state->Finish(std::move(result));
        release(*state);
        // Comes last, because active may hold the final reference and the raw state pointer is
        // used until here.
        std::erase_if(active, [state](const auto& s) { return s.get() == state; });
    };

    while (true) {
        std::deque<std::shared_ptr<HttpRequest::State>> incoming;
        {
            std::unique_lock lock(mutex_);
            // With transfers running the wait is skipped, and the loop only picks up what has been
            // queued since the last pass.
            if (active.empty())
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            incoming.swap(queue_);
        }
        for (auto& state : incoming) start(state);

        // A dropped or cancelled handle frees its connection now rather than at its time-out.
        std::erase_if(active, [&](const std::shared_ptr<HttpRequest::State>& state) {
            if (!state->cancelled) return false;
            // No result is set here, since Cancel supplies it on the caller's side.
            release(*state);
            return true;
        });

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        // The result code is passed by value because complete removes the handle, after which the
        // message may no longer be read.
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
        // Returns early on network activity or a Wake, so a new request doesn't wait out the full
        // interval.
        if (!active.empty()) curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }

    // On shutdown, running and queued requests all get a final result, so nobody blocked in Wait
    // is left hanging; for those already done, Finish changes nothing.
    for (auto& state : active) {
        state->FinishError("Request cancelled");
        release(*state);
    }
    std::lock_guard lock(mutex_);
    for (auto& state : queue_) {
        state->FinishError("Request cancelled");
        --inFlight_;
    }
    queue_.clear();
}

}  // namespace Engine
