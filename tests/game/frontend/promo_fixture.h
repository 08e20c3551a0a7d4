// A small world for the promotion components: an engine with the web layer and a null renderer,
// an in-memory store, a loopback promotion server whose answers each test sets, and a record of
// the addresses the game tried to open.
#pragma once

#include "engine/ads/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/net.h"
#include "engine/net/open_address.h"
#include "engine/net/promo_settings.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "tests/engine/net/test_server.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sl {
void registerFrontendComponents();  // game/frontend/register_frontend.cpp
}

namespace sl::testing {

inline std::string solidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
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

class PromoWorld : public ::testing::Test {
protected:
    static constexpr const char* kSelf = "com.strikeline.fps";

    void SetUp() override {
        setStore(&store);
        registerFrontendComponents();  // taps reach the components through named operations
        ASSERT_TRUE(installNet(engine));
        installRenderer(engine, true);
        ads::AdSettings ad;
        ad.packageId = kSelf;
        ad.googlePlayPrefix = "https://play.google.com";
        ads::setAdSettings(ad);
        ads::overridePlatform(ads::Platform::Android);
        setOpenAddressHook([this](const std::string& url) { opened.push_back(url); });

        http.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            int status = 404;
            double delay = 0;
            {
                std::lock_guard lock(mutex);
                auto it = files.find(req.path);
                if (it != files.end()) {
                    body = it->second;
                    status = 200;
                }
                if (auto d = delays.find(req.path); d != delays.end()) delay = d->second;
            }
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            res.status = status;
            res.set_content(body, "application/octet-stream");
        });
        ASSERT_TRUE(http.start());

        PromoSettings s;
        s.feedHost = "http://127.0.0.1:" + std::to_string(http.port());
        s.legacyHost = s.feedHost;
        s.settingPath = "/setting.txt";
        s.listPath = "/games.txt";
        s.picturesFolder = "/games/";
        s.reachHost = "127.0.0.1";
        s.reachPort = http.port();
        s.reachTimeout = 2.0;
        s.timeout = 2.0;
        s.defaultRepeatRate = 30;
        setPromoSettings(s);
    }

    void TearDown() override {
        setOpenAddressHook(nullptr);
        ads::overridePlatform(std::nullopt);
        ads::resetAdSettings();
        resetPromoSettings();
        uninstallNet(engine);  // closes kept-alive connections so the server stops at once
    }

    void serve(const std::string& path, const std::string& body) {
        std::lock_guard lock(mutex);
        files[path] = body;
    }
    void stall(const std::string& path, double seconds) {
        std::lock_guard lock(mutex);
        delays[path] = seconds;
    }

    // Frames of 1/60 s until `done` or about `seconds` of real time.
    template <class F>
    bool pumpUntil(F done, double seconds = 5.0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine.frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void pumpFor(double seconds) {
        pumpUntil([] { return false; }, seconds);
    }
    bool idle() const { return engine.service<NetService>()->inFlight() == 0; }

    Store store;
    Engine engine;
    // What the server thread reads comes before the server, so it is destroyed after the
    // server has stopped and never while a late request still looks at it.
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::map<std::string, double> delays;
    std::vector<std::string> opened;
    LoopbackHttp http;
};

}  // namespace sl::testing
