// The web layer: asynchronous GET requests for text and pictures and a reachability check.
// Transfers run on a worker thread (libcurl); their results are handed to the main thread at the
// start of the next frame, so callbacks run between frames like any other game code and may
// touch objects freely. Nothing here ever blocks a frame.
//
//   installNet(engine);                       // once, by the application or a test
//   httpGet(url, {}, [](const HttpResponse& r) { if (r.ok()) use(r.body); }, this);
//
// Passing the calling component as `owner` drops the callback if the component is gone by the
// time the answer arrives, so a callback capturing `this` can never run on a dead component.
#pragma once

#include "engine/core/handle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sl {

class Engine;
class Component;

// How a request ended, in the terms game code reacts to.
enum class HttpStatus {
    Ok,
    ConnectionError,      // no route, refused, DNS, TLS, timed out, offline
    ProtocolError,        // the server answered with an HTTP error (4xx, 5xx)
    DataProcessingError,  // the answer arrived but is unusable: too large, truncated, undecodable
};
const char* toString(HttpStatus s);

struct HttpOptions {
    double timeout = 10.0;         // whole transfer, seconds
    double connectTimeout = 5.0;   // seconds
    size_t maxBytes = 256 * 1024;  // bodies beyond this are refused (DataProcessingError)
    // An answer slower than this many bytes per second for `lowSpeedTime` seconds is abandoned.
    long lowSpeedLimit = 64;
    long lowSpeedTime = 5;
    int maxRedirects = 3;
    bool bypassProxy = false;  // ignore proxy settings from the environment (loopback tests)
};

struct HttpResponse {
    HttpStatus status = HttpStatus::ConnectionError;
    long httpCode = 0;  // 0 when no HTTP answer arrived
    std::string body;
    std::string error;  // empty on success; otherwise a readable reason
    bool ok() const { return status == HttpStatus::Ok; }
};

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct ImageResponse {
    HttpStatus status = HttpStatus::ConnectionError;
    std::string error;
    Picture picture;
    bool ok() const { return status == HttpStatus::Ok; }
};

struct ImageOptions {
    HttpOptions http{.maxBytes = 2 * 1024 * 1024};
    int maxSide = 2048;  // pictures wider or taller than this are refused before decoding
    int fitSide = 0;     // when set, larger pictures are shrunk to fit this square after decoding
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using ImageCallback = std::function<void(const ImageResponse&)>;
using ReachCallback = std::function<void(bool reachable)>;

// A request in flight; cancel() drops it and its callback.
struct RequestId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RequestId&) const = default;
};

// The service behind the free functions below. Two implementations: the libcurl one and an
// offline one in which every request fails with ConnectionError (headless runs, tests).
class NetService {
public:
    virtual ~NetService() = default;
    virtual RequestId get(const std::string& url, const HttpOptions& options, HttpCallback cb, Handle owner) = 0;
    virtual RequestId getImage(const std::string& url, const ImageOptions& options, ImageCallback cb, Handle owner) = 0;
    virtual RequestId reach(const std::string& host, int port, double timeout, ReachCallback cb, Handle owner) = 0;
    virtual void cancel(RequestId id) = 0;
    // Requests started and not yet delivered (or cancelled).
    virtual size_t inFlight() const = 0;
};

enum class NetMode { Online, Offline };

// Installs the web layer on the engine (a service plus the system that delivers results).
// False, with a log line, when libcurl cannot start; the offline service is installed instead.
bool installNet(Engine& engine, NetMode mode = NetMode::Online);
void uninstallNet(Engine& engine);

// The calls game code uses; they reach the service of the current engine. Without one they log
// once and return an empty id, and the callback is never called.
RequestId httpGet(const std::string& url, const HttpOptions& options, HttpCallback cb,
                  const Component* owner = nullptr);
RequestId downloadImage(const std::string& url, ImageCallback cb, const Component* owner = nullptr,
                        const ImageOptions& options = {});
// A TCP connection to host:port within `timeout` seconds (a raw ping needs privileges).
RequestId checkReachable(const std::string& host, int port, double timeout, ReachCallback cb,
                         const Component* owner = nullptr);
void cancelRequest(RequestId id);

// Decodes PNG, JPEG, BMP, TGA or GIF bytes to RGBA; false with `error` for anything else, for
// truncated data and for pictures beyond `maxSide`.
bool decodePicture(const std::string& bytes, int maxSide, Picture& out, std::string& error);
// Shrinks `p` (keeping its shape, averaging the pixels each new one covers) so neither side is
// longer than `side`; smaller pictures are left alone.
void shrinkToFit(Picture& p, int side);

}  // namespace sl
