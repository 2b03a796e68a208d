/*
 * Exercises the JSON helpers on text going out, text coming in and single fields read into typed
 * members. ToCompactText must keep key order and survive bad UTF-8, ParseJsonObject must accept
 * objects alone and describe a refusal in its error string, and ReadField must leave a member
 * untouched when the value does not fit. The last test uses the JSON library's own parser as the
 * reference and compares both results over fixed texts, the game's assets and random edits of
 * those assets.
 */
#include "platform/JsonRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>

#include "platform/Resources.h"

namespace quarrow {
namespace {

// Neither key list is alphabetical, so a container that sorts its keys would fail here. The second
// half shows that parsing and writing again gives back the stored text byte for byte.
TEST(JsonRecordTest, CompactTextKeepsKeysInInsertionOrder) {
  Json j;
  j["zeta"] = 1;
  j["alpha"] = "x";
  j["mid"] = Json::array({1, 2});
  // Indexing a null value with a key turns it into an object, so "nested" needs no setup of its
  // own.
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
  // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, which the library's default dump
  // answers with an exception.
  j["name"] = std::string("\xC3");
  std::string text;
  EXPECT_NO_THROW(text = ToCompactText(j));
  EXPECT_EQ(text, "{\"name\":\"\xEF\xBF\xBD\"}");  // U+FFFD
}

// Apart from big, the defaults are not zero, so a member wrongly cleared by a refused read differs
// from its default.
struct Record {
  int score = 7;
  bool sound = true;
  std::string name = "Corvane";
  float speed = 1.5F;
  std::int8_t small = 3;
  std::uint32_t coins = 10;
  std::int64_t big = 0;
};

// All reads share one error string, and a refused field must not stop the later ones: in the last
// table row "score" and "coins" are reported while "name" is still read.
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
  // Rows sit at the edges of the member types. 2147483648 is one above the largest 32-bit int, 128
  // one above the largest int8, and 9223372036854775808 one above the largest int64. 1e300 is a
  // valid double but too large for a float, whose limit is about 3.4e38, so 3e38 passes. An
  // integer is fine for a float field, but 1.5 is refused for an int and 1 for a bool.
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
    // Starts from the defaults and applies the row's changes, so members the row does not mention
    // are checked as unchanged.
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
      // Looks for the name with its quotes, so that a longer word containing it does not count.
      EXPECT_NE(error.find(std::string("\"") + field + "\""), std::string::npos) << error;
    }
  }
}

// Two kinds of refusal: text that is not valid JSON must say "damaged", while valid JSON of
// another kind must name that kind. The 10000 open brackets also make sure that deep nesting ends
// in an error and not in an exhausted stack.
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
    // Cut to 40 characters to keep the row of 10000 brackets out of the failure output.
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    std::optional<Json> parsed;
    EXPECT_NO_THROW(parsed = ParseJsonObject(c.text, error));
    EXPECT_FALSE(parsed.has_value());
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    // The message has to stay on one line and be free of the library's own "json.exception"
    // prefix.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  }
}

TEST(JsonRecordTest, ParseErrorSaysWhere) {
  std::string error;
  // The first line is complete and the stray bracket comes after the line break, so an error that
  // ignored line breaks would not say 2.
  EXPECT_FALSE(ParseJsonObject("{\"coins\":5,\n\"items\":[}", error).has_value());
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// The same tree, down to the kind of every number (the library's == takes 1 and 1u for equal).
bool SameTree(const Json& a, const Json& b) {
  // Signed and unsigned integers are separate types in the library, so this check is what tells 1
  // from 1u.
  if (a.type() != b.type()) {
    return false;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) {
      return false;
    }
    // Both objects are walked in step, so key order counts as well as content. The size check
    // above keeps j inside b.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key() || !SameTree(*i, *j)) {
        return false;
      }
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!SameTree(a[i], b[i])) {
        return false;
      }
    }
    return true;
  }
  if (a.is_number_float()) {
    // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
    return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
  }
  return a == b;
}

// ParseJsonObject gives what the library's own parser gives: the same tree, or a refusal.
void ExpectReadAsTheLibraryDoes(const std::string& text) {
  // With false as the last argument the library returns a discarded value for bad text instead of
  // throwing.
  const Json library = Json::parse(text.begin(), text.end(), nullptr, false);
  std::string error;
  const std::optional<Json> parsed = ParseJsonObject(text, error);
  // The one intended difference: the library also accepts arrays and plain values at the top,
  // which ParseJsonObject must refuse.
  if (library.is_discarded() || !library.is_object()) {
    EXPECT_FALSE(parsed.has_value());
    EXPECT_FALSE(error.empty());
    return;
  }
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_TRUE(SameTree(*parsed, library)) << parsed->dump() << "\n" << library.dump();
}

TEST(JsonRecordTest, EveryTextReadsAsTheLibraryReadsIt) {
  // Covers places where a parser can easily drift from the library: repeated keys, -0, integers
  // such as 12345678901234567890 that fit only unsigned 64 bits, larger ones that fit neither
  // kind, numbers too big or too small for a double, raw control bytes, a byte order mark and
  // nesting depth.
  const std::string cases[] = {
      R"({})",
      R"( { "a" : [ ] , "b" : { } } )",
      "{\"a\":\t1,\r\n\"b\":2}",
      R"({"a":1,"b":2,"a":3})",
      R"({"a":{"x":1},"a":[2]})",
      R"({"n":[0,-0,7,-7,123456789012345678,-123456789012345678]})",
      R"({"n":[1234567890123456789,12345678901234567890,-9223372036854775808,99999999999999999999]})",
      R"({"f":[1.5,-0.0,0.1,2.5e3,1E-7,6.02e+23,-1.25E2,1e308,1e999,-1e999,1e-400,5e-324]})",
      R"({"f":[01]})",
      R"({"f":[1.]})",
      R"({"f":[.5]})",
      R"({"f":[-]})",
      R"({"f":[1e]})",
      R"({"f":[+1]})",
      R"({"w":[true,false,null]})",
      R"({"w":[tru]})",
      R"({"w":nul})",
      R"({"s":"a \"quoted\" \\ word \u00e9 \ud83d\ude00 \/ \b\f\n\r\t"})",
      "{\"s\":\"caf\xC3\xA9\"}",
      "{\"s\":\"bad \xFF byte\"}",
      "{\"s\":\"tab\there\"}",
      "{\"s\":\"del \x7F\"}",
      R"({"s":"unterminated)",
      R"({"a":1,})",
      R"({"a":[1,]})",
      R"({"a" 1})",
      R"({1:2})",
      R"({"a":1} x)",
      R"({"a":1}{})",
      "\xEF\xBB\xBF{\"bom\":1}",
      R"({"a":1 /* note */})",
      R"([{"a":1}])",
      R"("text")",
      "",
      "   ",
      std::string(100, '[') + std::string(100, ']'),
      "{\"deep\":" + std::string(70, '[') + std::string(70, ']') + "}",
      "{\"deep\":" + std::string(62, '[') + std::string(62, ']') + "}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    ExpectReadAsTheLibraryDoes(text);
  }

  // Every authored asset, and texts cut from it and with bytes changed in it.
  std::vector<std::string> assets;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Resources::Root())) {
    if (entry.path().extension() == ".json") {
      const std::string path = std::filesystem::relative(entry.path(), Resources::Root()).string();
      assets.push_back(Resources::LoadText(path));
      SCOPED_TRACE(path);
      ExpectReadAsTheLibraryDoes(assets.back());
    }
  }
  // An empty list would let the test pass without reading an asset, and would make the modulus in
  // the loop zero.
  ASSERT_FALSE(assets.empty());
  // The seed is fixed, so each run draws the same numbers. They pick from the assets in directory
  // order, so the edited texts also depend on that order.
  std::mt19937 random(20261224);
  // Mostly characters with a meaning in JSON, so that an edit often yields text that is nearly
  // valid, plus control and non-ASCII bytes.
  const std::string bytes = "{}[]\",:-+.0123456789eEtrufalsn \t\n\\/x\x01\x7F\xC3\xA9";
  for (int i = 0; i < 3000; ++i) {
    std::string text = assets[random() % assets.size()];
    const std::size_t at = random() % text.size();
    // One edit per text: replace a byte, remove one to three, insert one or cut the tail. Removal
    // near the end stops at the end, and a cut at 0 leaves an empty text.
    switch (random() % 4) {
      case 0:
        text[at] = bytes[random() % bytes.size()];
        break;
      case 1:
        text.erase(at, 1 + random() % 3);
        break;
      case 2:
        text.insert(at, 1, bytes[random() % bytes.size()]);
        break;
      default:
        text.resize(at);
        break;
    }
    // Shows up to 20 bytes on either side of the edit. After a cut, at equals the new length,
    // which is still a valid start range for substr.
    SCOPED_TRACE(text.substr(at > 20 ? at - 20 : 0, 40));
    ExpectReadAsTheLibraryDoes(text);
  }
}

}  // namespace
}  // namespace quarrow
