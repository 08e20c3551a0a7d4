// The rotating promotion against a loopback feed server: category filtering, the order of the
// rotation and its cycle, taps, restarts, and everything a misbehaving server can send.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/monetization/CrossPromo.h"
#include "tests/game/frontend/promo_fixture.h"

namespace sl {
namespace {

// Each test serves its list before it calls startPromo, because the component starts fetching as
// soon as frames run. The steps after the first are then made by calling ProcessTextData directly,
// which keeps the order independent of the clock.
class CrossPromoTest : public testing::PromoWorld {
protected:
    void SetUp() override {
        PromoWorld::SetUp();
        // The period is in seconds of engine time. Five is long enough that the timer does not add
        // a step of its own while a test is stepping by hand.
        serve("/setting.txt", "5");
    }

    // Creates the component (as a scene would) and waits until the first rotation step ran.
    CrossPromo* startPromo(bool waitForFirstStep = true) {
        Object* o = engine.createObject("CrossPromo");
        promo = o->addComponent<CrossPromo>();
        // Pass false when no game is expected to appear, since the wait would then run out and
        // fail the test, or when the frames before the first step matter to the caller.
        if (waitForFirstStep) {
            EXPECT_TRUE(pumpUntil([&] { return !promo->appPackage.empty(); }));
        }
        return promo;
    }

    // The games the icon shows in `steps` rotation steps, the current one first.
    std::vector<std::string> rotation(int steps) {
        // The current game is read without stepping, so rotation(5) makes four steps.
        std::vector<std::string> shown{promo->appPackage};
        for (int k = 1; k < steps; ++k) {
            promo->ProcessTextData();
            shown.push_back(promo->appPackage);
        }
        return shown;
    }

    CrossPromo* promo = nullptr;
};

TEST_F(CrossPromoTest, OnlyGamesOfOurOwnCategoryRotate) {
    // The number after the underscore is the category. Our own line, com.strikeline.fps_3, selects
    // category 3, so com.b.five_5 drops out; our own line is left out of the list as well, so the
    // game never promotes itself.
    serve("/games.txt", "com.a.one_3\ncom.strikeline.fps_3\ncom.b.five_5\ncom.c.three_3");
    startPromo();
    EXPECT_EQ(promo->selectCategory, CrossPromo::Category::Parking);
    EXPECT_EQ(promo->allAppPackages, (std::vector<std::string>{"com.a.one_3", "com.c.three_3"}));
    EXPECT_EQ(rotation(5),
              (std::vector<std::string>{"com.a.one", "com.c.three", "com.a.one", "com.c.three", "com.a.one"}));
}

TEST_F(CrossPromoTest, WithoutOurOwnEntryEveryLineRotates) {
    // com.strikeline.fps2 only begins like our own id. Matching by prefix would take it for our
    // entry and select category 1 instead of leaving every line in.
    serve("/games.txt", "com.a.one_3\ncom.b.five_5\ncom.strikeline.fps2_1\n");
    startPromo();
    EXPECT_EQ(promo->selectCategory, CrossPromo::Category::Uncategorized);
    EXPECT_EQ(rotation(4), (std::vector<std::string>{"com.a.one", "com.b.five", "com.strikeline.fps2", "com.a.one"}));
}

TEST_F(CrossPromoTest, ACycleEndsByResettingEveryGameAndStartingAgain) {
    serve("/games.txt", "com.strikeline.fps_3\ncom.a.one_3\ncom.c.three_3");
    startPromo();
    // Our own entry is not in the rotation, so the cycle has two games and this step shows the
    // last one.
    promo->ProcessTextData();  // three
    // The shown flag is kept under the bare id, without the category suffix. After the last of two
    // games the position wraps from 2 to 0.
    EXPECT_EQ(store.getInt("com.a.one"), 1);
    EXPECT_EQ(store.getInt("com.c.three"), 1);
    EXPECT_EQ(store.getInt("GameToShow"), 0);
    // This step finds both flags set, clears them, then shows com.a.one and flags it again. That
    // leaves 1 for one, 0 for three and the position at 1.
    promo->ProcessTextData();  // both seen: a new cycle
    EXPECT_EQ(promo->appPackage, "com.a.one");
    EXPECT_EQ(store.getInt("com.a.one"), 1);
    EXPECT_EQ(store.getInt("com.c.three"), 0);
    EXPECT_EQ(store.getInt("GameToShow"), 1);
}

TEST_F(CrossPromoTest, ATapOpensTheStorePageMarksTheGameAndMovesOn) {
    serve("/games.txt", "com.a.one_3\ncom.c.three_3");
    startPromo();
    promo->OnClickListener();
    ASSERT_EQ(opened.size(), 1u);
    // The tap has already moved the rotation on, so the link is compared with the first game's id
    // and not with promo->appPackage, which names the next one.
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.a.one");
    EXPECT_EQ(store.getInt("com.a.one"), 1);
    EXPECT_EQ(promo->appPackage, "com.c.three");
}

TEST_F(CrossPromoTest, StoreLinkFollowsThePlatform) {
    serve("/games.txt", "1234567_3\ncom.c.three_3");
    // The link is built during a rotation step, so the platform has to be set before the first one
    // runs.
    ads::overridePlatform(ads::Platform::IOS);
    startPromo();
    EXPECT_EQ(promo->appPlayStoreLink, "itms-apps://itunes.apple.com/app/id1234567");
    ads::overridePlatform(ads::Platform::Desktop);
    // On Desktop the step still advances the game but does not rewrite the link, so the two name
    // different games here.
    promo->ProcessTextData();
    EXPECT_EQ(promo->appPackage, "com.c.three");
    EXPECT_EQ(promo->appPlayStoreLink, "itms-apps://itunes.apple.com/app/id1234567") << "kept on other platforms";
}

TEST_F(CrossPromoTest, ARestartSkipsGamesAlreadyShownThisCycle) {
    serve("/games.txt", "com.a.one_3\ncom.b.two_3\ncom.c.three_3");
    // This stands for a profile whose earlier run showed com.a.one. Starting at the top, the step
    // passes over the flagged game and stops at com.b.two; starting from the stored position 2
    // would give com.c.three, so the result tells the two apart.
    store.setInt("com.a.one", 1);
    store.setInt("GameToShow", 2);  // a new copy starts from the top whatever was stored
    startPromo();
    EXPECT_EQ(promo->appPackage, "com.b.two");
}

// A server that names new games every day: the profile keeps keys only for the games listed now.
TEST_F(CrossPromoTest, GamesNoLongerListedLeaveNoKeysBehind) {
    for (int day = 0; day < 5; ++day) {
        const std::string a = "com.day" + std::to_string(day) + ".one", b = "com.day" + std::to_string(day) + ".two";
        // All days share one store. On day 3 the list names com.day3.one and com.day3.two, and the
        // keys of day 2 have to be gone by then.
        serve("/games.txt", a + "_3\n" + b + "_3\n");
        startPromo();
        // The second game is flagged only once it has been shown, so it takes this step before
        // both keys exist.
        promo->ProcessTextData();
        EXPECT_EQ(store.getInt(a), 1);
        EXPECT_EQ(store.getInt(b), 1);
        if (day > 0) {
            EXPECT_FALSE(store.has("com.day" + std::to_string(day - 1) + ".one"));
            EXPECT_FALSE(store.has("com.day" + std::to_string(day - 1) + ".two"));
        }
        // The profile also keeps the listed ids themselves, without suffix and each ended by a
        // newline. It is replaced by the new list, not added to.
        EXPECT_EQ(store.getString("CrossPromoIds"), a + "\n" + b + "\n");
        engine.destroy(&promo->object());
        engine.frame(1.0 / 60.0);
    }
}

TEST_F(CrossPromoTest, APositionBeyondTheListRestartsAtTheTop) {
    serve("/games.txt", "com.a.one_3\ncom.b.two_3");
    startPromo();
    store.setInt("GameToShow", 9);
    // The first step flagged com.a.one, and with the flag left set the rotation would skip it even
    // from the top. Wrapping the position instead of restarting would give 9 % 2 = 1, which is
    // com.b.two.
    store.setInt("com.a.one", 0);
    promo->ProcessTextData();
    EXPECT_EQ(promo->appPackage, "com.a.one");
}

TEST_F(CrossPromoTest, TheTimerRotatesEveryPeriod) {
    // The trailing newline belongs to the test: a text file often ends with one, and the period
    // must still be read as 2.
    serve("/setting.txt", "2\n");
    serve("/games.txt", "com.a.one_3\ncom.b.two_3");
    startPromo();
    EXPECT_EQ(promo->repeatRate, 2);
    // Time is counted from the moment the first step was seen. The checks at 1.9 and 2.1 leave a
    // tenth of a second, about six frames, on either side of the period.
    const double t0 = engine.time().time;
    pumpUntil([&] { return engine.time().time - t0 >= 1.9; });
    EXPECT_EQ(promo->appPackage, "com.a.one");
    pumpUntil([&] { return engine.time().time - t0 >= 2.1; });
    EXPECT_EQ(promo->appPackage, "com.b.two");
}

TEST_F(CrossPromoTest, MalformedListLinesAreSkippedWithALogLine) {
    log::Capture logs;
    // Seven of the nine lines are bad: the empty one, no underscore, a category in words, a path,
    // a query string, two underscores and an empty id. The carriage return on the first line is
    // tolerated, and the newline after the last does not count as an eighth.
    serve("/games.txt",
          "com.a.one_3\r\n"
          "\n"
          "no-underscore-here\n"
          "com.b.two_three\n"
          "../../etc/passwd_3\n"
          "com.evil.game?x=1_3\n"
          "com.c.three_3_4\n"
          "_3\n"
          "com.d.four_3\n");
    startPromo();
    EXPECT_EQ(promo->allAppPackages, (std::vector<std::string>{"com.a.one_3", "com.d.four_3"}));
    EXPECT_EQ(logs.count("skipped"), 7u);
    // Ids double as store keys, so a refused line must not get as far as writing its flag.
    for (const char* key : {"../../etc/passwd", "com.evil.game?x=1"}) EXPECT_FALSE(store.has(key)) << key;
}

TEST_F(CrossPromoTest, ABadPeriodFallsBackToTheDefault) {
    // Zero and -4 are numbers but no usable period, "soon" and the empty body are no numbers, and
    // "7 " shows that a trailing space does no harm.
    const std::pair<const char*, int> cases[] = {{"0", 30}, {"-4", 30}, {"soon", 30}, {"", 30}, {"7 ", 7}};
    serve("/games.txt", "com.a.one_3");
    for (auto [body, expected] : cases) {
        serve("/setting.txt", body);
        // The store is shared by the cases, so from the second on com.a.one is already flagged.
        // The first step then has to open a new cycle, or this wait would fail.
        startPromo();
        EXPECT_EQ(promo->repeatRate, expected) << "period '" << body << "'";
        engine.destroyImmediate(&promo->object());
        engine.frame(1.0 / 60.0);
    }
}

TEST_F(CrossPromoTest, AFailedFetchIsLoggedByKindAndStopsTheChain) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* line;
    };
    // The cases run in order against one server, so each arrange step also puts back what an
    // earlier one took away: "list missing" restores the setting, and "list stalls" restores a
    // good list.
    const Case cases[] = {
        {"setting missing",
         [&] {
             serve("/games.txt", "com.a.one_3");
             files.erase("/setting.txt");
         },
         "Protocol Error!"},
        {"list missing",
         [&] {
             serve("/setting.txt", "5");
             files.erase("/games.txt");
         },
         "Protocol Error!"},
        {"list too large", [&] { serve("/games.txt", std::string(200 * 1024, 'x')); }, "Data Processing Error!"},
        {"list stalls",
         [&] {
             serve("/games.txt", "com.a.one_3");
             // The list itself is good here; the delay alone has to make the request fail. The six
             // seconds allowed below leave room for these three.
             stall("/games.txt", 3.0);
         },
         "Connection Error!"},
    };
    for (const Case& c : cases) {
        log::Capture logs;
        {
            std::lock_guard lock(mutex);
            delays.clear();
        }
        c.arrange();
        startPromo(false);
        EXPECT_TRUE(pumpUntil([&] { return logs.contains(c.line); }, 6.0)) << c.what;
        EXPECT_TRUE(promo->appPackage.empty()) << c.what;
        EXPECT_FALSE(promo->iconVisible()) << c.what;
        engine.destroyImmediate(&promo->object());
        engine.frame(1.0 / 60.0);
    }
}

TEST_F(CrossPromoTest, GarbageForAListShowsNothing) {
    std::string junk;
    // 131 is odd, so k * 131 runs through all 256 byte values before it repeats. The junk
    // therefore holds zero bytes, newlines and underscores, and is split into lines like a real
    // list.
    for (int k = 0; k < 4000; ++k) junk += static_cast<char>((k * 131) % 256);
    serve("/games.txt", junk);
    startPromo(false);
    // Waiting for the text to arrive matters, because the checks for emptiness would also hold
    // before the download had finished.
    pumpUntil([&] { return idle() && !promo->downloadedString.empty(); });
    pumpFor(0.1);
    EXPECT_TRUE(promo->appPackage.empty());
    EXPECT_TRUE(promo->allAppPackages.empty());
}

TEST_F(CrossPromoTest, TheIconShowsTheCurrentPictureAndHidesWhenThereIsNone) {
    serve("/games.txt", "com.a.one_3\ncom.b.two_3\ncom.c.three_3");
    serve("/games/com.a.one_3", testing::solidPng(4, 4, 9, 9, 9));
    serve("/games/com.b.two_3", "<html>not a picture</html>");
    // One long side is enough to exceed the limit, though the picture has only 4096 pixels in all.
    serve("/games/com.c.three_3", testing::solidPng(4096, 1, 9, 9, 9));  // beyond the size limit
    Object* icon = engine.createObject("Icon");
    icon->addComponent<Image>();
    icon->addComponent<Button>();
    promo = engine.createObject("CrossPromo")->addComponent<CrossPromo>();
    // startPromo is not used here, since it would run frames before the icon was assigned.
    promo->cpIcon = icon;
    engine.frame(1.0 / 60.0);
    EXPECT_FALSE(icon->activeSelf()) << "hidden until it has a picture";
    CrossPromo::ShowCrossPromotionIcon();
    ASSERT_TRUE(pumpUntil([&] { return !promo->appPackage.empty() && idle(); }));
    pumpFor(0.05);
    EXPECT_TRUE(promo->iconVisible());
    EXPECT_EQ(Renderer::of(engine)->textureSize(promo->iconPicture()), Vec2(4, 4));

    icon->getComponent<Button>()->click();  // the tap handler the rotation installed
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.a.one"}));
    EXPECT_EQ(promo->appPackage, "com.b.two");
    EXPECT_FALSE(promo->iconVisible()) << "an undecodable picture leaves the icon hidden";
    promo->ProcessTextData();
    EXPECT_EQ(promo->appPackage, "com.c.three");
    EXPECT_FALSE(promo->iconVisible()) << "an oversized picture leaves the icon hidden";
    // All three games have been shown, so this step opens a new cycle at com.a.one, whose picture
    // is good.
    promo->ProcessTextData();
    EXPECT_TRUE(promo->iconVisible());
    CrossPromo::HideCrossPromotionIcon();
    EXPECT_FALSE(icon->activeSelf());
    promo->ProcessTextData();
    EXPECT_FALSE(icon->activeSelf()) << "stays hidden while not wanted";
}

// Fifty large pictures arriving together: a few become textures each frame, each no larger than
// the icon shows.
TEST_F(CrossPromoTest, ManyLargePicturesBecomeSmallTexturesAFewAFrame) {
    std::string list;
    const std::string big = testing::solidPng(512, 512, 40, 80, 120);  // twice the icon's side
    for (int n = 0; n < 50; ++n) {
        const std::string line = "com.game.n" + std::to_string(n) + "_3";
        list += line + "\n";
        serve("/games/" + line, big);
    }
    serve("/games.txt", list);
    PromoSettings patient = promoSettings("");
    patient.timeout = 60;  // fifty downloads queue behind eight connections
    setPromoSettings(patient);
    auto* renderer = dynamic_cast<NullRenderer*>(Renderer::of(engine));
    ASSERT_NE(renderer, nullptr);
    // Textures that exist already are counted out, so only the growth is compared with fifty.
    const size_t start = renderer->textureCount();
    size_t before = start, most = 0;
    // Waiting inside startPromo would run frames that the loop does not measure, and a burst of
    // textures there would go unnoticed.
    startPromo(false);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);  // a sanitizer build is slow
    while (before - start < 50 && std::chrono::steady_clock::now() < until) {
        engine.frame(1.0 / 60.0);
        most = std::max(most, renderer->textureCount() - before);
        before = renderer->textureCount();
        // A frame advances engine time by a sixtieth at once, while the downloads need real time,
        // hence the short sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(before - start, 50u) << "every picture arrives in the end";
    EXPECT_LE(most, 2u) << "textures made in one frame";
    ASSERT_FALSE(promo->downloadedSprites.empty());
    TextureId t = promo::pictureOf(promo->downloadedSprites[0].get());
    ASSERT_NE(t, 0u);
    EXPECT_EQ(renderer->textureSize(t), Vec2(256, 256));
}

TEST_F(CrossPromoTest, StoreIdPlausibility) {
    // A package name needs at least two parts, each starting with a letter and free of spaces,
    // slashes and hyphens. An all-digit id passes as well, but not at sixteen digits.
    const std::pair<const char*, bool> cases[] = {
        {"com.studio.game", true}, {"a.b", true},     {"1234567", true},           {"com", false},
        {"com..game", false},      {".com.a", false}, {"com.1abc", false},         {"com.a b", false},
        {"com.a/b", false},        {"", false},       {"1234567890123456", false}, {"com.a-b", false},
    };
    for (auto [id, ok] : cases) EXPECT_EQ(CrossPromo::isPlausibleStoreId(id), ok) << id;
}

}  // namespace
}  // namespace sl
