/*
 * Holds a scan for one top-level text member of a JSON document to the answer a full parse gives.
 * A table of small documents fixes which answer each must get, and every answer other than Unsure
 * is then repeated through the parser, which must give the same result and, when the member is
 * found, the same text. Unsure is a valid outcome for odd or broken input, but not for the scene
 * files on disk, where the second test demands Found.
 */
#include "platform/engine/JsonScan.h"

#include "platform/engine/AssetService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using engine::JsonScanResult;
using engine::ScanTopLevelText;
using json = nlohmann::json;

// What the full parser reads for the member `key`, as the scan must report it
// whenever it is not unsure.
JsonScanResult Parsed(const std::string& text, const std::string& key, std::string& value) {
  // Errors give a discarded document instead of an exception, so broken text ends as Unsure on the
  // next line. Comments are accepted here although the table expects the scan to be unsure of
  // them.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) return JsonScanResult::Unsure;
  // A repeated key has kept its last value by now, so "a" followed by 5 is Absent and 1 followed
  // by "late" is Found. A member that is not a string counts as Absent, just like a missing one,
  // and `value` is then left untouched.
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_string()) return JsonScanResult::Absent;
  value = it->get<std::string>();
  return JsonScanResult::Found;
}

// Gives results as words, so a failed comparison prints "Unsure" rather than a number.
const char* Name(JsonScanResult r) {
  switch (r) {
    case JsonScanResult::Found: return "Found";
    case JsonScanResult::Absent: return "Absent";
    case JsonScanResult::Unsure: return "Unsure";
  }
  return "?";
}

TEST(JsonScanTest, AgreesWithTheFullParserOnEveryPlainDocumentAndIsUnsureOfTheRest) {
  struct Case {
    std::string text;
    JsonScanResult expected;
    // Compared only when the scan reports Found; the other rows carry an empty filler.
    const char* value;
  };
  // The long numbers sit on either side of the largest double, about 1.8e308: 300 nines and a
  // fraction fit, 310 nines do not. The row ending in a NUL passes its length, 14, because the 13
  // visible characters alone would be a valid document.
  const Case cases[] = {
      // Plain documents: the scan answers, as the parser reads them.
      {R"({"name": "Splash", "objects": []})", JsonScanResult::Found, "Splash"},
      {" \n\t{\r\n\"objects\":[{\"name\":\"inner\"}],\"name\":\"Outer\"}\n ", JsonScanResult::Found, "Outer"},
      {R"({"name": "a", "name": "b"})", JsonScanResult::Found, "b"},
      {R"({"name": "a", "name": 5})", JsonScanResult::Absent, ""},
      {R"({"name": 1, "name": "late"})", JsonScanResult::Found, "late"},
      {R"({"name": {"name": "deep"}})", JsonScanResult::Absent, ""},
      {R"({"name": ["x"]})", JsonScanResult::Absent, ""},
      {R"({"name": null})", JsonScanResult::Absent, ""},
      {R"({"objects": [{"name": "not top level"}]})", JsonScanResult::Absent, ""},
      {R"({})", JsonScanResult::Absent, ""},
      {R"({"nam": "x", "names": "y", "Name": "z"})", JsonScanResult::Absent, ""},
      {R"({"name": "q\"b\\s\/n\nt\tr\rb\bf\f"})", JsonScanResult::Found, "q\"b\\s/n\nt\tr\rb\bf\f"},
      {R"({"name": ""})", JsonScanResult::Found, ""},
      {R"({"a": [1, -0, 0.5, -12.25, 0.000001, true, false, null, [], {}, [[{}]]], "name": "n"})",
       JsonScanResult::Found, "n"},
      {R"({"big": 123456789012345678901234567890, "name": "N"})", JsonScanResult::Found, "N"},
      {"{\"long\": " + std::string(300, '9') + ".5, \"name\": \"L\"}", JsonScanResult::Found, "L"},
      // Numbers the parser may refuse as too large are left to it, as are exponents.
      {"{\"long\": " + std::string(310, '9') + ", \"name\": \"L\"}", JsonScanResult::Unsure, ""},
      {R"({"huge": 1e999, "name": "N"})", JsonScanResult::Unsure, ""},
      {R"({"small": 1E-2, "name": "N"})", JsonScanResult::Unsure, ""},
      // Not plain, or not valid: the scan leaves them to the parser.
      {R"({"name": "caf\u00e9"})", JsonScanResult::Unsure, ""},
      {"{\"name\": \"caf\xc3\xa9\"}", JsonScanResult::Unsure, ""},
      {"\xef\xbb\xbf{\"name\": \"bom\"}", JsonScanResult::Unsure, ""},
      {"{\"name\": \"x\" // a comment\n}", JsonScanResult::Unsure, ""},
      {"{\"name\": \"tab\tinside\"}", JsonScanResult::Unsure, ""},
      {R"({"name": "x",})", JsonScanResult::Unsure, ""},
      {R"({"name": "x"} {})", JsonScanResult::Unsure, ""},
      {R"({"name": "x")", JsonScanResult::Unsure, ""},
      {R"({"name" "x"})", JsonScanResult::Unsure, ""},
      {R"({"name": "x" "y": 1})", JsonScanResult::Unsure, ""},
      {R"({"a": 01, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": 1., "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": .5, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": 1e, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": -, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": +1, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": tru, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": truex, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": [1 2], "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": [1,], "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": [}, "name": "x"})", JsonScanResult::Unsure, ""},
      {R"({"a": "\x"})", JsonScanResult::Unsure, ""},
      {R"(["name", "x"])", JsonScanResult::Unsure, ""},
      {R"("name")", JsonScanResult::Unsure, ""},
      {"", JsonScanResult::Unsure, ""},
      {std::string("{\"name\": \"x\"}\0", 14), JsonScanResult::Unsure, ""},
      {std::string(600, '[') + std::string(600, ']'), JsonScanResult::Unsure, ""},
      {"{\"a\": " + std::string(600, '[') + std::string(600, ']') + ", \"name\": \"x\"}", JsonScanResult::Unsure, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts non-empty so that the row whose name is "" proves the scan overwrites its output:
    // were it left alone, "stale" would fail the comparison.
    std::string scanned = "stale", parsed;
    const JsonScanResult r = ScanTopLevelText(c.text, "name", scanned);
    EXPECT_STREQ(Name(r), Name(c.expected));
    if (r == JsonScanResult::Found) {
      EXPECT_EQ(scanned, c.value);
    }
    // Whatever the scan answers, the parser reads the same.
    if (r != JsonScanResult::Unsure) {
      // Unsure is exempt because the parser may well read such a text, for example one with a
      // comment or an escaped é.
      EXPECT_STREQ(Name(Parsed(c.text, "name", parsed)), Name(r));
      if (r == JsonScanResult::Found) {
        EXPECT_EQ(parsed, scanned);
      }
    }
  }
}

// The game's own scene files are in the plain form: each is named by the scan
// alone, with the name the parser reads.
TEST(JsonScanTest, NamesEverySceneOfTheGameAsTheParserDoes) {
  namespace fs = std::filesystem;
  const fs::path scenes = engine::AssetService::DefaultRoot() / "scenes";
  int read = 0;
  // Looks only at the folder itself, not at subfolders, and throws if the folder does not exist.
  for (const auto& entry : fs::directory_iterator(scenes)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    // Binary mode hands both readers the bytes as stored, with no line-ending translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string scanned, parsed;
    EXPECT_STREQ(Name(ScanTopLevelText(ss.str(), "name", scanned)), "Found");
    EXPECT_STREQ(Name(Parsed(ss.str(), "name", parsed)), "Found");
    EXPECT_EQ(scanned, parsed);
    ++read;
  }
  // Without a minimum, a folder holding no scene files would pass with nothing compared.
  EXPECT_GE(read, 3);
}

}  // namespace
