// [content] hostile JSON: numbers beyond range, nesting beyond any real file, files without end.
#include "engine/content/json_util.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace sl::content {
namespace {

// Feeds the JSON helpers malformed, oversized and boundary input and checks that refusals return
// false with a usable message. Text goes through parseJsonText, parsed numbers through toValue and
// readNumber, and files through readTextFile, which takes a size limit. The last test writes a
// small file into the system's temporary directory and removes it at its end.
TEST(JsonText, HostileTextIsAClearErrorNotACrash) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // part of the error
    };
    const Case cases[] = {
        {"a number beyond double", R"({"speed": 1e999})", "1e999"},
        {"arrays nested 100,000 deep", std::string(100000, '['), "nested deeper than 1024 levels"},
        {"objects nested 100,000 deep",
         [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "{\"children\":";
             return t;
         }(),
         "nested deeper than 1024 levels"},
        {"a syntax error still says where", "{\n  \"a\": ]", "<t>:2:8: syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseJsonText(c.text, "<t>", error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind("<t>", 0), 0u) << "names the file: " << error;
    }
    // Brackets inside strings and comments are not nesting.
    std::string error;
    EXPECT_TRUE(parseJsonText("// [[[[\n{\"a\": \"" + std::string(1000, '[') + "\"}", "<t>", error)) << error;
    // Exactly kMaxJsonDepth levels must still pass, so the limit is inclusive.
    std::string deepButFine = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parseJsonText(deepButFine, "<t>", error)) << error;
}

TEST(JsonText, NumbersOutOfTheirTypeAreRefusedNotWrapped) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Both int limits pass; 3.5e38 fits a double but lies above the float maximum of about 3.4e38.
    const Case cases[] = {{"2147483647", true},    {"-2147483648", true}, {"99999999999", false},
                          {"-99999999999", false}, {"3.5e38", false},     {"1.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v;
        std::string error;
        EXPECT_EQ(toValue(Json::parse(c.text), v, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        }
    }
    float f = 0;
    EXPECT_FALSE(readNumber(Json::parse("1e300"), f));
    EXPECT_TRUE(readNumber(Json::parse("-12.5"), f));
    EXPECT_EQ(f, -12.5f);
}

TEST(JsonText, AFileWithoutEndIsCutOffAtTheLimit) {
    std::string text, error;
    EXPECT_FALSE(readTextFile("/dev/zero", "/dev/zero", 1 << 20, text, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_TRUE(text.empty());
    auto path = std::filesystem::temp_directory_path() / ("sl-json-" + std::to_string(getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // it is read back.
    std::ofstream(path) << R"({"a": 1})";
    // The text is 8 bytes long: a limit of 8 accepts it, 7 refuses it.
    EXPECT_TRUE(readTextFile(path.string(), "a.json", 8, text, error));
    EXPECT_EQ(text, R"({"a": 1})");
    EXPECT_FALSE(readTextFile(path.string(), "a.json", 7, text, error));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace sl::content
