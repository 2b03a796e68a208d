#include "platform/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quarrow {
namespace {

TEST(JsonRecordTest, CompactTextKeepsKeysInInsertionOrder) {
  Json j;
  j["zeta"] = 1;
  j["alpha"] = "x";
  j["mid"] = Json::array({1, 2});
  j["nested"]["b"] = true;
  j["nested"]["a"] = nullptr;
  EXPECT_EQ(ToCompactText(j), R"({"zeta":1,"alpha":"x","mid":[1,2],"nested":{"b":true,"a":null}})");

  const std::string stored = R"({"score":5,"bricks":[[2,4]],"name":"Corvane","isGameOver":false})";
  std::string error;
  const auto parsed = ParseJsonObject(stored, error);
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_EQ(ToCompactText(*parsed), stored);
  EXPECT_EQ(error, "");
}

TEST(JsonRecordTest, CompactTextOfBadUtf8DoesNotThrow) {
  Json j;
  j["name"] = std::string("\xC3");
  std::string text;
  EXPECT_NO_THROW(text = ToCompactText(j));
  EXPECT_EQ(text, "{\"name\":\"\xEF\xBF\xBD\"}");  // U+FFFD
}

struct Record {
  int score = 7;
  bool sound = true;
  std::string name = "Corvane";
  float speed = 1.5F;
  std::int8_t small = 3;
  std::uint32_t coins = 10;
  std::int64_t big = 0;
};

Record ReadRecord(const Json& j, std::string& error) {
  Record r;
  ReadField(j, "score", r.score, error);
  ReadField(j, "sound", r.sound, error);
  ReadField(j, "name", r.name, error);
  ReadField(j, "speed", r.speed, error);
  ReadField(j, "small", r.small, error);
  ReadField(j, "coins", r.coins, error);
  ReadField(j, "big", r.big, error);
  return r;
}

TEST(JsonRecordTest, ReadFieldTakesGoodValuesAndReportsWrongOnes) {
  struct Case {
    const char* text;
    void (*expect)(Record&);  // applies the changes expected over the defaults
    std::vector<const char*> badFields;
  };
  const Case cases[] = {
      {"{}", [](Record&) {}, {}},
      {R"({"unknown":1})", [](Record&) {}, {}},
      {R"({"score":12,"name":"Other"})",
       [](Record& r) {
         r.score = 12;
         r.name = "Other";
       },
       {}},
      {R"({"speed":2})", [](Record& r) { r.speed = 2.0F; }, {}},
      {R"({"sound":false,"coins":4000000000})",
       [](Record& r) {
         r.sound = false;
         r.coins = 4000000000U;
       },
       {}},
      {R"({"small":-128,"big":-9223372036854775808})",
       [](Record& r) {
         r.small = -128;
         r.big = INT64_MIN;
       },
       {}},
      {R"({"score":"12"})", [](Record&) {}, {"score"}},
      {R"({"score":1.5})", [](Record&) {}, {"score"}},
      {R"({"score":2147483648})", [](Record&) {}, {"score"}},
      {R"({"sound":1})", [](Record&) {}, {"sound"}},
      {R"({"name":5})", [](Record&) {}, {"name"}},
      {R"({"speed":"fast"})", [](Record&) {}, {"speed"}},
      {R"({"speed":1e300})", [](Record&) {}, {"speed"}},
      {R"({"speed":-1e39})", [](Record&) {}, {"speed"}},
      {R"({"speed":3e38})", [](Record& r) { r.speed = 3e38F; }, {}},
      {R"({"small":128})", [](Record&) {}, {"small"}},
      {R"({"coins":-1})", [](Record&) {}, {"coins"}},
      {R"({"big":9223372036854775808})", [](Record&) {}, {"big"}},
      {R"({"score":null,"name":"Kept","coins":[1]})", [](Record& r) { r.name = "Kept"; }, {"score", "coins"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto j = ParseJsonObject(c.text, error);
    ASSERT_TRUE(j.has_value()) << error;
    const Record got = ReadRecord(*j, error);
    Record want;
    c.expect(want);
    EXPECT_EQ(got.score, want.score);
    EXPECT_EQ(got.sound, want.sound);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.small, want.small);
    EXPECT_EQ(got.coins, want.coins);
    EXPECT_EQ(got.big, want.big);
    if (c.badFields.empty()) {
      EXPECT_EQ(error, "");
    }
    for (const char* field : c.badFields) {
      EXPECT_NE(error.find(std::string("\"") + field + "\""), std::string::npos) << error;
    }
  }
}

TEST(JsonRecordTest, DamagedOrNonObjectTextIsReportedNotThrown) {
  struct Case {
    std::string text;
    const char* mention;  // part of the expected error
  };
  const Case cases[] = {
      {"", "damaged"},
      {"{", "damaged"},
      {R"({"score":})", "damaged"},
      {R"({"score":1,})", "damaged"},
      {"{} {}", "damaged"},
      {R"({"name":"\xFF"})", "damaged"},
      {std::string(10000, '['), "damaged"},
      {"[1,2]", "array"},
      {"42", "number"},
      {"null", "null"},
      {R"("{}")", "string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    std::optional<Json> parsed;
    EXPECT_NO_THROW(parsed = ParseJsonObject(c.text, error));
    EXPECT_FALSE(parsed.has_value());
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  }
}

TEST(JsonRecordTest, ParseErrorSaysWhere) {
  std::string error;
  EXPECT_FALSE(ParseJsonObject("{\"coins\":5,\n\"items\":[}", error).has_value());
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace quarrow
