// [ads][net] The per-build ad and publisher settings, store addresses built from them, and the
// one operation that opens an address.
#include "engine/ads/ad_network.h"
#include "engine/ads/ad_settings.h"
#include "engine/core/log.h"
#include "engine/net/open_address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sl {
namespace {

// Checks how ad and publisher settings are loaded, how store addresses are built from them, and
// which addresses may be opened. The loader reports problems as a list of texts and still returns
// the settings it could use, so the tests look at both. A store prefix that fails its check is
// left empty, and the address builder tested with an empty prefix answers with an empty address.
// The opening tests swap in process-wide state, a hook or a headless flag, which their fixture
// resets.
TEST(AdSettingsTest, TheShippedFilesLoadWithoutProblems) {
    std::vector<std::string> problems;
    ads::AdSettings s = ads::loadAdSettings(SL_ASSETS_DIR, problems);
    // The streamed message is evaluated only when the expectation fails, which means the list has
    // an entry, so front() is not called on an empty one.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(s.units.primaryOk);
    EXPECT_TRUE(s.units.secondOk);
    EXPECT_TRUE(ads::isValidSdkKey(s.units.sdkKey));
    for (const char* name : {"Ravelkin", "Tormaline", "Quensho", "Vardeluxe", "Oblinth", "Marrowick", "Pestrago", "Selvaran"})
        EXPECT_TRUE(s.accounts.count(name)) << name;
    EXPECT_FALSE(s.packageId.empty());
}

// Gives each test an asset root of its own, named after the test. SetUp clears it because nothing
// removes it afterwards, and creates "config" because an ofstream does not make missing folders.
class BadSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("ad_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "config");
    }
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / "config" / file) << text; }
    std::vector<std::string> load(ads::AdSettings* out = nullptr) {
        std::vector<std::string> p;
        // The loader takes the asset root and looks in "config" itself, so dir is passed without
        // that part.
        ads::AdSettings s = ads::loadAdSettings(dir.string(), p);
        if (out) *out = s;
        return p;
    }
    // Matches part of a problem text, so a test can pin the setting's name and the rule without
    // the whole sentence.
    static bool mentions(const std::vector<std::string>& p, const std::string& text) {
        for (auto& l : p)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::filesystem::path dir;
};

TEST_F(BadSettingsTest, EachBadSettingIsNamedAndOnlyItsNetworkOrAccountIsLost) {
    // The primary network is complete, with its three interstitials, while the second has a
    // four-character key with a '$' in it. One must stay usable while the other is lost.
    write("ad_units.json", R"json({
      "primary": {"banner": "b", "rewarded": "r", "appOpen": "o", "interstitials": ["1", "2", "3"]},
      "second": {"sdkKey": "abc$", "interstitial": "i", "rewarded": "r"}})json");
    // The "json" delimiter is needed here: the privacy value ends in a bracket and a quote, which
    // would close a plain raw string early.
    write("publishers.json", R"json({
      "stores": {"googlePlay": "http://play.example", "appStore": "https://apps.example/"},
      "packageId": "not a package",
      "accounts": {"Ravelkin": {"privacy": "javascript:alert(1)", "googlePlayDeveloperId": "12a"},
                   "Pestrago": {"appStoreDeveloperSlug": "Bad Slug", "appStoreDeveloperId": "7"}}})json");
    ads::AdSettings s;
    auto p = load(&s);
    EXPECT_TRUE(s.units.primaryOk);
    EXPECT_FALSE(s.units.secondOk);
    EXPECT_TRUE(mentions(p, "second: 'sdkKey' must be 86"));
    EXPECT_TRUE(mentions(p, "store prefix 'http://play.example' must be an https address"));
    EXPECT_EQ(s.googlePlayPrefix, "");
    // The trailing slash is dropped, so a path that begins with '/' can be joined on without
    // doubling it.
    EXPECT_EQ(s.appStorePrefix, "https://apps.example");
    EXPECT_TRUE(mentions(p, "'packageId' 'not a package'"));
    EXPECT_TRUE(mentions(p, "account 'Ravelkin': 'privacy' must be an https address"));
    EXPECT_TRUE(mentions(p, "'googlePlayDeveloperId' must be digits"));
    EXPECT_TRUE(mentions(p, "'appStoreDeveloperSlug' must be lower-case"));
    EXPECT_EQ(s.accounts["Ravelkin"].privacy, "");
    // The account's bad slug does not cost it its valid id: values are rejected one by one.
    EXPECT_EQ(s.accounts["Pestrago"].appStoreDeveloperId, "7");
}

TEST_F(BadSettingsTest, MissingFilesAndUnitsAreProblemsNotCrashes) {
    // Nothing has been written yet, so the config folder exists but is empty.
    auto p = load();
    EXPECT_TRUE(mentions(p, "config/ad_units.json: cannot be read"));
    EXPECT_TRUE(mentions(p, "config/publishers.json: cannot be read"));
    write("ad_units.json", R"json({"primary": {"banner": "b", "interstitials": ["1"]}})json");
    ads::AdSettings s;
    p = load(&s);
    EXPECT_FALSE(s.units.primaryOk);
    EXPECT_TRUE(mentions(p, "primary: 'rewarded' is missing"));
    EXPECT_TRUE(mentions(p, "'interstitials' must be a list of three"));
    EXPECT_TRUE(mentions(p, "'second' is missing"));
}

TEST(StoreAddressTest, AddressesAreBuiltFromPrefixAndIdsAndRefuseBadParts) {
    const std::string play = "https://play.google.com", apple = "https://apps.apple.com";
    EXPECT_EQ(ads::googlePlayDeveloperById(play, "123"), "https://play.google.com/store/apps/dev?id=123");
    // In a query a space becomes '+' and '&' becomes %26; a bare '&' would end the id and start
    // another parameter.
    EXPECT_EQ(ads::googlePlayDeveloperByName(play, "Big & Bold Games"),
              "https://play.google.com/store/apps/developer?id=Big+%26+Bold+Games");
    EXPECT_EQ(ads::appStoreDeveloper(apple, "big-games", "99"), "https://apps.apple.com/us/developer/big-games/id99");
    EXPECT_EQ(ads::googlePlayDetails(play, "com.strikeline.game"),
              "https://play.google.com/store/apps/details?id=com.strikeline.game");
    // Ids, slugs and package names are not escaped as the developer name is: one with a character
    // outside its form gives an empty address.
    EXPECT_EQ(ads::googlePlayDeveloperById(play, "12&x=1"), "");
    EXPECT_EQ(ads::appStoreDeveloper(apple, "../x", "99"), "");
    EXPECT_EQ(ads::googlePlayDetails(play, "com.x&y"), "");
    EXPECT_EQ(ads::googlePlayDeveloperById("", "123"), "");
}

TEST(SdkKeyTest, EightySixLettersDigitsDashesAndUnderscores) {
    // 43 + 40 + 3 = 86 characters, with a dash, an underscore and a capital at the end. The last
    // case below also has 86, so only its '/' can fail it.
    EXPECT_TRUE(ads::isValidSdkKey(std::string(43, 'a') + std::string(40, '9') + "-_Z"));
    EXPECT_FALSE(ads::isValidSdkKey(std::string(85, 'a')));
    EXPECT_FALSE(ads::isValidSdkKey(std::string(87, 'a')));
    EXPECT_FALSE(ads::isValidSdkKey(std::string(85, 'a') + "/"));
}

// Records addresses in a list through the hook instead of opening them. The hook captures this
// fixture, so TearDown must remove it before the object goes away.
class OpenAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        setOpenAddressHook([this](const std::string& u) { opened.push_back(u); });
    }
    void TearDown() override {
        setOpenAddressHook(nullptr);
        setOpenAddressHeadless(false);
    }
    std::vector<std::string> opened;
};

TEST_F(OpenAddressTest, OnlyTheGamesSchemesAsOneCleanArgument) {
    struct Case {
        std::string url;
        bool ok;
    };
    // The scheme matches in either case, and something must follow the "://". A user name, a space
    // or a line break rules an address out, and so does length: the last one has 19 + 3000 = 3019
    // characters.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.x", true},
        {"HTTPS://apps.apple.com/us/developer/x/id1", true},
        {"market://details?id=com.x", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https://user@host.example/", false},
        {"https://ok.example/a b", false},
        {"https://ok.example/\n;rm -rf ~", false},
        {"market://", false},
        {"", false},
        {"https://ok.example/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        // The list is shared by all the cases, so it has to be emptied for the count below to
        // belong to this address.
        opened.clear();
        EXPECT_EQ(openAddress(c.url), c.ok);
        EXPECT_EQ(opened.size(), c.ok ? 1u : 0u);
        // The check without side effects must agree with what openAddress did for the same text.
        EXPECT_EQ(isOpenableAddress(c.url), c.ok);
    }
}

TEST_F(OpenAddressTest, HeadlessRunsOnlyLogTheAddress) {
    // SetUp has installed the recording hook; it is taken out so that the headless flag alone
    // decides what happens.
    setOpenAddressHook(nullptr);
    setOpenAddressHeadless(true);
    log::Capture cap;
    // Logging counts as success: the call returns true although nothing is opened.
    EXPECT_TRUE(openAddress("https://play.google.com/store/apps/dev?id=1"));
    EXPECT_TRUE(cap.contains("open address (headless, not opened): https://play.google.com/store/apps/dev?id=1"));
}

}  // namespace
}  // namespace sl
