/*
 * Runs HttpClient against real servers on the loopback address and checks what its request handles
 * report. A test calls Get, which hands the transfer to the client's worker and returns a shared
 * handle; the test then waits or polls on that handle and reads its Result. The first fixture
 * serves plain HTTP routes for ordinary, redirected, slow, oversized and compressed answers, with
 * atomics linking the server's handler threads to the test. The second makes certificates with the
 * openssl tool and starts one TLS server per case. Many checks are time bounds, chosen so that the
 * client's own action can be told from a server that merely finished.
 */
#include "engine/io/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace Engine {
namespace {

using Clock = std::chrono::steady_clock;

// Relies on the steady clock, so a change of the system time can't upset the time bounds in the
// tests.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string BigBody() {
    std::string body(8 * 1024 * 1024, '\0');
    // The factor 31 steps five letters at a time and i / 4096 shifts the pattern by one letter per
    // block, so blocks of 4096 bytes don't simply repeat. Index 0 gives 'a', index 1 gives 'f' (31
    // % 26 = 5) and index 4096 gives 't' (126977 % 26 = 19).
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 31 + i / 4096) % 26);
    return body;
}

// Feeds the same megabyte of zeros again and again, so the unpacked data is never held in memory
// as a whole. The size is rounded up to a full megabyte.
std::string GzipOfZeros(size_t size) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper, which is what the
    // Content-Encoding header of /bomb announces.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1024 * 1024, '\0');
    std::string out;
    char buffer[64 * 1024];
    for (size_t fed = 0; fed < size; fed += zeros.size()) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        // The last block must carry Z_FINISH or the stream would lack its end. For 64 MB that is
        // the round with fed at 63 MB, since 63 + 1 reaches 64.
        const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may have more to give, so it is called again with the
        // same input until space is left over. Moving on earlier would overwrite next_in while
        // input was still pending.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof(buffer);
            deflate(&z, flush);
            out.append(buffer, sizeof(buffer) - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A loopback server with the answers the tests need; slow answers give up when the test ends.
class HttpClientTest : public ::testing::Test {
protected:
    // The routes are registered before the server starts listening. Their handlers run on the
    // server's threads, so what they share with the test is either constant or atomic.
    void SetUp() override {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        // Each hop lowers the number by one and 0 leads to /ok, so /redirect/3 takes four
        // redirects: to 2, 1, 0 and then /ok.
        server_.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            res.set_redirect(left == 0 ? "/ok" : "/redirect/" + std::to_string(left - 1));
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(big_, "application/octet-stream");
        });
        // Holds its answer back for up to three seconds, but looks at stopping_ every 10 ms so
        // that TearDown isn't kept waiting.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Lets a test wait until its request has really reached the server before it cancels
            // or shuts down.
            ++slowStarted_;
            const auto start = Clock::now();
            while (!stopping_ && SecondsSince(start) < 3.0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
        });
        // No length announced: the cap can only be found by counting.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoul(req.matches[1]);
            // The provider is called again and again with the number of bytes sent so far. For
            // 1048577 bytes it sends sixteen chunks of 65536, then one of a single byte, and then
            // reports done.
            res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                const std::string chunk(std::min<size_t>(64 * 1024, total - offset), 'c');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/csv", [this](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'e');
                // Returning false ends the stream, either because the test is over or because the
                // write failed after the client hung up.
                return !stopping_ && sink.write(chunk.data(), chunk.size());
            });
        });
        // A small compressed answer that unpacks to 64 MB.
        server_.Get("/bomb", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb_, "application/octet-stream");
        });
        // Binding here, before the thread starts, means the port is known to Url() and a failure
        // is reported on the test's own thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the listen loop has begun would be missed and leave join() waiting forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override {
        // Set first, so that handlers still sleeping or streaming give up. Then the listen loop is
        // stopped, and last the thread is joined, since destroying a joinable thread would
        // terminate the program.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Handlers read both bodies through `this`. They are declared before the server, so they are
    // built before it and destroyed after it. Each test has its own fixture object and builds them
    // anew.
    const std::string big_ = BigBody();
    const std::string bomb_ = GzipOfZeros(64 * 1024 * 1024);
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> slowStarted_{0};
};

// Binds with port 0, which lets the system choose a free port, reads the choice back with
// getsockname and closes the socket, so that a connection there is refused.
int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);  // nothing listens there any more
    return ntohs(addr.sin_port);
}

TEST_F(HttpClientTest, ResultsOfConcurrentRequests) {
    struct Case {
        std::string path;
        bool ok;
        long status;
        std::string body;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {"/ok", true, 200, "hello", ""},
        {"/status/404", false, 404, "status 404", "404"},
        {"/status/500", false, 500, "status 500", "500"},
        {"/status/201", true, 201, "status 201", ""},
        {"/redirect/3", true, 200, "hello", ""},
        {"/loop", false, 302, "", "redirect"},
        {"/big", true, 200, big_, ""},
    };
    HttpClient client;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // All requests are handed over before the first wait, so they overlap. The results are then
    // checked in table order, whichever finished first.
    for (const Case& c : cases) requests.push_back(client.Get(Url(c.path), 10));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        // Waiting must succeed before the result is read; otherwise the checks below would look at
        // an unfinished request.
        ASSERT_TRUE(requests[i]->Wait(10));
        const HttpResult& r = requests[i]->Result();
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print two bodies of 8 MB.
        EXPECT_TRUE(r.body == c.body);
        if (c.errorPart.empty()) EXPECT_EQ(r.error, "");
        else EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
    // The worker lets go of a transfer just after publishing its result.
    const auto start = Clock::now();
    while (client.InFlight() != 0 && SecondsSince(start) < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(client.InFlight(), 0u);
}

// Bodies are capped by what they unpack to: an announced length over the cap, a stream that passes
// it, an endless stream and a compression bomb all end at the cap, not or at the time-out.
TEST_F(HttpClientTest, BodiesOverTheCapAreRefused) {
    // The same 1048576 that the error text below must name. A body of exactly this size passes,
    // and one byte more is refused, with and without an announced length.
    constexpr size_t kCap = 1024 * 1024;
    struct Case {
        std::string path;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"/bytes/" + std::to_string(kCap), true},
        {"/bytes/" + std::to_string(kCap + 1), false},
        {"/chunked/" + std::to_string(kCap), true},
        {"/chunked/" + std::to_string(kCap + 1), false},
        {"/endless", false},
        {"/bomb", false},
    };
    // If the compressed bytes alone passed the cap, /bomb would be refused for its size on the
    // wire and would say nothing about the unpacked size.
    ASSERT_LT(bomb_.size(), kCap);
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = Clock::now();
        const auto request = client.Get(Url(c.path), 20, kCap);
        ASSERT_TRUE(request->Wait(20));
        // Half the request's time-out, so a transfer that ended by timing out would fail here.
        EXPECT_LT(SecondsSince(start), 10.0);
        const HttpResult& r = request->Result();
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.tooLarge, !c.ok);
        if (c.ok) {
            EXPECT_EQ(r.body.size(), kCap);
        } else {
            // The part received before the cap was hit is not handed out.
            EXPECT_TRUE(r.body.empty());
            EXPECT_EQ(r.error, "the answer is larger than 1048576 bytes; refused");
        }
    }
}

TEST_F(HttpClientTest, TimeOutEndsTheRequestWithoutBlockingTheCaller) {
    HttpClient client;
    const auto start = Clock::now();
    const auto request = client.Get(Url("/slow"), 0.3);
    EXPECT_LT(SecondsSince(start), 0.2);  // handing over, not waiting: well below the time-out
    EXPECT_FALSE(request->IsDone());
    // The result may be read at any time; until the request ends it simply says it isn't done.
    EXPECT_FALSE(request->Result().done);

    // Poll as a frame loop would.
    while (!request->IsDone() && SecondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const double elapsed = SecondsSince(start);
    const HttpResult& r = request->Result();
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.ok);
    // No status line arrived before the time-out, so there is no HTTP status to report.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // The lower bound leaves a little slack under the 0.3 s time-out. The upper one stays well
    // below the three seconds /slow can take, so it was the client that ended the request.
    EXPECT_GE(elapsed, 0.25);
    EXPECT_LT(elapsed, 1.5);
}

TEST_F(HttpClientTest, NetworkFailuresAndForeignSchemes) {
    HttpClient client;
    const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
    // Covers a refused connection, a scheme other than HTTP, and text that is no URL. The file URL
    // must fail without its contents reaching the body.
    for (const std::string& url : {refused, std::string("file:///etc/hostname"), std::string("not a url")}) {
        SCOPED_TRACE(url);
        const auto request = client.Get(url, 3);
        ASSERT_TRUE(request->Wait(5));
        EXPECT_FALSE(request->Result().ok);
        EXPECT_EQ(request->Result().status, 0);
        EXPECT_EQ(request->Result().body, "");
        EXPECT_FALSE(request->Result().error.empty());
    }
}

TEST_F(HttpClientTest, CancelAndDroppedHandlesFreeTheTransfer) {
    HttpClient client;
    auto cancelled = client.Get(Url("/slow"), 10);
    auto dropped = client.Get(Url("/slow"), 10);
    const auto start = Clock::now();
    while (slowStarted_ < 2 && SecondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Both transfers must be under way on the server, or the test would cover requests that had
    // not yet been sent.
    ASSERT_EQ(slowStarted_, 2);
    EXPECT_EQ(client.InFlight(), 2u);

    cancelled->Cancel();
    // The handle must be finished as soon as Cancel returns, with no wait in between.
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_FALSE(cancelled->Result().ok);
    EXPECT_EQ(cancelled->Result().error, "Request cancelled");
    // This was the test's last reference. Letting go of the handle is enough to end the transfer,
    // without a call to Cancel.
    dropped.reset();

    while (client.InFlight() > 0 && SecondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(client.InFlight(), 0u);
    // Counted from before the handlers had started and still far below their three seconds, so the
    // transfers were aborted and not just answered.
    EXPECT_LT(SecondsSince(start), 1.0);

    // The worker still serves new requests afterwards.
    const auto next = client.Get(Url("/ok"), 5);
    ASSERT_TRUE(next->Wait(5));
    EXPECT_EQ(next->Result().body, "hello");
}

TEST_F(HttpClientTest, ShuttingDownTheClientEndsRequestsAtOnce) {
    // Declared outside the block because the handle must outlive the client and still give a
    // readable, failed result.
    std::shared_ptr<HttpRequest> request;
    const auto start = Clock::now();
    {
        HttpClient client;
        request = client.Get(Url("/slow"), 10);
        while (slowStarted_ < 1 && SecondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Result().ok);
}

// Certificates are made per run with the openssl tool, so no key lives in the repository.
class HttpsVerificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kz-tls-XXXXXX").string();
        // mkdtemp replaces the X characters in the string it is given, so the buffer must be
        // writable and holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A self-signed certificate for `subjectAltName`; false when the tool is missing.
    bool MakeCertificate(const std::string& name, const std::string& subjectAltName) {
        const std::string cert = (dir_ / (name + ".pem")).string();
        const std::string key = (dir_ / (name + ".key")).string();
        // The key is written without a passphrase so the server can load it unattended. The host
        // is put in subjectAltName, which is what the cases vary, while the common name stays the
        // same for all certificates.
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                    " -subj /CN=kerfuzz-test -addext subjectAltName=" + subjectAltName + " -keyout '" +
                                    key + "' -out '" + cert + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string Cert(const std::string& name) const { return (dir_ / (name + ".pem")).string(); }
    std::string Key(const std::string& name) const { return (dir_ / (name + ".key")).string(); }

    std::filesystem::path dir_;
};

TEST_F(HttpsVerificationTest, CertificatesAndHostNamesAreChecked) {
    if (!MakeCertificate("loopback", "IP:127.0.0.1") || !MakeCertificate("elsewhere", "DNS:elsewhere.example"))
        GTEST_SKIP() << "openssl tool not available";
    struct Case {
        const char* serverCert;
        bool trusted;  // the client is given the server's certificate as its only authority
        bool ok;
    };
    const Case cases[] = {
        {"loopback", false, false},   // self-signed, not trusted
        {"loopback", true, true},     // trusted and naming 127.0.0.1: the TLS path itself works
        {"elsewhere", true, false},   // trusted but issued for another host
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serverCert) + (c.trusted ? " trusted" : " untrusted"));
        // The certificate is fixed when the server is constructed, so each case needs a server of
        // its own.
        httplib::SSLServer server(Cert(c.serverCert).c_str(), Key(c.serverCert).c_str());
        ASSERT_TRUE(server.is_valid());
        // A refused handshake leaves the server waiting on the socket; don't let stop() wait long.
        server.set_read_timeout(0, 200'000);
        // An idle connection is dropped after a second, which keeps the join below short.
        server.set_keep_alive_timeout(1);
        server.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure", "text/plain");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        // The thread uses the server by reference, so it has to be joined before this round's
        // server goes out of scope.
        std::thread thread([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        HttpClient::Options options;
        // Otherwise the client keeps its default authorities, which don't include a certificate
        // made a moment ago.
        if (c.trusted) options.caInfoPath = Cert(c.serverCert);
        HttpClient client(options);
        const auto request = client.Get("https://127.0.0.1:" + std::to_string(port) + "/", 5);
        // An EXPECT and not an ASSERT: returning here would skip stop() and join() and destroy a
        // running thread.
        EXPECT_TRUE(request->Wait(10));
        EXPECT_EQ(request->Result().ok, c.ok) << request->Result().error;
        if (c.ok) EXPECT_EQ(request->Result().body, "secure");
        else EXPECT_NE(request->Result().error.find("SSL"), std::string::npos) << request->Result().error;

        server.stop();
        thread.join();
    }
}

}  // namespace
}  // namespace Engine
