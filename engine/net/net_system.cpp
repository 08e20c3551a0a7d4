// The libcurl web service: one worker thread drives a curl multi handle; the main thread hands
// jobs over through a locked queue and collects finished jobs at the start of each frame.
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/net.h"
#include "engine/net/url.h"

#ifndef __EMSCRIPTEN__  // the browser build fetches through the page: net_fetch.cpp
#include <curl/curl.h>
#endif

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace sl {

// Carries a request from game code to libcurl and back as a Job shared by two threads. The free
// functions at the end find the current engine's service, which files the callback in pending_ and
// queues the Job. The worker configures a curl handle, drives it, sorts the result into an
// HttpStatus and publishes the Job, and beginFrame matches it to its callback by id. Callbacks
// stay on the main thread throughout, so the worker never runs or destroys one. Queues shared by
// the threads are locked by mutex_. The browser build compiles only toString and the free
// functions other than installNet.
const char* toString(HttpStatus s) {
    switch (s) {
        case HttpStatus::Ok:
            return "ok";
        case HttpStatus::ConnectionError:
            return "connection error";
        case HttpStatus::ProtocolError:
            return "protocol error";
        case HttpStatus::DataProcessingError:
            return "data processing error";
    }
    // Reached only for a value outside the enum; the switch has no default, so compilers can warn
    // when a new status is not handled.
    return "?";
}

namespace {

#ifndef __EMSCRIPTEN__
enum class JobKind { Text, Image, Reach };

// Passed between threads by turns: the main thread fills the request part before queueing it, the
// worker writes the results, and the main thread reads them after publish(). The mutex around both
// queues makes those writes visible. Only `cancelled` is written by the main thread while the
// worker may be using the job, hence the atomic.
struct Job {
    uint64_t id = 0;
    JobKind kind = JobKind::Text;
    std::string url;
    HttpOptions http;
    int maxSide = 0;
    int fitSide = 0;
    std::atomic<bool> cancelled{false};

    // Filled on the worker.
    CURL* easy = nullptr;
    std::string buffer;
    bool tooLarge = false;
    // Stay empty when the address cannot be parsed; onRequest then finds no matching host and
    // stops the transfer.
    std::string scheme, host;  // of the address asked for; a redirect may not leave them
    std::string refusedRedirect;
    // curl writes here for as long as the easy handle lives, so the Job must outlive the handle.
    char curlError[CURL_ERROR_SIZE] = {};
    HttpResponse text;
    ImageResponse image;
    bool reachable = false;
};
using JobPtr = std::shared_ptr<Job>;

// Collects the body, counting what is already held plus the new chunk. With a cap of 262144 and
// 262000 bytes held, a chunk of 144 still fits, while one of 145 is refused whole. The tooLarge
// flag lets classify() tell this abort from other write errors.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    if (job->buffer.size() + n > job->http.maxBytes) {
        job->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    job->buffer.append(data, n);
    return n;
}

// A nonzero return makes curl abort the transfer, which is how cancel() stops one already running.
// Relaxed order is enough because the flag carries no other data with it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

// The scheme and host of `url` as curl itself reads them, lower case.
bool schemeAndHost(const char* url, std::string& scheme, std::string& host) {
    CURLU* u = curl_url();
    if (!u) return false;
    char* sc = nullptr;
    char* h = nullptr;
    // With flags 0 curl demands an explicit scheme. The chain stops at the first failure, leaving
    // the later pointers null, which curl_free accepts; the caller's strings are then untouched.
    bool ok = curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_SCHEME, &sc, 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
    if (ok) {
        scheme = sc;
        host = h;
        // Host names ignore case, so "Example.COM" and "example.com" must compare equal in
        // onRequest. The cast to unsigned char matters because tolower is undefined for negative
        // char values.
        for (auto* s : {&scheme, &host})
            for (auto& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    curl_free(sc);
    curl_free(h);
    curl_url_cleanup(u);
    return ok;
}

// Runs before every request of a transfer, redirects included: a server may send the game on
// to another path of its own host, never to another host (which the game never chose to trust)
// and never from https down to http.
int onRequest(void* user, char*, char*, int, int) {
    auto* job = static_cast<Job*>(user);
    char* url = nullptr;
    curl_easy_getinfo(job->easy, CURLINFO_EFFECTIVE_URL, &url);
    std::string scheme, host;
    if (!url || !schemeAndHost(url, scheme, host) || host != job->host ||
        (job->scheme == "https" && scheme != "https")) {
        // Must end up non-empty even without a URL, since classify() recognises a refusal by this
        // string alone.
        job->refusedRedirect = url ? url : "?";
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Rounds to the nearest millisecond: 0.0126 s gives 12.6 + 0.5, cut to 13. Zero and negative times
// become 1 ms because curl reads 0 as "use the default", which for the whole transfer means no
// limit.
long millis(double seconds) { return seconds <= 0 ? 1 : static_cast<long>(seconds * 1000.0 + 0.5); }

// Sorts a finished transfer into the outcome game code reacts to.
void classify(Job& job, CURLcode code, HttpStatus& status, std::string& error, long& httpCode) {
    // Stays 0 when the transfer ended before any HTTP answer. It needs the easy handle, so the
    // handle may be cleaned up only after this has run.
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &httpCode);
    const std::string detail = job.curlError[0] ? job.curlError : curl_easy_strerror(code);
    // Our own aborts are checked before the curl code: curl reports them as a callback abort or a
    // write error, and the switch below would file both under ConnectionError.
    if (!job.refusedRedirect.empty()) {
        status = HttpStatus::ProtocolError;
        error = "redirect to another host or a weaker scheme refused: " + job.refusedRedirect.substr(0, 200);
        return;
    }
    if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        status = HttpStatus::DataProcessingError;
        error = "answer larger than " + std::to_string(job.http.maxBytes) + " bytes";
        return;
    }
    switch (code) {
        case CURLE_OK:
            // curl counts a delivered 404 page as a successful transfer, so the HTTP code has to
            // be checked here.
            if (httpCode >= 400) {
                status = HttpStatus::ProtocolError;
                error = "HTTP " + std::to_string(httpCode);
            } else {
                status = HttpStatus::Ok;
            }
            return;
        case CURLE_PARTIAL_FILE:
        case CURLE_BAD_CONTENT_ENCODING:
            status = HttpStatus::DataProcessingError;
            error = "answer truncated or garbled: " + detail;
            return;
        // The scheme was checked before the request was made, so an unsupported protocol here
        // means the server answered with something that is not HTTP.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_TOO_MANY_REDIRECTS:
            status = HttpStatus::ProtocolError;
            error = detail;
            return;
        // Failed name lookups, refused connections, TLS failures and timeouts all land here, with
        // curl's own text as the reason.
        default:
            status = HttpStatus::ConnectionError;
            error = detail;
            return;
    }
}

class NetSystem final : public NetService, public System {
public:
    NetSystem(Engine& engine, bool online) : engine_(engine), online_(online) {
        if (online_) {
            multi_ = curl_multi_init();
            if (!multi_) {
                online_ = false;
                log::error("web: curl_multi_init failed; the game runs offline");
            } else {
                // At most eight connections are open at once; curl holds further transfers back
                // until one is free.
                curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 8L);
                // Started last, when every member is constructed and multi_ is set, because run()
                // uses both at once.
                worker_ = std::thread([this] { run(); });
            }
        }
    }

    // Order matters: leave the engine so that no further frame calls in, set the flag, wake the
    // worker from its poll, join it, and only then free the multi handle it was using. Requests
    // still pending are dropped without their callbacks being run.
    ~NetSystem() override {
        engine_.removeSystem(this);
        if (worker_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            curl_multi_wakeup(multi_);
            worker_.join();
        }
        if (multi_) curl_multi_cleanup(multi_);
    }

    bool online() const { return online_; }

    // --- NetService, main thread ---
    RequestId get(const std::string& url, const HttpOptions& options, HttpCallback cb, Handle owner) override {
        auto job = makeJob(JobKind::Text, url, options);
        Pending p;
        p.job = job;
        p.owner = owner;
        p.onText = std::move(cb);
        return submit(std::move(p));
    }

    RequestId getImage(const std::string& url, const ImageOptions& options, ImageCallback cb, Handle owner) override {
        auto job = makeJob(JobKind::Image, url, options.http);
        job->maxSide = options.maxSide;
        job->fitSide = options.fitSide;
        Pending p;
        p.job = job;
        p.owner = owner;
        p.onImage = std::move(cb);
        return submit(std::move(p));
    }

    RequestId reach(const std::string& host, int port, double timeout, ReachCallback cb, Handle owner) override {
        HttpOptions o;
        o.timeout = timeout;
        o.connectTimeout = timeout;
        o.bypassProxy = true;  // the question is whether we can get there ourselves
        std::string url;
        if (isValidHostName(host) && port > 0 && port < 65536)
            url = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                  std::to_string(port) + "/";
        auto job = makeJob(JobKind::Reach, url, o);
        Pending p;
        p.job = job;
        p.owner = owner;
        p.onReach = std::move(cb);
        if (url.empty()) log::warnf("web: reachability check of '{}:{}' refused: not a host name", host, port);
        return submit(std::move(p));
    }

    // Erasing the entry destroys the callback at once and is enough to silence the request, even
    // if its result is already waiting in done_. The flag merely spares the worker the rest of the
    // transfer. Unknown, delivered or already cancelled ids are ignored.
    void cancel(RequestId id) override {
        auto it = pending_.find(id.value);
        if (it == pending_.end()) return;
        it->second.job->cancelled = true;
        pending_.erase(it);
    }

    size_t inFlight() const override { return pending_.size(); }

    // --- System ---
    int priority() const override { return -50; }  // before game code, after nothing in particular

    void beginFrame(Engine&) override {
        {
            std::lock_guard lock(mutex_);
            if (done_.empty()) return;
            // Swapping keeps the lock short and leaves it free during the callbacks, which may
            // start requests that need it in submit(). A request that fails at once inside a
            // callback goes into done_, so it answers a frame later and does not disturb the loop
            // below.
            delivering_.swap(done_);
        }
        for (JobPtr& job : delivering_) {
            auto it = pending_.find(job->id);
            if (it == pending_.end()) continue;  // cancelled
            // The entry is taken out before the callback runs, because the callback may start or
            // cancel requests and so change pending_. Inside it, the finished request no longer
            // counts in inFlight() and cancelling it does nothing.
            Pending p = std::move(it->second);
            pending_.erase(it);
            // An empty owner handle means the caller named no owner, and the callback then runs
            // without this check.
            if (p.owner && !handles::get(p.owner)) continue;  // its component is gone
            switch (job->kind) {
                case JobKind::Text:
                    if (p.onText) p.onText(job->text);
                    break;
                case JobKind::Image:
                    if (p.onImage) p.onImage(job->image);
                    break;
                case JobKind::Reach:
                    if (p.onReach) p.onReach(job->reachable);
                    break;
            }
        }
        delivering_.clear();
    }

private:
    // The main thread's half of a request. Callbacks are kept out of Job because the worker may
    // release the last reference to a Job, and whatever a callback captured must not be destroyed
    // on that thread.
    struct Pending {
        JobPtr job;
        Handle owner;
        HttpCallback onText;
        ImageCallback onImage;
        ReachCallback onReach;
    };

    JobPtr makeJob(JobKind kind, const std::string& url, const HttpOptions& options) {
        auto job = std::make_shared<Job>();
        job->id = ++lastId_;
        job->kind = kind;
        job->url = url;
        job->http = options;
        return job;
    }

    // Files the callback first, then either queues the job for the worker or fails it on the spot.
    // Both ways end in done_, so the caller has its id before any callback can run.
    RequestId submit(Pending p) {
        JobPtr job = p.job;
        RequestId id{job->id};
        pending_.emplace(job->id, std::move(p));
        if (!online_) {
            failNow(job, "offline");
        } else if (job->kind != JobKind::Reach && !isHttpUrl(job->url)) {
            failNow(job, "refused address '" + job->url + "': only http and https are fetched");
        } else if (job->url.empty()) {
            failNow(job, "no address");
        } else {
            std::lock_guard lock(mutex_);
            incoming_.push_back(job);
        }
        // Without the wake-up a new job could wait up to 250 ms for the worker's poll to end. curl
        // remembers a wake-up sent while the worker is not polling, so none is lost.
        if (online_) curl_multi_wakeup(multi_);
        return id;
    }

    // A request that never leaves the main thread still answers at the next frame, like any other.
    void failNow(const JobPtr& job, const std::string& why) {
        job->text.status = job->image.status = HttpStatus::ConnectionError;
        job->text.error = job->image.error = why;
        job->reachable = false;
        publish(job);
    }

    // --- worker thread ---
    void run() {
        std::vector<JobPtr> taken;
        // Owns the running jobs. curl holds raw pointers into each Job, so the reference here must
        // last until the handle is removed from the multi handle.
        std::unordered_map<CURL*, JobPtr> active;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                taken.assign(incoming_.begin(), incoming_.end());
                incoming_.clear();
            }
            for (JobPtr& job : taken) {
                // Cancelled before it started, so it never touches the network.
                if (job->cancelled) continue;
                if (CURL* e = configure(*job)) {
                    active.emplace(e, job);
                    curl_multi_add_handle(multi_, e);
                } else {
                    finish(*job, CURLE_FAILED_INIT);
                    publish(job);
                }
            }
            taken.clear();

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                // This copy keeps the Job alive past the erase, until its easy handle has been
                // cleaned up below.
                JobPtr job = it->second;
                active.erase(it);
                // Read before the handle is removed, since removal invalidates the message.
                const CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi_, job->easy);
                if (!job->cancelled) {
                    // finish() comes before publish(), because the main thread may read the
                    // results as soon as the job is in done_, and before the cleanup, because it
                    // still queries the handle.
                    finish(*job, code);
                    publish(job);
                }
                curl_easy_cleanup(job->easy);
                job->easy = nullptr;
            }
            // Sleeps until a socket is ready, a curl timer is due, a wake-up arrives or 250 ms
            // have passed.
            curl_multi_poll(multi_, nullptr, 0, 250, nullptr);
        }
        // Transfers cut off by shutdown are freed without being published.
        for (auto& [easy, job] : active) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
    }

    CURL* configure(Job& job) {
        CURL* e = curl_easy_init();
        if (!e) return nullptr;
        job.easy = e;
        schemeAndHost(job.url.c_str(), job.scheme, job.host);
        curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
        // Keeps curl from using signals for timeouts, which is not safe in a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.curlError);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(job.http.connectTimeout));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(job.http.timeout));
        if (job.http.bypassProxy) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
        if (job.kind == JobKind::Reach) {
            // The transfer ends once the connection stands and no request is sent, so the settings
            // for bodies and redirects below do not apply.
            curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
            return e;
        }
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Strikeline/1.0");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // decoded bytes still count towards the limit
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, job.http.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(job.http.maxRedirects));
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, job.scheme == "https" ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &onRequest);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, &job);
        // Refuses a body whose stated length is over the cap before it is read; onBody catches
        // those that state no length or grow when decoded.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.http.maxBytes));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, job.http.lowSpeedLimit);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, job.http.lowSpeedTime);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        // curl calls the progress function only with this at 0; without it a cancelled transfer
        // would run to its end.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
        return e;
    }

    void finish(Job& job, CURLcode code) {
        if (job.kind == JobKind::Reach) {
            job.reachable = code == CURLE_OK;
            return;
        }
        HttpStatus status = HttpStatus::ConnectionError;
        std::string error;
        long httpCode = 0;
        // No easy handle means configure() failed, so there is nothing for classify() to query.
        if (job.easy) {
            classify(job, code, status, error, httpCode);
        } else {
            error = "could not start the request";
        }
        if (job.kind == JobKind::Text) {
            job.text.status = status;
            job.text.error = std::move(error);
            job.text.httpCode = httpCode;
            // Handed over only on success: a 404 reports its code and reason with an empty body.
            if (status == HttpStatus::Ok) job.text.body = std::move(job.buffer);
            return;
        }
        job.image.status = status;
        job.image.error = std::move(error);
        // Pictures are decoded here so a large one never costs the main thread a frame.
        if (status == HttpStatus::Ok && !decodePicture(job.buffer, job.maxSide, job.image.picture, job.image.error))
            job.image.status = HttpStatus::DataProcessingError;
        else if (status == HttpStatus::Ok && job.fitSide > 0)
            shrinkToFit(job.image.picture, job.fitSide);
        job.buffer.clear();
        // The Job lives on until it is delivered, so the encoded bytes are released now; clear()
        // alone would keep the memory.
        job.buffer.shrink_to_fit();
    }

    void publish(const JobPtr& job) {
        std::lock_guard lock(mutex_);
        done_.push_back(job);
    }

    Engine& engine_;
    bool online_;
    // While the worker runs, the main thread may call only curl_multi_wakeup on it, the one multi
    // function curl allows from another thread.
    CURLM* multi_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    bool stopping_ = false;                          // guarded by mutex_
    std::deque<JobPtr> incoming_;                    // guarded by mutex_
    std::vector<JobPtr> done_;                       // guarded by mutex_
    std::vector<JobPtr> delivering_;                 // main thread
    std::unordered_map<uint64_t, Pending> pending_;  // main thread
    // Incremented before use, so ids start at 1 and 0 remains the empty RequestId.
    uint64_t lastId_ = 0;
};

std::once_flag g_curlInit;
bool g_curlOk = false;
#endif

NetService* currentService() {
    Engine* e = Engine::currentOrNull();
    NetService* s = e ? e->service<NetService>() : nullptr;
    if (!s) log::once("net.missing", log::Level::Error, "web: no web layer installed; request dropped");
    return s;
}

Handle ownerHandle(const Component* owner) { return owner ? owner->handle() : Handle{}; }

}  // namespace

#ifndef __EMSCRIPTEN__
bool installNet(Engine& engine, NetMode mode) {
    // The old service goes first, so two of them are never registered on the engine together.
    uninstallNet(engine);
    bool online = mode == NetMode::Online;
    if (online) {
        // curl's global setup runs once per process, however many engines install the layer. A
        // failure is remembered in g_curlOk and not retried.
        std::call_once(g_curlInit, [] { g_curlOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
        if (!g_curlOk) {
            log::error("web: libcurl failed to start; the game runs offline");
            online = false;
        }
    }
    auto sys = std::make_shared<NetSystem>(engine, online);
    // Compares what was asked for with what came up: Offline returns true, while Online returns
    // false if either the global setup or the multi handle failed.
    const bool ok = sys->online() == (mode == NetMode::Online);
    engine.addSystem(sys.get());
    engine.setService<NetService>(sys);
    return ok;
}
#endif

void uninstallNet(Engine& engine) {
    if (engine.service<NetService>()) engine.removeService<NetService>();
}

RequestId httpGet(const std::string& url, const HttpOptions& options, HttpCallback cb, const Component* owner) {
    NetService* s = currentService();
    return s ? s->get(url, options, std::move(cb), ownerHandle(owner)) : RequestId{};
}

RequestId downloadImage(const std::string& url, ImageCallback cb, const Component* owner, const ImageOptions& options) {
    NetService* s = currentService();
    return s ? s->getImage(url, options, std::move(cb), ownerHandle(owner)) : RequestId{};
}

RequestId checkReachable(const std::string& host, int port, double timeout, ReachCallback cb, const Component* owner) {
    NetService* s = currentService();
    return s ? s->reach(host, port, timeout, std::move(cb), ownerHandle(owner)) : RequestId{};
}

// Looks the service up itself instead of through currentService(), so cancelling after the layer
// is gone stays silent and logs no dropped request.
void cancelRequest(RequestId id) {
    Engine* e = Engine::currentOrNull();
    if (NetService* s = e ? e->service<NetService>() : nullptr) s->cancel(id);
}

}  // namespace sl
