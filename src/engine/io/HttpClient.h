#pragma once
// HTTP GET off the main thread. The caller keeps the request handle and polls IsDone() each frame;
// dropping the last copy of the handle cancels the transfer. Every answer's body is capped: the
// bytes counted are those after decompression, so neither an endless stream nor a small compressed
// answer that unpacks to gigabytes can fill the memory.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

struct HttpResult {
    bool done = false;
    /// The transfer completed with a 2xx status.
    bool ok = false;
    /// The HTTP status of the final response; 0 when none arrived.
    long status = 0;
    std::string body;
    /// Why the request failed (network, time-out, TLS, HTTP status, a body over the cap); empty when ok.
    std::string error;
    /// The body was refused for passing the request's cap (`body` is then empty).
    bool tooLarge = false;
};


class HttpClient;

/// One GET in flight, shared by its callers; destroying the last copy cancels the transfer.
class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    /// True once the result is final. Never blocks.
    bool IsDone() const;
    /// The final result once IsDone(); before that an empty result with done == false.
    const HttpResult& Result() const;
    const std::string& Url() const;
    /// Stops the transfer; the result becomes done, not ok, error "Request cancelled".
    void Cancel();
    /// Blocks up to `seconds` for the result (tools and tests only, never from a frame).
    bool Wait(double seconds) const;

    struct State;
    explicit HttpRequest(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> state_;
};

class HttpClient {
public:
    struct Options {
        /// Redirects followed before the request fails.
        long maxRedirects = 5;
        /// CA bundle to trust instead of the system's (empty: the system store).
        std::string caInfoPath;
        std::string userAgent = "Kerfuzz/1.0";
    };

    HttpClient();
    explicit HttpClient(Options options);
    /// Cancels every transfer still running and joins the worker.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The client the game's services share.
    static HttpClient& Instance();

    /// Largest body accepted unless a request asks for less (the localization tables' cap).
    static constexpr size_t DEFAULT_MAX_BODY_BYTES = 8u * 1024 * 1024;

    /// Starts a GET of `url` (http or https only). The whole transfer, connecting included, must end
    /// within `timeoutSeconds` (0 or less: no limit). A body of more than `maxBodyBytes` (after
    /// decompression) ends the transfer: not ok, `tooLarge`, no body.
    std::shared_ptr<HttpRequest> Get(const std::string& url, double timeoutSeconds,
                                     size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES);

    /// Transfers queued or running.
    size_t InFlight() const;

private:
    void Run();
    void Wake();

    Options options_;
    void* multi_ = nullptr;  // CURLM*, kept out of the header
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<HttpRequest::State>> queue_;
    std::atomic<size_t> inFlight_{0};
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace Engine
