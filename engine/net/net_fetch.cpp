// The web layer in a browser: the same service as the libcurl one (net_system.cpp), over
// Emscripten's fetch. The page delivers answers between frames; they are handed to game code at
// the start of the next frame, as natively. The limits that the browser leaves to us (size cap,
// whole-transfer and connect timeouts, the low-speed cut-off, the refused schemes) are checked
// here; redirects, proxies and TLS are the browser's.
#ifdef __EMSCRIPTEN__
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/net.h"
#include "engine/net/url.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sl {

namespace {

enum class JobKind { Text, Image, Reach };

struct Job {
    uint64_t id = 0;
    JobKind kind = JobKind::Text;
    std::string url;
    HttpOptions http;
    int maxSide = 0;
    Handle owner;
    HttpCallback onText;
    ImageCallback onImage;
    ReachCallback onReach;

    emscripten_fetch_t* fetch = nullptr;
    double started = 0;      // ms, emscripten_get_now()
    bool answered = false;   // headers arrived
    uint64_t loaded = 0;     // body bytes so far
    double windowStart = 0;  // low-speed window
    uint64_t windowLoaded = 0;
    bool done = false;

    HttpStatus status = HttpStatus::ConnectionError;
    long httpCode = 0;
    std::string body;
    std::string error;
};

// The requests in flight, by id. The page may still report on a request after we closed it
// (an abort is itself a state change), so callbacks carry the id and look it up here rather
// than holding a pointer that may be gone.
std::unordered_map<uint64_t, Job*>& live() {
    static std::unordered_map<uint64_t, Job*> jobs;
    return jobs;
}

class FetchNetSystem final : public NetService, public System {
public:
    FetchNetSystem(Engine& engine, bool online) : engine_(engine), online_(online) {}

    ~FetchNetSystem() override {
        engine_.removeSystem(this);
        for (auto& [id, job] : jobs_) close(*job);
    }

    RequestId get(const std::string& url, const HttpOptions& options, HttpCallback cb, Handle owner) override {
        Job& job = make(JobKind::Text, url, options, owner);
        job.onText = std::move(cb);
        return submit(job);
    }

    RequestId getImage(const std::string& url, const ImageOptions& options, ImageCallback cb, Handle owner) override {
        Job& job = make(JobKind::Image, url, options.http, owner);
        job.maxSide = options.maxSide;
        job.onImage = std::move(cb);
        return submit(job);
    }

    // A page cannot open a bare connection: the host counts as reachable when any HTTP answer
    // comes back from it (an error status included) within the timeout.
    RequestId reach(const std::string& host, int port, double timeout, ReachCallback cb, Handle owner) override {
        HttpOptions o;
        o.timeout = timeout;
        o.connectTimeout = timeout;
        o.maxBytes = 64 * 1024;
        std::string url;
        if (isValidHostName(host) && port > 0 && port < 65536)
            url = std::string(port == 443 ? "https://" : "http://") +
                  (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
        else
            log::warnf("web: reachability check of '{}:{}' refused: not a host name", host, port);
        Job& job = make(JobKind::Reach, url, o, owner);
        job.onReach = std::move(cb);
        return submit(job);
    }

    void cancel(RequestId id) override {
        auto it = jobs_.find(id.value);
        if (it == jobs_.end()) return;
        close(*it->second);
        jobs_.erase(it);
    }

    size_t inFlight() const override { return jobs_.size(); }

    int priority() const override { return -50; }

    void beginFrame(Engine&) override {
        const double now = emscripten_get_now();
        std::vector<uint64_t> ready;
        for (auto& [id, job] : jobs_) {
            if (!job->done) watch(*job, now);
            if (job->done) ready.push_back(id);
        }
        for (uint64_t id : ready) {
            auto it = jobs_.find(id);
            if (it == jobs_.end()) continue;  // cancelled by an earlier callback
            std::unique_ptr<Job> job = std::move(it->second);
            jobs_.erase(it);
            if (job->owner && !handles::get(job->owner)) continue;  // its component is gone
            deliver(*job);
        }
    }

private:
    Job& make(JobKind kind, const std::string& url, const HttpOptions& options, Handle owner) {
        auto job = std::make_unique<Job>();
        job->id = ++lastId_;
        job->kind = kind;
        job->url = url;
        job->http = options;
        job->owner = owner;
        Job& ref = *job;
        jobs_.emplace(ref.id, std::move(job));
        return ref;
    }

    RequestId submit(Job& job) {
        RequestId id{job.id};
        if (!online_) {
            fail(job, "offline");
            return id;
        }
        if (job.url.empty()) {
            fail(job, "no address");
            return id;
        }
        if (job.kind != JobKind::Reach && !isHttpUrl(job.url)) {
            fail(job, "refused address '" + job.url + "': only http and https are fetched");
            return id;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(job.http.timeout > 0 ? job.http.timeout * 1000.0 : 1);
        attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(job.id));
        attr.onsuccess = &FetchNetSystem::onSuccess;
        attr.onerror = &FetchNetSystem::onError;
        attr.onprogress = &FetchNetSystem::onProgress;
        attr.onreadystatechange = &FetchNetSystem::onState;
        job.started = job.windowStart = emscripten_get_now();
        live()[job.id] = &job;
        job.fetch = emscripten_fetch(&attr, job.url.c_str());
        if (!job.fetch) {
            live().erase(job.id);
            fail(job, "could not start the request");
        }
        return id;
    }

    // A request refused before it left still answers at the next frame, like any other.
    static void fail(Job& job, std::string why) {
        job.status = HttpStatus::ConnectionError;
        job.error = std::move(why);
        job.done = true;
    }

    static void close(Job& job) {
        live().erase(job.id);
        if (job.fetch) emscripten_fetch_close(job.fetch);
        job.fetch = nullptr;
    }

    // Ends a transfer that broke one of our limits; the browser has no setting for them.
    static void abandon(Job& job, HttpStatus status, std::string why) {
        close(job);
        job.body.clear();
        job.status = status;
        job.error = std::move(why);
        job.done = true;
    }

    void watch(Job& job, double now) const {
        const double elapsed = (now - job.started) / 1000.0;
        if (job.loaded > job.http.maxBytes)
            return abandon(job, HttpStatus::DataProcessingError,
                           "answer larger than " + std::to_string(job.http.maxBytes) + " bytes");
        // The whole budget first: a main thread held up past both limits may not have heard the
        // headers that did arrive, and "no answer" would then be the wrong story.
        if (job.http.timeout > 0 && elapsed > job.http.timeout)
            return abandon(job, HttpStatus::ConnectionError, "timed out");
        if (!job.answered && job.http.connectTimeout > 0 && elapsed > job.http.connectTimeout)
            return abandon(job, HttpStatus::ConnectionError, "no answer within the connect timeout");
        if (job.answered && job.http.lowSpeedLimit > 0 && job.http.lowSpeedTime > 0) {
            const double window = (now - job.windowStart) / 1000.0;
            if (window >= static_cast<double>(job.http.lowSpeedTime)) {
                const double rate = static_cast<double>(job.loaded - job.windowLoaded) / window;
                if (rate < static_cast<double>(job.http.lowSpeedLimit))
                    return abandon(job, HttpStatus::ConnectionError, "answer slower than the low-speed limit");
                job.windowStart = now;
                job.windowLoaded = job.loaded;
            }
        }
    }

    void deliver(Job& job) {
        switch (job.kind) {
            case JobKind::Text: {
                HttpResponse r;
                r.status = job.status;
                r.httpCode = job.httpCode;
                r.error = job.error;
                if (job.status == HttpStatus::Ok) r.body = std::move(job.body);
                if (job.onText) job.onText(r);
                break;
            }
            case JobKind::Image: {
                ImageResponse r;
                r.status = job.status;
                r.error = job.error;
                if (r.status == HttpStatus::Ok && !decodePicture(job.body, job.maxSide, r.picture, r.error))
                    r.status = HttpStatus::DataProcessingError;
                if (job.onImage) job.onImage(r);
                break;
            }
            case JobKind::Reach:
                if (job.onReach) job.onReach(job.httpCode > 0);
                break;
        }
    }

    // --- the page's callbacks (main thread, between frames) ---
    static Job* of(emscripten_fetch_t* f) {
        auto it = live().find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->userData)));
        return it == live().end() ? nullptr : it->second;
    }

    // The transfer is over: the page's record of it goes, and so does our entry.
    static void finished(Job& job, emscripten_fetch_t* f) {
        live().erase(job.id);
        job.fetch = nullptr;
        job.done = true;
        emscripten_fetch_close(f);
    }

    static void onState(emscripten_fetch_t* f) {
        Job* found = of(f);
        if (!found) return;
        Job& job = *found;
        if (f->readyState >= 2 && !job.answered) {
            job.answered = true;
            job.windowStart = emscripten_get_now();
        }
    }

    static void onProgress(emscripten_fetch_t* f) {
        Job* found = of(f);
        if (!found) return;
        Job& job = *found;
        job.answered = true;
        job.loaded = f->dataOffset + f->numBytes;
        // Stated lengths beyond the cap are refused without waiting for the bytes.
        if (f->totalBytes > job.http.maxBytes) job.loaded = f->totalBytes;
    }

    static void onSuccess(emscripten_fetch_t* f) {
        Job* found = of(f);
        if (!found) return;
        Job& job = *found;
        job.httpCode = f->status;
        if (f->numBytes > job.http.maxBytes) {
            job.status = HttpStatus::DataProcessingError;
            job.error = "answer larger than " + std::to_string(job.http.maxBytes) + " bytes";
        } else {
            job.status = HttpStatus::Ok;
            job.body.assign(f->data, static_cast<size_t>(f->numBytes));
        }
        finished(job, f);
    }

    static void onError(emscripten_fetch_t* f) {
        Job* found = of(f);
        if (!found) return;
        Job& job = *found;
        job.httpCode = f->status;
        if (f->status >= 400) {
            job.status = HttpStatus::ProtocolError;
            job.error = "HTTP " + std::to_string(f->status);
        } else if (f->status > 0) {  // an answer that is neither success nor error (1xx, 3xx)
            job.status = HttpStatus::ProtocolError;
            job.error = "unexpected HTTP " + std::to_string(f->status);
        } else {
            // The page's own text for these is a guess ("Not Found" for a timeout): say what we know.
            job.status = HttpStatus::ConnectionError;
            const double elapsed = (emscripten_get_now() - job.started) / 1000.0;
            job.error = job.http.timeout > 0 && elapsed + 0.05 >= job.http.timeout
                            ? "timed out"
                            : "no answer (offline, refused or blocked by the browser)";
        }
        finished(job, f);
    }

    Engine& engine_;
    bool online_;
    std::unordered_map<uint64_t, std::unique_ptr<Job>> jobs_;
    uint64_t lastId_ = 0;
};

}  // namespace

bool installNet(Engine& engine, NetMode mode) {
    uninstallNet(engine);
    auto sys = std::make_shared<FetchNetSystem>(engine, mode == NetMode::Online);
    engine.addSystem(sys.get());
    engine.setService<NetService>(sys);
    return true;
}

}  // namespace sl
#endif
