// The web layer against real loopback servers: answers, errors of each kind, limits, pictures,
// reachability, and delivery on the main thread between frames.
#include "engine/net/net.h"
#include "engine/core/engine.h"
#include "engine/net/url.h"
#include "tests/engine/net/test_server.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <optional>

namespace sl {
namespace {

using testing::LoopbackHttp;
using testing::RawServer;

// A component to own requests, so its destruction can be seen to drop their callbacks.
class Requester final : public Component {
    SL_COMPONENT(Requester)
public:
    static void describe(Describe<Requester>&) {}
};

// Encodes a one-colour, opaque picture in memory. stb passes the encoded bytes to the callback,
// which appends them to the string given as context. PNG is lossless, so a test can compare
// decoded bytes with the exact colour.
std::string pngOf(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// Pairs an engine that has the net service installed with an HTTP server on the loopback
// interface. The server's handlers run on its own threads, while the test thread runs the frames
// in which answers are delivered.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installNet(engine));
        http.server.Get("/text",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("42", "text/plain"); });
        http.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // A chunked answer does not announce its length, so a client can notice that it is too
        // long only while receiving it. /big covers the case where the length is known in advance.
        http.server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The provider is called again and again with the number of bytes sent so far: 50
                // chunks of 1000 bytes, then done.
                if (offset >= 50000) {
                    sink.done();
                    return true;
                }
                std::string chunk(1000, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // 1.5 s is longer than the 0.3 s timeout used for the stalled case but well within the
        // default of 5 s, so the same route serves as a timeout and as a slow success.
        http.server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        http.server.Get("/icon.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pngOf(4, 3, 200, 10, 30), "image/png");
        });
        // The content type claims a PNG, so only decoding the body can show that it is not one.
        http.server.Get("/not-a-picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>surprise</html>", "image/png");
        });
        // The first half still starts with a valid PNG signature, so checking the leading bytes is
        // not enough to refuse it.
        http.server.Get("/cut.png", [](const httplib::Request&, httplib::Response& res) {
            std::string png = pngOf(64, 64, 1, 2, 3);
            res.set_content(png.substr(0, png.size() / 2), "image/png");
        });
        ASSERT_TRUE(http.start());
    }

    // Closing curl's kept-alive connections first lets the server stop at once.
    void TearDown() override { uninstallNet(engine); }

    HttpOptions loopback(double timeout = 5.0) {
        HttpOptions o;
        o.timeout = timeout;
        // A proxy configured on the machine must not get between the test and its own loopback
        // server.
        o.bypassProxy = true;
        return o;
    }

    // Runs frames until `done` or about `seconds` of real time.
    template <class F>
    bool pumpUntil(F done, double seconds = 5.0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is checked before the deadline, so one that already holds returns true
        // without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Callbacks are delivered inside a frame, so merely sleeping here would wait for ever.
            // The 1/60 s is simulated time; the sleep below gives the transfer real time.
            engine.frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Turns a request into a blocking call and returns an empty optional if no answer came. The
    // callback writes to a local variable, so the wait lasts 3 s longer than the request's own
    // timeout: even a timed-out request reports back before this returns.
    std::optional<HttpResponse> get(const std::string& url, const HttpOptions& o) {
        std::optional<HttpResponse> got;
        httpGet(url, o, [&](const HttpResponse& r) { got = r; });
        pumpUntil([&] { return got.has_value(); }, o.timeout + 3.0);
        return got;
    }

    Engine engine;
    LoopbackHttp http;
};

TEST_F(NetTest, TextAnswerArrivesOnTheMainThreadBetweenFrames) {
    std::optional<HttpResponse> got;
    // A default-made id stands for no thread, so the comparison below cannot pass unless the
    // callback has set it.
    std::thread::id where;
    httpGet(http.url("/text"), loopback(), [&](const HttpResponse& r) {
        got = r;
        where = std::this_thread::get_id();
    });
    EXPECT_FALSE(got) << "never answered inside the call";
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->body, "42");
    EXPECT_EQ(got->httpCode, 200);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(engine.service<NetService>()->inFlight(), 0u);
}

TEST_F(NetTest, EachKindOfFailureIsReportedAsSuch) {
    // The connection succeeds and bytes arrive, but they do not begin with an HTTP status line.
    RawServer garbage("SSH-2.0-definitely-not-http\r\n\r\n");
    // Promises 1000 bytes but sends only a few, so the status line alone looks like success and
    // the missing length has to be noticed.
    RawServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nContent-Type: text/plain\r\n\r\nonly this much");
    struct Case {
        const char* what;
        std::string url;
        HttpOptions options;
        HttpStatus expected;
    };
    HttpOptions small = loopback();
    small.maxBytes = 1000;
    // The cases fall into three kinds. ConnectionError covers no connection, a timeout and an
    // address that is refused; ProtocolError covers an HTTP error status or a reply that is not
    // HTTP; DataProcessingError covers a body that is too long or cut short.
    const Case cases[] = {
        {"missing file", http.url("/nope"), loopback(), HttpStatus::ProtocolError},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/x", loopback(),
         HttpStatus::ConnectionError},
        {"stalled answer", http.url("/stall"), loopback(0.3), HttpStatus::ConnectionError},
        {"body over the limit", http.url("/big"), small, HttpStatus::DataProcessingError},
        {"chunked body over the limit", http.url("/big-chunked"), small, HttpStatus::DataProcessingError},
        {"not HTTP at all", garbage.url("/"), loopback(), HttpStatus::ProtocolError},
        {"truncated body", truncated.url("/"), loopback(), HttpStatus::DataProcessingError},
        {"refused scheme", "file:///etc/passwd", loopback(), HttpStatus::ConnectionError},
        {"credentials in the address", "http://user:pw@127.0.0.1/", loopback(), HttpStatus::ConnectionError},
    };
    for (const Case& c : cases) {
        auto r = get(c.url, c.options);
        ASSERT_TRUE(r) << c.what << ": no answer";
        EXPECT_EQ(r->status, c.expected) << c.what << ": " << r->error;
        EXPECT_FALSE(r->error.empty()) << c.what;
        // Some of these servers do send part of a body. A failed request must not pass that part
        // on, or a caller could take it for the whole answer.
        EXPECT_TRUE(r->body.empty()) << c.what;
    }
}

// A redirect may move along the same host; one to another host never reaches it.
TEST_F(NetTest, RedirectsStayOnTheHostThatWasAsked) {
    // Atomic because the handler counts on a server thread while the test reads on its own.
    std::atomic<int> stolen{0};
    httplib::Server other;  // another loopback address: another host to the client
    other.Get("/stolen", [&](const httplib::Request&, httplib::Response& res) {
        ++stolen;
        res.set_content("secret", "text/plain");
    });
    const int otherPort = other.bind_to_any_port("127.0.0.2");
    if (otherPort <= 0) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    std::thread serving([&] { other.listen_after_bind(); });
    // A location without a host stays on the server that was asked.
    http.server.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    http.server.Get("/away", [otherPort](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.2:" + std::to_string(otherPort) + "/stolen");
    });

    auto same = get(http.url("/hop"), loopback());
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->ok()) << same->error;
    EXPECT_EQ(same->body, "42");
    auto away = get(http.url("/away"), loopback());
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, HttpStatus::ProtocolError);
    EXPECT_NE(away->error.find("redirect to another host"), std::string::npos) << away->error;
    EXPECT_TRUE(away->body.empty());
    // An empty body would also result from fetching the answer and throwing it away. The counter
    // shows that the other host was never contacted.
    EXPECT_EQ(stolen.load(), 0);
    // listen_after_bind returns only once the server is stopped, so joining first would hang.
    other.stop();
    serving.join();
}

TEST_F(NetTest, FramesKeepRunningWhileAnAnswerStalls) {
    bool answered = false;
    httpGet(http.url("/stall"), loopback(), [&](const HttpResponse&) { answered = true; });
    const uint64_t before = engine.time().frameCount;
    // Twenty frames with 2 ms sleeps take far less than the 1.5 s stall, so the answer cannot be
    // due yet when it is checked.
    pumpUntil([&] { return engine.time().frameCount >= before + 20; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(pumpUntil([&] { return answered; }));
}

TEST_F(NetTest, PicturesAreDecodedToRgba) {
    std::optional<ImageResponse> got;
    // The null argument means that no component owns the request.
    downloadImage(
        http.url("/icon.png"), [&](const ImageResponse& r) { got = r; }, nullptr, ImageOptions{.http = loopback()});
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->ok()) << got->error;
    EXPECT_EQ(got->picture.width, 4);
    EXPECT_EQ(got->picture.height, 3);
    // Four bytes a pixel with no padding between rows: 4 * 3 * 4 is 48.
    ASSERT_EQ(got->picture.rgba.size(), 4u * 3u * 4u);
    EXPECT_EQ(got->picture.rgba[0], 200);
    EXPECT_EQ(got->picture.rgba[1], 10);
    EXPECT_EQ(got->picture.rgba[2], 30);
    EXPECT_EQ(got->picture.rgba[3], 255);
}

TEST_F(NetTest, BadPicturesAreRefused) {
    struct Case {
        const char* what;
        std::string path;
        int maxSide;
        HttpStatus expected;
    };
    // A limit of 2048 is far above these pictures, so those cases fail for their own reason. In
    // the size case the picture is valid, but its 4 by 3 pixels exceed a side of 2.
    const Case cases[] = {
        {"text served as a picture", "/not-a-picture", 2048, HttpStatus::DataProcessingError},
        {"half a picture", "/cut.png", 2048, HttpStatus::DataProcessingError},
        {"picture beyond the size limit", "/icon.png", 2, HttpStatus::DataProcessingError},
        {"missing picture", "/nope.png", 2048, HttpStatus::ProtocolError},
    };
    for (const Case& c : cases) {
        std::optional<ImageResponse> got;
        ImageOptions o{.http = loopback(), .maxSide = c.maxSide};
        downloadImage(
            http.url(c.path), [&](const ImageResponse& r) { got = r; }, nullptr, o);
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); })) << c.what;
        EXPECT_EQ(got->status, c.expected) << c.what << ": " << got->error;
        EXPECT_TRUE(got->picture.empty()) << c.what;
    }
}

TEST_F(NetTest, CallbacksOfAGoneOwnerOrACancelledRequestNeverRun) {
    Object* o = engine.createObject("Asker");
    auto* owner = o->addComponent<Requester>();
    int calls = 0;
    httpGet(
        http.url("/text"), loopback(), [&](const HttpResponse&) { ++calls; }, owner);
    RequestId cancelled = httpGet(http.url("/text"), loopback(), [&](const HttpResponse&) { ++calls; });
    // This request has no owner and is not cancelled. Its answer proves that frames do deliver
    // callbacks, so a count of zero for the other two means they were dropped and not just late.
    bool control = false;
    httpGet(http.url("/text"), loopback(), [&](const HttpResponse&) { control = true; });
    // Owner and request are dropped before any frame has run, so neither callback can have been
    // delivered earlier.
    engine.destroyImmediate(o);
    cancelRequest(cancelled);
    ASSERT_TRUE(pumpUntil([&] { return control; }));
    // The condition is never true, so this simply runs frames for another 0.2 s in case the
    // dropped requests finish after the control one.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine.service<NetService>()->inFlight(), 0u);
}

TEST_F(NetTest, ReachabilityIsATcpConnection) {
    struct Case {
        const char* what;
        std::string host;
        int port;
        bool expected;
    };
    // The last two cases can never be connected to: one host contains a space and slashes, and
    // port 70000 is above 65535. They must still answer false through the callback, so a caller is
    // not left waiting.
    const Case cases[] = {
        {"listening server", "127.0.0.1", http.port(), true},
        {"closed port", "127.0.0.1", testing::closedPort(), false},
        {"not a host name", "bad host/../x", 80, false},
        {"port out of range", "127.0.0.1", 70000, false},
    };
    for (const Case& c : cases) {
        std::optional<bool> got;
        // The 2 s limit is shorter than the 5 s that pumpUntil waits, so a slow attempt still gets
        // its answer in time.
        checkReachable(c.host, c.port, 2.0, [&](bool ok) { got = ok; });
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); })) << c.what;
        EXPECT_EQ(*got, c.expected) << c.what;
    }
}

TEST_F(NetTest, OfflineServiceFailsEveryRequestAtTheNextFrame) {
    // Installing again puts the offline service in place of the one from SetUp. The server is
    // still running, so the failures below come from the mode and not from the network.
    installNet(engine, NetMode::Offline);
    std::optional<HttpResponse> text;
    std::optional<bool> reach;
    httpGet(http.url("/text"), loopback(), [&](const HttpResponse& r) { text = r; });
    checkReachable("127.0.0.1", http.port(), 1.0, [&](bool ok) { reach = ok; });
    // The failure is known at once but is still held until a frame, so callers can rely on the
    // callback not running inside the request call.
    EXPECT_FALSE(text);
    // A single frame must be enough, as there is no transfer to wait for.
    engine.frame(1.0 / 60.0);
    ASSERT_TRUE(text && reach);
    EXPECT_EQ(text->status, HttpStatus::ConnectionError);
    EXPECT_FALSE(*reach);
}

TEST(NetWithoutService, RequestsAreDroppedWithAnEmptyId) {
    Engine engine;
    bool called = false;
    // With no service installed there is nothing to queue the request. The returned id tests as
    // false, which is the caller's only sign that no callback will follow.
    EXPECT_FALSE(httpGet("http://127.0.0.1/", {}, [&](const HttpResponse&) { called = true; }));
    engine.runFrames(2, 1.0 / 60.0);
    EXPECT_FALSE(called);
}

TEST(Url, AddressChecks) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Only http and https addresses with a host pass. An IPv6 host is accepted in brackets, while
    // spaces, a user name before the host, a host label that starts with a hyphen and a port above
    // 65535 are each refused.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.a.b", true},
        {"http://127.0.0.1:8080/img_cp/id-android.txt", true},
        {"http://[::1]:80/x", true},
        {"ftp://example.com/x", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a b", false},
        {"https://user@example.com/", false},
        {"https://-bad.example.com/", false},
        {"https://example.com:99999999/", false},
        {"https://", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isHttpUrl(c.url), c.ok) << c.url;
    EXPECT_EQ(urlEncode("com.a-b_c~"), "com.a-b_c~");
    // Escaping works byte by byte on UTF-8: é is the two bytes C3 A9 and becomes %C3%A9. A space
    // becomes %20 and not a plus sign.
    EXPECT_EQ(urlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

}  // namespace
}  // namespace sl
