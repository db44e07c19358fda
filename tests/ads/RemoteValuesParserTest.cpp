// The remote settings document: the built-in copy and the overwrite parse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"

namespace {

using nlohmann::json;

// A tree whose every field holds a recognisable scene value, so untouched fields show.
RemoteValuesLoad SceneTree() {
  // A default-built tree written out gives the path of each field the writer knows, so the helper
  // keeps no list of fields and takes in new ones by itself.
  json doc = RemoteValuesParser::ToJson(RemoteValuesLoad{});
  json flat = doc.flatten();
  // The value's type picks the scene value, and `value` refers into `flat`, so the assignment
  // changes the document. 7.5 has an exact float form, so it survives the trip through a float
  // field and still compares equal.
  for (auto& [path, value] : flat.items()) {
    if (value.is_boolean()) value = false;
    else if (value.is_number()) value = 7.5;
    else value = "scene";
  }
  RemoteValuesLoad tree;
  // unflatten turns the paths back into nested records, and Parse fills the tree from them; a
  // fault in ToJson or Parse can therefore show up here first. EXPECT is used because ASSERT needs
  // a function that returns void.
  EXPECT_TRUE(RemoteValuesParser::Parse(flat.unflatten().dump(), tree).ok);
  return tree;
}

// The flattened paths whose value differs between two trees, with the new value.
json Changes(const RemoteValuesLoad& before, const RemoteValuesLoad& after) {
  // Flattening turns nested records into one level of slash paths, such as
  // /Banner/GamePlay_Banner/AdStatus. Both trees have the same type, so their paths can be
  // compared one by one.
  json a = RemoteValuesParser::ToJson(before).flatten(), b = RemoteValuesParser::ToJson(after).flatten();
  // Starting from an object matters: a default json is null, and two equal trees would then not
  // compare equal to the json::object() the tests expect.
  json out = json::object();
  for (auto& [path, value] : b.items())
    if (a[path] != value) out[path] = value;
  return out;
}

// Fixes the length and layout of the built-in text itself, which a parsed copy can no longer show.
TEST(RemoteValuesDocument, BuiltInDocumentIs4431CharactersWithoutSpaces) {
  std::string_view doc = RemoteValuesParser::kBuiltInDocument;
  EXPECT_EQ(doc.size(), 4431u);
  EXPECT_EQ(doc.find_first_of(" \n\r\t"), std::string_view::npos);
  json parsed = json::parse(doc);
  // nlohmann's object sorts keys; the text order is checked on the raw text instead.
  std::vector<std::string> order = {
      "AdIds",         "AppOpen", "Banner", "SquareBanner", "Interstitial", "Rewarded", "AutoAd_Interstitial",
      "Other_Varibles"};
  std::size_t last = 0;
  for (auto& k : order) {
    // The opening quote and the `":{` tie the match to a whole key that opens a record: "Banner"
    // is not found inside "SquareBanner", nor in a value.
    std::size_t at = doc.find("\"" + k + "\":{");
    ASSERT_NE(at, std::string_view::npos) << k;
    // `last` may start at 0 because the text opens with a brace, so even the first key is found at
    // 1 or later.
    EXPECT_GT(at, last) << k << " is out of order";
    last = at;
  }
  // Catches a section added to the document but not to the list above, which the searches alone
  // would pass over.
  EXPECT_EQ(parsed.size(), order.size());
}

// Compares the fields the document changes with a list built here, in both directions. It rests on
// SceneTree holding values the document does not set: a switch goes from false to true, a string
// from "scene" to something else.
TEST(RemoteValuesDocument, BuiltInDocumentParsesToTheBuiltInValues) {
  RemoteValuesLoad before = SceneTree();
  RemoteValuesLoad tree = before;
  RemoteValuesParseResult r = RemoteValuesParser::Parse(RemoteValuesParser::kBuiltInDocument, tree);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rejected, 0);

  // What the built-in document sets, written from the document's definition.
  json expected = json::object();
  // The order of the names matters, since the index gives the number: AcornBannerId1 at index 0
  // gets 0001, AcornAppOpenId at index 12 gets 00013.
  const char* acorn[] = {"AcornBannerId1",       "AcornBannerId2",       "AcornBannerId3",      "AcornSquareBannerId1",
                         "AcornSquareBannerId2", "AcornSquareBannerId3", "AcornIntersitialId1", "AcornIntersitialId2",
                         "AcornIntersitialId3",  "AcornRewardedId1",     "AcornRewardedId2",    "AcornRewardedId3",
                         "AcornAppOpenId"};
  for (int i = 0; i < 13; ++i)
    expected["/AdIds/AcornIds/" + std::string(acorn[i])] = std::string("000") + std::to_string(i + 1);
  const char* oakKeys[] = {"OakBannerId", "OakIntersitialId", "OakRewardedId", "OakMRecId"};
  // The second network's placeholders start at 17: OakBannerId is 00017, OakIntersitialId 00018,
  // OakRewardedId 00019 and OakMRecId 00020.
  for (int i = 0; i < 4; ++i) expected["/AdIds/OakIds/" + std::string(oakKeys[i])] = "000" + std::to_string(17 + i);
  for (auto k :
       {"OnPause_AppOpen", "RateUs_AppOpen", "MoreGames_AppOpen", "CrossPromo_AppOpen", "PrivacyPolicy_AppOpen"}) {
    expected["/AppOpen/" + std::string(k) + "/AdStatus"] = true;
    expected["/AppOpen/" + std::string(k) + "/AdType"] = "Acorn";
  }
  // Only the key names are taken from the parsed tree; the expected values below are literals. A
  // placement added to one of these records is thus expected to be switched on by the document,
  // and the test fails until it is or is listed as an exception.
  const json written = RemoteValuesParser::ToJson(tree);
  for (auto& [path, v] : written["Banner"].items()) {
    expected["/Banner/" + path + "/AdStatus"] = true;
    expected["/Banner/" + path + "/AdType"] = "OAK";
    expected["/Banner/" + path + "/AdSize"] = "Banner";
    expected["/Banner/" + path + "/BannerPosition"] = "TopLeft";
  }
  // The tag differs by placement here, so each one is paired with its own. The position key must
  // be spelled as the record spells it, or the path would match no field.
  for (auto [k, tag] : {std::pair{"ExitPanel_SquareBanner", "Acorn"}, std::pair{"LoadingScreen_SquareBanner", "OAK"},
                        std::pair{"Gameplay_SquareBanner", "OAK"}}) {
    expected["/SquareBanner/" + std::string(k) + "/AdStatus"] = true;
    expected["/SquareBanner/" + std::string(k) + "/AdType"] = tag;
    expected["/SquareBanner/" + std::string(k) + "/SqaureBannerPosition"] = "TopLeft";
  }
  for (auto section : {"Interstitial", "Rewarded"})
    for (auto& [key, v] : written[section].items()) {
      // These three placements must keep their scene values. They stay out of `expected`, so any
      // change to them is reported as unexpected further down.
      if (key == "DirectControlled_Interstitial" || key == "UnlockVehicle_Rewarded" ||
          key == "DirectControlled_Rewarded")
        continue;
      expected["/" + std::string(section) + "/" + key + "/AdStatus"] = true;
      expected["/" + std::string(section) + "/" + key + "/AdType"] = "OAK";
    }
  expected["/Other_Varibles/Check_Device_Internet"] = true;
  // The placeholders run 0001..0009, 00010..00013 (digits appended to "000").
  EXPECT_EQ(expected["/AdIds/AcornIds/AcornRewardedId1"], "00010");

  json changes = Changes(before, tree);
  // Indexing a path that did not change yields null, which fails the comparison and names the
  // path.
  for (auto& [path, value] : expected.items()) EXPECT_EQ(changes[path], value) << path;
  // The other direction: a field the document changes without being listed above fails here.
  for (auto& [path, value] : changes.items()) EXPECT_TRUE(expected.contains(path)) << path << " changed unexpectedly";
  EXPECT_EQ(changes.size(), expected.size());
  // The total is 147. Since the banner, interstitial and rewarded names come from the tree itself,
  // a placement lost from a record would vanish from both sides unnoticed; the fixed sum catches
  // that. Each term is placements times fields, for example 5 app-open placements with 2 fields
  // give 10.
  EXPECT_EQ(expected.size(), 17u + 10 + 44 + 9 + 32 + 34 + 1);
}

// One document parsed over a scene tree, with the exact set of fields it may change.
struct OverwriteCase {
  const char* why;
  const char* document;
  json changes;  // flattened path -> new value; every other field must stay as it was
  int rejected;  // values reported and left unchanged
};

TEST(RemoteValuesDocument, OverwriteParseEdgeCases) {
  // In nlohmann's json a brace list of pairs that start with a string becomes an object. The cases
  // without changes spell out json::object(), because empty braces would give null and never
  // match.
  const OverwriteCase cases[] = {
      {"one leaf changes nothing else, not even its record's other fields",
       R"({"Banner":{"GamePlay_Banner":{"AdStatus":true}}})",
       {{"/Banner/GamePlay_Banner/AdStatus", true}},
       0},
      {"the correct spelling inside a square-banner record matches no field",
       R"({"SquareBanner":{"Gameplay_SquareBanner":{"SquareBannerPosition":"Center"}}})", json::object(), 0},
      {"inside the ad-break record the correct spelling is the field's own key",
       R"({"AdBreak_Interstitial":{"SquareBannerPosition":"Center","AdBreakSqaureBannerType":"OAK"}})",
       {{"/AdBreak_Interstitial/SquareBannerPosition", "Center"},
        {"/AdBreak_Interstitial/AdBreakSqaureBannerType", "OAK"}},
       0},
      {"keys no record has change nothing",
       R"({"AutoAd_Interstitial":{"AdStatus":true,"AdType":"Acorn","AdShowTime":60},
           "Other_Varibles":{"Random_AdsTimer":35,"AdBreakPanelTimer":50,"AdBreakAdTimer":5}})",
       json::object(), 0},
      {"an unknown key is skipped with its whole nested value",
       R"({"Future":{"a":[{"b":{"AdStatus":true}},[1,2,{"c":null}]]},"DelayAds_Work":{"DelayTimer":true}})",
       {{"/DelayAds_Work/DelayTimer", true}},
       0},
      {"integers and fractions fill float fields",
       R"({"DelayAds_Work":{"AdsDelay_Timer":45},"Interstitial_LoadingPanel":{"Interstitial_AdTimer":0.25}})",
       {{"/DelayAds_Work/AdsDelay_Timer", 45.0}, {"/Interstitial_LoadingPanel/Interstitial_AdTimer", 0.25}},
       0},
      {"a string where a bool stands is reported; its sibling still applies",
       R"({"Banner":{"GamePlay_Banner":{"AdStatus":"true","AdType":"Acorn"}}})",
       {{"/Banner/GamePlay_Banner/AdType", "Acorn"}},
       1},
      {"a number is not a bool", R"({"AppOpen":{"OnPause_AppOpen":{"AdStatus":1}}})", json::object(), 1},
      {"a null leaves the field unchanged", R"({"Other_Varibles":{"Min_Total_RAM":null}})", json::object(), 1},
      {"a bool is not a number", R"({"Other_Varibles":{"Min_Total_RAM":true}})", json::object(), 1},
      {"a number is not a string", R"({"AdIds":{"OakIds":{"OakBannerId":17}}})", json::object(), 1},
      {"a record given a scalar or an array is reported and skipped",
       R"({"Banner":5,"Rewarded":[{"Revive_Rewarded":{"AdStatus":true}}]})", json::object(), 2},
      {"a leaf given an object or an array is reported and skipped",
       R"({"Other_Varibles":{"Min_Total_RAM":{"MB":1},"Available_RAM_Threshold":[300]}})", json::object(), 2},
      {"a tag differing only in case is kept as written",
       R"({"Interstitial":{"PauseHome_Interstitial":{"AdType":"acorn"}}})",
       {{"/Interstitial/PauseHome_Interstitial/AdType", "acorn"}},
       0},
      {"a repeated key: the last value is the one in force",
       R"({"Other_Varibles":{"Min_Total_RAM":1,"Min_Total_RAM":2}})",
       {{"/Other_Varibles/Min_Total_RAM", 2.0}},
       0},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case gets a fresh tree, so what one document changed cannot hide or add a difference in
    // the next.
    RemoteValuesLoad before = SceneTree(), tree = before;
    RemoteValuesParseResult r = RemoteValuesParser::Parse(c.document, tree);
    // A value of the wrong type does not fail the parse: `ok` stays true for the cases with
    // rejections too, and `rejected` alone counts them.
    ASSERT_TRUE(r.ok) << r.error;
    // The comparison is exact and by number, not by json type. It works for the expected 45.0,
    // 0.25 and 2.0 because a float holds each of them without rounding.
    EXPECT_EQ(Changes(before, tree), c.changes);
    // A record given a scalar or an array counts once, whatever it contains: the case with a wrong
    // Banner and a wrong Rewarded expects 2.
    EXPECT_EQ(r.rejected, c.rejected) << r.Summary();
    EXPECT_EQ(r.Summary().empty(), c.rejected == 0);
  }
}

// A number must end up as the float nearest to its decimal text, and one beyond the range as an
// infinity, not as a rejection.
TEST(RemoteValuesDocument, NumbersAreReadAsTheFloatConversionReadsThem) {
  const float inf = std::numeric_limits<float>::infinity();
  const float max = std::numeric_limits<float>::max();
  // Half an ulp above 1 is 1 + 2^-24; a text just above it rounds up when read
  // straight into a float, but to 1 when it goes through a double first.
  const float aboveOne = std::nextafter(1.0f, 2.0f);
  struct Row {
    const char* why;
    const char* number;
    float expected;
  };
  // The rounding point to infinity lies half a step above the largest float, at 2^128 - 2^103,
  // which is the long integer below. A text under it gives `max`; the tie itself goes to infinity.
  // In the same way 16777217 lies midway between 16777216 and 16777218 and goes to the even one.
  const Row rows[] = {
      {"the usual written form of the largest float", "3.4028235e38", max},
      {"just below the rounding point to infinity", "3.4028235677973366e38", max},
      {"just past the rounding point", "3.40282357e38", inf},
      {"far beyond the float range", "1e39", inf},
      {"far beyond even a double's range", "1e400", inf},
      {"negative beyond the range", "-1e39", -inf},
      {"an integer beyond 64 bits, at the rounding point (ties to even: infinity)",
       "340282356779733661637539395458142568448", inf},
      {"an integer between two floats ties to even", "16777217", 16777216.0f},
      {"rounded once, from the decimal digits", "1.0000000596046447755", aboveOne},
      {"below the smallest float: a zero", "1e-50", 0.0f},
      {"a fraction", "0.1", 0.1f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": " + row.number);
    RemoteValuesLoad tree;
    // No row expects 7, so a parse that skipped the field would fail, even in the row that expects
    // zero.
    tree.Other_Varibles.Min_Total_RAM = 7;
    // The number is spliced in as text, so the parser sees exactly these digits and not a value
    // already rounded by the C++ compiler.
    RemoteValuesParseResult r =
        RemoteValuesParser::Parse(std::string(R"({"Other_Varibles":{"Min_Total_RAM":)") + row.number + "}}", tree);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rejected, 0) << r.Summary();
    EXPECT_EQ(tree.Other_Varibles.Min_Total_RAM, row.expected);
  }
  // The rows cannot check the sign of a zero, since -0 and 0 compare equal; signbit tells them
  // apart.
  RemoteValuesLoad tree;
  ASSERT_TRUE(RemoteValuesParser::Parse(R"({"Other_Varibles":{"Min_Total_RAM":-1e-50}})", tree).ok);
  EXPECT_TRUE(std::signbit(tree.Other_Varibles.Min_Total_RAM)) << "a zero keeps the sign of its text";

  // A number beyond a double's range among other values: the text and the other numbers are read as written.
  ASSERT_TRUE(RemoteValuesParser::Parse(R"({"AdIds":{"OakIds":{"OakBannerId":"-1e400"}},
      "Other_Varibles":{"Min_Total_RAM":-1e400,"Available_RAM_Threshold":2.5e1}})",
                                        tree)
                  .ok);
  // The quoted "-1e400" looks like the number beside it but is a string, and must come through
  // unaltered.
  EXPECT_EQ(tree.AdIds.OakIds.OakBannerId, "-1e400");
  EXPECT_EQ(tree.Other_Varibles.Min_Total_RAM, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(tree.Other_Varibles.Available_RAM_Threshold, 25.0f);

  // The written form of an infinity reads back to it.
  RemoteValuesLoad again;
  // JSON has no infinity, and nlohmann writes a non-finite float as null, which the parser would
  // reject and so leave the field at its default. The writer must therefore use a form that reads
  // back.
  ASSERT_TRUE(RemoteValuesParser::Parse(RemoteValuesParser::ToJson(tree).dump(), again).ok);
  EXPECT_EQ(again.Other_Varibles.Min_Total_RAM, -std::numeric_limits<float>::infinity());
}

// Fixes the wording of a report: the path is joined with dots, followed by the expected and the
// found type.
TEST(RemoteValuesDocument, RejectionsNameTheFieldPath) {
  RemoteValuesLoad tree;
  auto r = RemoteValuesParser::Parse(R"({"Banner":{"GamePlay_Banner":{"AdStatus":"no"}}})", tree);
  // Stops the test here unless there is exactly one entry, as the next line indexes the list.
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "Banner.GamePlay_Banner.AdStatus: expected boolean, got string");
}

// The parse is all or nothing. In the first case a valid AdStatus comes before the text breaks
// off, and even that value must not reach the tree. The array, the string and the number are valid
// JSON but not an object, so they fail as well.
TEST(RemoteValuesDocument, TextThatIsNotOneObjectLeavesTheWholeTreeUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"truncated after a value was read", R"({"Banner":{"GamePlay_Banner":{"AdStatus":true})"},
      {"trailing text after the object", R"({"Other_Varibles":{"Min_Total_RAM":1}} x)"},
      {"an array", R"([{"Other_Varibles":{"Min_Total_RAM":1}}])"},
      {"a string", R"("text")"},
      {"a number", "42"},
      {"empty", ""},
      {"a bad escape inside a string", R"({"AdIds":{"OakIds":{"OakBannerId":"\q"}}})"},
  };
  for (auto [why, text] : cases) {
    SCOPED_TRACE(why);
    RemoteValuesLoad before = SceneTree(), tree = before;
    RemoteValuesParseResult r = RemoteValuesParser::Parse(text, tree);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // The error alone is not enough: the tree must also be the same, field by field, as before the
    // call.
    EXPECT_EQ(Changes(before, tree), json::object());
  }
}

// Writing and reading must be inverse. The tree mixes scene values with those of the built-in
// document, so numbers and both states of a switch take part.
TEST(RemoteValuesDocument, WrittenTreeReadsBackToTheSameTree) {
  RemoteValuesLoad a = SceneTree();
  ASSERT_TRUE(RemoteValuesParser::Parse(RemoteValuesParser::kBuiltInDocument, a).ok);
  // Starts from defaults, not from a copy of `a`, so a value that is lost on the way shows as a
  // difference.
  RemoteValuesLoad b;
  ASSERT_TRUE(RemoteValuesParser::Parse(RemoteValuesParser::ToJson(a).dump(), b).ok);
  EXPECT_EQ(RemoteValuesParser::ToJson(a), RemoteValuesParser::ToJson(b));
}

}  // namespace
