// The fast JSON reader against the library's own parser: whatever it reads
// must be the very document the library builds (kinds, bits, bytes, key
// order), and whatever it does not read exactly it must leave to the library.
#include "platform/engine/JsonReader.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/SameJson.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The library's parse, as scene files are parsed: strict, comments ignored;
// discarded on error.
json LibraryParse(std::string_view text) { return json::parse(text.begin(), text.end(), nullptr, false, true); }

// Reads `text` both ways; a failure message, or empty when the reader read it
// and built the library's document byte for byte.
std::string ReadBothWays(std::string_view text) {
  json mine;
  if (!engine::ReadJson(text, mine)) return "not read";
  const json theirs = LibraryParse(text);
  if (theirs.is_discarded()) return "read, but the library refuses it";
  std::string d = testing_support::JsonDifference(mine, theirs);
  if (!d.empty()) return d;
  if (mine.dump() != theirs.dump()) return "dumps differ: " + mine.dump() + " / " + theirs.dump();
  return {};
}

TEST(JsonReaderTest, DocumentsReadAsTheLibraryReadsThem) {
  struct Case {
    const char* why;
    std::string text;
  };
  const Case cases[] = {
      {"a scene's shape, indented",
       "{\n  \"name\": \"S\",\n  \"objects\": [\n    {\"name\": \"A\", \"active\": false, \"position\": [0, 1.5, -2],\n"
       "     \"components\": [{\"type\": \"Gauge\", \"amount\": 0.25, \"label\": null}]}\n  ]\n}\n"},
      {"every kind of whitespace between tokens", " \t\r\n{ \"a\" \t:\r\n[ 1 ,\n2\t]\n, \"b\" : { } } \n"},
      {"empty containers at every level", R"({"a": {}, "b": [], "c": [[], {}, [[]]], "d": [{}]})"},
      {"top-level values other than objects", "[1, \"x\", true, false, null]"},
      {"a lone number", "  42  "},
      {"a lone string", "\"just text\""},
      {"a lone literal", "null"},
      {"keys out of order come out sorted as the library sorts them",
       R"({"zeta": 1, "Alpha": 2, "alpha": 3, "al": 4, "": 5, "_": 6, "0": 7})"},
      {"a key repeated: the last value stands", R"({"a": 1, "b": 2, "a": 3})"},
      {"a key repeated with null last", R"({"a": 1, "a": null})"},
      {"a repeated key whose first value was an object", R"({"a": {"x": [1, 2], "y": 2}, "a": "now text"})"},
      {"a repeated key whose last value is a container", R"({"a": 1, "a": {"x": 1}, "a": [{"y": 2}]})"},
      {"repeated keys inside nested objects", R"([{"k": 1, "k": 2}, {"k": {"k": 1, "k": [3]}}])"},
      {"every short escape", R"(["\" \\ \/ \b \f \n \r \t", "\\\"", "end\\"])"},
      {"escapes as keys", R"({"a\nb": 1, "a\u0000b": 2, "\u00e9": 3})"},
      {"\\u escapes at each UTF-8 length",
       R"(["\u0041", "\u007F", "\u0080", "\u07FF", "\u0800", "\uFFFF", "\u00e9\u4E2D"])"},
      {"surrogate pairs, lowest and highest", R"(["\uD800\uDC00", "\uDBFF\uDFFF", "x\ud83d\ude00y"])"},
      {"a NUL written as an escape", R"(["a\u0000b"])"},
      {"raw UTF-8 at each length and range edge",
       "[\"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\"]"},
      {"raw UTF-8 next to escapes", "{\"caf\xC3\xA9\\n\": \"\\t\xE4\xB8\xAD\\u00e9\xF0\x9F\x98\x80\"}"},
      {"long strings past the short-string size",
       R"({"a key longer than fifteen bytes": "a value longer than that too"})"},
      {"words and numbers packed without spaces", R"({"a":[true,false,null,0,-0,1e2,-1.5E-2,"s"],"b":{"c":{}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBothWays(c.text), "") << c.why << ": " << c.text;
}

TEST(JsonReaderTest, NestingUpToTheLimitReads) {
  const auto depth = std::size_t(engine::kJsonReaderMaxDepth);
  EXPECT_EQ(ReadBothWays(std::string(depth, '[') + std::string(depth, ']')), "");
  // Objects and arrays in turn, each with a sibling value.
  std::string mixed = "1";
  for (std::size_t i = depth; i-- > 0;) mixed = i % 2 ? "[0, " + mixed + "]" : "{\"a\": 0, \"k\": " + mixed + "}";
  EXPECT_EQ(ReadBothWays(mixed), "");
}

// Numbers come out of the same kind (signed, unsigned, double) and, for
// doubles, with the same bits as the library gives them.
TEST(JsonReaderTest, NumbersTakeTheLibrarysKindAndBits) {
  using K = json::value_t;
  struct Case {
    const char* text;
    K kind;
  };
  const Case table[] = {
      {"0", K::number_unsigned},
      {"-0", K::number_integer},  // a signed zero integer, not -0.0
      {"0.0", K::number_float},
      {"-0.0", K::number_float},
      {"-0e0", K::number_float},
      {"1", K::number_unsigned},
      {"-1", K::number_integer},
      {"1e5", K::number_float},
      {"1E5", K::number_float},
      {"1e+5", K::number_float},
      {"1e-5", K::number_float},
      {"-1.5e-3", K::number_float},
      {"1.0", K::number_float},
      {"9223372036854775807", K::number_unsigned},
      {"-9223372036854775808", K::number_integer},
      {"-9223372036854775809", K::number_float},  // below the signed range: a double
      {"18446744073709551615", K::number_unsigned},
      {"18446744073709551616", K::number_float},  // beyond the unsigned range: a double
      {"123456789012345678901234567890", K::number_float},
      {"-123456789012345678901234567890", K::number_float},
      {"9007199254740993", K::number_unsigned},
      {"9007199254740993.0", K::number_float},  // halfway between two doubles: rounds to even
      {"9007199254740995.0", K::number_float},
      {"0.1", K::number_float},
      {"0.30000000000000004", K::number_float},
      {"3.141592653589793238462643383279502884197", K::number_float},
      {"1e308", K::number_float},
      {"1.7976931348623157e308", K::number_float},   // the largest double
      {"1.7976931348623158e308", K::number_float},   // still rounds to it
      {"2.2250738585072014e-308", K::number_float},  // the smallest normal
      {"2.2250738585072011e-308", K::number_float},  // the largest subnormal
      {"4.9406564584124654e-324", K::number_float},  // the smallest subnormal
      {"2.4703282292062328e-324", K::number_float},  // just rounds up to it
      {"2.4703282292062327e-324", K::number_float},  // just rounds down to zero
      {"1e-400", K::number_float},                   // far below: zero
      {"-1e-400", K::number_float},                  // far below, negative: -0.0
      {"0e999999999", K::number_float},
      {"0.000000000000000000000000000000000000000000001e-280", K::number_float},
      {"1000000000000000000000000000000000000000000000e-350", K::number_float},
  };
  for (const Case& c : table) {
    for (const std::string& text :
         {std::string(c.text), "[" + std::string(c.text) + "]", "{\"n\":" + std::string(c.text) + "}"})
      EXPECT_EQ(ReadBothWays(text), "") << text;
    json mine;
    ASSERT_TRUE(engine::ReadJson(c.text, mine)) << c.text;
    EXPECT_EQ(mine.type(), c.kind) << c.text;
  }

  // Many more, written as programs write doubles (shortest, 17 digits, fixed)
  // and as people write them (digits and any exponent, a minus before an
  // integer of any size). A text whose value overflows a double is the
  // library's error, and the reader must leave it to the library.
  std::mt19937_64 random(20261224);
  std::vector<std::string> texts;
  std::array<char, 64> buffer{};
  auto add = [&](const char* format, auto... values) {
    std::snprintf(buffer.data(), buffer.size(), format, values...);
    texts.emplace_back(buffer.data());
  };
  for (int i = 0; i < 3000; ++i) {
    const double d = std::bit_cast<double>(random());
    if (std::isfinite(d)) {
      add("%.17g", d);
      add("%.15g", d);
      add("%.3g", d);
    }
    add("%.*f", int(random() % 8), (double(random() % 2000001) - 1000000.0) / 1000.0);
    add("%llue%d", static_cast<unsigned long long>(random() >> (random() % 64)), int(random() % 720) - 360);
    add("-%llu", static_cast<unsigned long long>(random() >> (random() % 64)));
  }
  std::size_t overflows = 0;
  for (const std::string& text : texts) {
    if (LibraryParse(text).is_discarded()) {
      json mine;
      EXPECT_FALSE(engine::ReadJson(text, mine)) << text;
      ++overflows;
      continue;
    }
    EXPECT_EQ(ReadBothWays(text), "") << text;
  }
  EXPECT_LT(overflows, texts.size() / 10) << "the table should be mostly numbers that read";
}

// Strings and indentation are read several bytes at a time: every byte value,
// at every offset of a long string or a run of spaces, reads as the library
// reads it or is left to it (raw, after a backslash, and between tokens).
TEST(JsonReaderTest, EveryByteAtEveryOffsetReadsAsTheLibraryReadsIt) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    for (std::size_t offset = 0; offset < 18; ++offset) {
      const std::string pad(offset, 'a');
      const std::string spaces(offset, ' ');
      for (const std::string& text :
           {"[\"" + pad + byte + "bbbbbbbbb\"]", "[\"" + pad + "\\" + byte + "bbbbbbbbb\"]",
            "{\"" + pad + byte + "bbbbbbbbb\": 1}", "[1,\n" + spaces + byte + "2" + spaces + "]"}) {
        if (LibraryParse(text).is_discarded()) {
          json mine;
          EXPECT_FALSE(engine::ReadJson(text, mine)) << "byte " << b << " at " << offset;
        } else {
          EXPECT_EQ(ReadBothWays(text), "") << "byte " << b << " at " << offset;
        }
      }
    }
  }
}

// Anything the reader does not take, it leaves to the library, which reads it
// (comments, a byte order mark, deep nesting) or reports the error.
TEST(JsonReaderTest, LeavesToTheLibraryWhatItDoesNotTake) {
  const std::string tooDeep = std::string(std::size_t(engine::kJsonReaderMaxDepth) + 1, '[') +
                              std::string(std::size_t(engine::kJsonReaderMaxDepth) + 1, ']');
  struct Case {
    const char* why;
    std::string text;
    bool libraryReads;
  };
  const Case cases[] = {
      {"a line comment", "{\"a\": 1 // one\n}", true},
      {"a block comment", "{/* none */}", true},
      {"a byte order mark", "\xEF\xBB\xBF{}", true},
      {"nesting beyond the limit", tooDeep, true},
      {"a number too large for a double", "[1e400]", false},
      {"a negative number too large", "[-1.8e308]", false},
      {"empty text", "", false},
      {"only whitespace", " \n\t", false},
      {"two values", "{} {}", false},
      {"text after the value", "[1] x", false},
      {"a trailing comma in an array", "[1, 2,]", false},
      {"a trailing comma in an object", "{\"a\": 1,}", false},
      {"a missing colon", "{\"a\" 1}", false},
      {"a key that is not a string", "{a: 1}", false},
      {"an unclosed array", "[1, 2", false},
      {"an unclosed object", "{\"a\": 1", false},
      {"an unclosed string", "[\"abc", false},
      {"a leading zero", "[01]", false},
      {"a bare fraction", "[.5]", false},
      {"a fraction without digits", "[1.]", false},
      {"an exponent without digits", "[1e]", false},
      {"an exponent sign without digits", "[1e+]", false},
      {"a plus sign", "[+1]", false},
      {"a lone minus", "[-]", false},
      {"a minus before a fraction", "[-.5]", false},
      {"a cut word", "[tru]", false},
      {"a longer word", "[nulll]", false},
      {"a capitalised word", "[True]", false},
      {"a control character in a string", "[\"a\tb\"]", false},
      {"a raw NUL in a string", std::string("[\"a\0b\"]", 7), false},
      {"a NUL between tokens", std::string("[1,\0 2]", 7), false},
      {"an unknown escape", R"(["\x41"])", false},
      {"a short \\u escape", R"(["\u12"])", false},
      {"a \\u escape with a letter beyond f", R"(["\u12g4"])", false},
      {"a lone high surrogate", R"(["\uD800"])", false},
      {"a high surrogate then text", R"(["\uD800x"])", false},
      {"a high surrogate then another", R"(["\uD800\uD800"])", false},
      {"a lone low surrogate", R"(["\uDC00"])", false},
      {"a stray continuation byte", "[\"\x80\"]", false},
      {"an overlong two-byte form", "[\"\xC0\x80\"]", false},
      {"an overlong three-byte form", "[\"\xE0\x80\x80\"]", false},
      {"an encoded surrogate", "[\"\xED\xA0\x80\"]", false},
      {"beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false},
      {"a lead byte never used", "[\"\xF8\x80\x80\x80\x80\"]", false},
      {"a sequence cut by the quote", "[\"\xE4\xB8\"]", false},
      {"a sequence cut by the end", "[\"\xE4\xB8", false},
      {"a byte outside ASCII between tokens", "[1,\xC2\xA0 2]", false},
      {"a byte order mark after a space", " \xEF\xBB\xBF{}", false},
  };
  for (const Case& c : cases) {
    json mine;
    EXPECT_FALSE(engine::ReadJson(c.text, mine)) << c.why;
    EXPECT_EQ(!LibraryParse(c.text).is_discarded(), c.libraryReads) << c.why;
  }
}

// The reader stops at the end of the text it is given, even where the bytes
// beyond it would continue a token.
TEST(JsonReaderTest, ReadsNoFurtherThanTheTextItIsGiven) {
  struct Case {
    const char* buffer;
    std::size_t length;
    bool reads;
  };
  const Case cases[] = {
      {"12345", 3, true},   // the number 123
      {"-12e34", 5, true},  // -12e3
      {"[1]]", 3, true},
      {"\"ab\"", 3, false},  // the closing quote lies beyond
      {"true", 3, false},
      {"[\"\\u0041\"]", 7, false},       // a \u escape cut short
      {"[\"\xE4\xB8\xAD\"]", 4, false},  // a UTF-8 sequence cut short
      {"{\"a\":1}", 6, false},
  };
  for (const Case& c : cases) {
    const std::string_view text(c.buffer, c.length);
    json mine;
    ASSERT_EQ(engine::ReadJson(text, mine), c.reads) << c.buffer;
    if (c.reads) {
      EXPECT_EQ(testing_support::JsonDifference(mine, LibraryParse(text)), "") << c.buffer;
    }
  }
}

// Every scene and prefab file the game ships is read by the reader itself
// (none falls back) into the library's document.
TEST(JsonReaderTest, EveryShippedSceneAndPrefabReadsAsTheLibraryReadsIt) {
  std::size_t files = 0;
  for (const char* folder : {"assets/scenes", "assets/prefabs"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_EQ(ReadBothWays(text.str()), "") << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 0u) << "no scene or prefab file found under assets/";
}

}  // namespace
