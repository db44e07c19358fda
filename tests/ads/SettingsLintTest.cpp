// The settings linter: each kind of finding on a small document, the built-in
// document, a document with each key misspelt, and the program's exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"
#include "ads/SettingsLint.h"
#include "support/SettingsFixture.h"

namespace {

using nlohmann::json;

// Hands small settings documents to SettingsLint::Lint and to the game program's --lint-settings
// flag, and pins the findings, their order and the exit codes. In the table test each Case goes
// through CheckReport, which matches the report against the Expected entries index by index. Two
// more tests draw on RemoteValuesParser for the built-in text and the list of fields, so they
// follow the parser's records when these change. The last test runs the program through a shell
// and reads back its output and exit status. In the table, exit 0 goes with no findings, 1 with
// findings in a document that parses and 2 with a refused text.
struct Expected {
  int line;
  std::string path;
  std::string kind;
  // An empty string is found at position 0 of any message, so an entry that leaves this out checks
  // line, path and kind only.
  std::string says = {};  // a part of the message that must be there
};

// findings lists the whole report in order, not a selection: a surplus finding fails the case just
// as a missing one does.
struct Case {
  const char* name;
  std::string doc;
  int exit;
  std::vector<Expected> findings;
};

// The ASSERT on the sizes returns from this function before the loop when they differ, so
// r.findings[i] is not read past its end. It leaves only this function, and the caller goes on
// with its next case.
void CheckReport(const LintReport& r, const Case& c) {
  EXPECT_EQ(r.ExitCode(), c.exit) << r.Text(c.name);
  ASSERT_EQ(r.findings.size(), c.findings.size()) << r.Text(c.name);
  for (std::size_t i = 0; i < c.findings.size(); ++i) {
    const LintFinding& got = r.findings[i];
    const Expected& want = c.findings[i];
    // Line, path and kind must match exactly and are compared as one tuple of references. The
    // message is checked apart, by a part of its wording, so the rest of a sentence can change
    // without breaking the table.
    EXPECT_EQ(std::tie(got.line, got.path, got.kind), std::tie(want.line, want.path, want.kind)) << r.Text(c.name);
    EXPECT_NE(got.message.find(want.says), std::string::npos) << "\"" << want.says << "\" not in: " << got.message;
  }
}

TEST(SettingsLint, EachKindOfFindingOnItsOwnDocument) {
  // In the unit identifier row goodAcorn fills AcornIntersitialId2 beside an empty
  // AcornIntersitialId1, and only the empty one is reported. That row switches on an interstitial
  // and no rewarded ad, so its rewarded identifiers, "ca-7/1" among them, are expected to pass
  // without a finding.
  const std::string goodAcorn = "acorn-test-0000000000000001/2000000002", goodOak = "0a1b2c3d4e5f6789";
  const std::vector<Case> cases = {
      {"empty document", "{}", 0, {}},
      {"a section misspelt",
       "{\n\"Other_Variables\": {\"Min_Total_RAM\": 2048}\n}",
       1,
       {{2, "Other_Variables", "unknown-key", "did you mean \"Other_Varibles\"?"}}},
      {"the correct spelling where the record keeps the misspelt one",
       "{\"SquareBanner\": {\"Gameplay_SquareBanner\": {\n  \"SquareBannerPosition\": \"TopLeft\"}}}",
       1,
       {{2, "SquareBanner.Gameplay_SquareBanner.SquareBannerPosition", "unknown-key",
         "did you mean \"SqaureBannerPosition\"?"}}},
      {"a key in the wrong section",
       "{\"Other_Varibles\": {\"AdBreakAdTimer\": 5}}",
       1,
       {{1, "Other_Varibles.AdBreakAdTimer", "unknown-key", "it is a key of AdBreak_Interstitial"}}},
      {"an unknown key far from every known one",
       "{\"Banner\": {\"Shop\": {\"AdStatus\": true}}}",
       1,
       {{1, "Banner.Shop", "unknown-key", "skipped with its value"}}},
      {"a string where a switch belongs, a null, a section given a value",
       "{\"Banner\": {\"GamePlay_Banner\": {\n\"AdStatus\": \"true\",\n\"AdType\": null}},\n\"Rewarded\": true}",
       1,
       {{2, "Banner.GamePlay_Banner.AdStatus", "wrong-type", "expected boolean, got string"},
        {3, "Banner.GamePlay_Banner.AdType", "null", "keeps its previous value"},
        {4, "Rewarded", "wrong-type", "expected object"}}},
      {"a key given twice",
       "{\"DelayAds_Work\": {\"AdsDelay_Timer\": 30,\n\"AdsDelay_Timer\": 60}}",
       1,
       {{2, "DelayAds_Work.AdsDelay_Timer", "duplicate-key", "first on line 1"}}},
      {"tags that route nowhere useful",
       "{\"Interstitial\": {\"PauseHome_Interstitial\": {\"AdStatus\": true, \"AdType\": \"acorn\"},\n"
       "  \"ExitButton_Interstitial\": {\"AdStatus\": true, \"AdType\": \"TimerAd\"},\n"
       "  \"PauseButton_Interstitial\": {\"AdStatus\": false, \"AdType\": \"Nobody\"}},\n"
       " \"Rewarded\": {\"Revive_Rewarded\": {\"AdStatus\": true, \"AdType\": \"TimerAd\"},\n"
       "  \"PauseRestart_Rewarded\": {\"AdStatus\": true, \"AdType\": \"TimerAd\"}},\n"
       " \"Banner\": {\"GamePlay_Banner\": {\"AdStatus\": true, \"AdType\": \"TimerAd\"}},\n"
       " \"SquareBanner\": {\"Gameplay_SquareBanner\": {\"AdStatus\": true, \"AdType\": \"\"}},\n"
       " \"AppOpen\": {\"OnPause_AppOpen\": {\"AdStatus\": true, \"AdType\": \"OAK\"},\n"
       "  \"RateUs_AppOpen\": {\"AdStatus\": true, \"AdType\": \"TimerAd\"}}}",
       1,
       {{1, "Interstitial.PauseHome_Interstitial.AdType", "tag", "did you mean \"Acorn\"?"},
        {4, "Rewarded.Revive_Rewarded.AdType", "tag", "rewarded ads ignore \"TimerAd\""},
        {5, "Rewarded.PauseRestart_Rewarded.AdType", "tag", "restart interstitial ads ignore \"TimerAd\""},
        {6, "Banner.GamePlay_Banner.AdType", "tag", "as with \"OAK\""},
        {7, "SquareBanner.Gameplay_SquareBanner.AdType", "tag", "no network tag"},
        {8, "AppOpen.OnPause_AppOpen.AdType", "tag", "the ad on return from the background shows only with \"Acorn\""},
        {9, "AppOpen.RateUs_AppOpen.AdType", "tag", "logs the ad event as \"Acorn\" does"}}},
      {"size and position words",
       "{\"Banner\": {\"GamePlay_Banner\": {\"AdSize\": \"Adaptve\", \"BannerPosition\": \"Bottom\"}},\n"
       " \"SquareBanner\": {\"ExitPanel_SquareBanner\": {\"AdStatus\": true, \"AdType\": \"Acorn\",\n"
       "   \"SqaureBannerPosition\": \"CenterLeft\"}},\n"
       " \"AdBreak_Interstitial\": {\"SquareBannerPosition\": \"topleft\", \"BannerAdSize\": \"Collapsible\"}}",
       1,
       {{1, "Banner.GamePlay_Banner.AdSize", "size", "did you mean \"Adaptive\"?"},
        {1, "Banner.GamePlay_Banner.BannerPosition", "position", "top centre on the second"},
        {3, "SquareBanner.ExitPanel_SquareBanner.SqaureBannerPosition", "position",
         "the first network has no \"CenterLeft\""},
        {4, "AdBreak_Interstitial.SquareBannerPosition", "position", "did you mean \"TopLeft\"?"}}},
      {"timers and thresholds",
       "{\"DelayAds_Work\": {\"DelayTimer\": true, \"AdsDelay_Timer\": 0},\n"
       " \"Initial_GearUpTimerWork\": {\"InitialTimer\": true, \"InitialDelay_Timer\": 7200},\n"
       " \"Interstitial_LoadingPanel\": {\"ShowPanel\": true, \"Interstitial_AdTimer\": 0.2},\n"
       " \"AdBreak_Interstitial\": {\"AdStatus\": true, \"AdBreakPanelTimer\": -5, \"AdBreakAdTimer\": 1e40},\n"
       " \"Other_Varibles\": {\"Min_Total_RAM\": 1024,\n  \"Available_RAM_Threshold\": 1500}}",
       1,
       {{1, "DelayAds_Work.AdsDelay_Timer", "range", "never holds an interstitial back"},
        {2, "Initial_GearUpTimerWork.InitialDelay_Timer", "range", "longer than a session"},
        {3, "Interstitial_LoadingPanel.Interstitial_AdTimer", "range", "under 0.3 s"},
        {4, "AdBreak_Interstitial.AdBreakPanelTimer", "range", "is negative"},
        {4, "AdBreak_Interstitial.AdBreakAdTimer", "range", "beyond the range"},
        {6, "Other_Varibles.Available_RAM_Threshold", "range", "more free memory asked for than total memory"}}},
      {"zero thresholds switch the RAM gate off, a gate switched off ignores its timer",
       "{\"DelayAds_Work\": {\"DelayTimer\": false, \"AdsDelay_Timer\": 0},\n"
       " \"Other_Varibles\": {\"Min_Total_RAM\": 0, \"Available_RAM_Threshold\": 300}}",
       1,
       {{2, "Other_Varibles.Min_Total_RAM", "range", "every device passes the total-memory gate"}}},
      {"unit identifiers while their format is on",
       "{\"AdIds\": {\"AcornIds\": {\"AcornIntersitialId1\": \"\", \"AcornIntersitialId2\": \"" + goodAcorn +
           "\",\n  \"AcornRewardedId1\": \"ca-7/1\"},\n"
           " \"OakIds\": {\"OakIntersitialId\": \"00018\", \"OakRewardedId\": \"" +
           goodOak +
           "\"}},\n"
           " \"Interstitial\": {\"PauseHome_Interstitial\": {\"AdStatus\": true, \"AdType\": \"OAK\"}}}",
       1,
       {{1, "AdIds.AcornIds.AcornIntersitialId1", "unit-id", "empty unit identifier"},
        {3, "AdIds.OakIds.OakIntersitialId", "unit-id", "second-network unit identifier"}}},
      {"identifiers of an interstitial given to the first network only",
       "{\"AdIds\": {\"OakIds\": {\"OakIntersitialId\": \"\"}},\n"
       " \"Interstitial\": {\"PauseHome_Interstitial\": {\"AdStatus\": true, \"AdType\": \"Acorn\"}}}",
       0,
       {}},
      {"not JSON", "{\"Banner\": {\n\"GamePlay_Banner\": }", 2, {{2, "", "not-json", "not valid JSON"}}},
      {"an array", "[1, 2]", 2, {{1, "", "not-json", "not an object"}}},
      {"a refused text reports only the refusal",
       "{\"Banner\": true, \"Nope\": 1,\n}",
       2,
       {{2, "", "not-json", "not valid JSON"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckReport(SettingsLint::Lint(c.doc), c);
  }
}

// The built-in document lints to exactly these findings: the keys it carries
// that no record has, and the placeholder identifiers that a fetched document replaces.
TEST(SettingsLint, TheBuiltInDocumentHasOnlyItsKnownFindings) {
  const LintReport r = SettingsLint::Lint(RemoteValuesParser::kBuiltInDocument);
  // Exit 1, not 2: the text parses, it merely has findings.
  EXPECT_EQ(r.ExitCode(), 1);
  std::vector<std::string> unknown, ids;
  // Unit identifier findings are kept by path alone. Anything else lands in unknown with its kind
  // appended, so a finding of an unforeseen kind shows up as an extra entry in the comparison
  // instead of being dropped.
  for (const LintFinding& f : r.findings) {
    // The built-in text is expected to have no line break before its last finding.
    EXPECT_EQ(f.line, 1);
    (f.kind == "unknown-key" ? unknown
     : f.kind == "unit-id"   ? ids
                             : unknown)
        .push_back(f.kind == "unit-id" ? f.path : f.path + " " + f.kind);
  }
  EXPECT_EQ(unknown, (std::vector<std::string>{
                         "AutoAd_Interstitial unknown-key", "Other_Varibles.Random_AdsTimer unknown-key",
                         "Other_Varibles.AdBreakPanelTimer unknown-key", "Other_Varibles.AdBreakAdTimer unknown-key"}));
  // Every identifier is a placeholder, and every format is on somewhere in the document.
  std::vector<std::string> allIds;
  // The expected identifiers come from the parser's own field list, so a field added to either
  // record must also stand in the built-in document as a placeholder, or the comparison below
  // fails. The order counts too.
  for (const RemoteFieldInfo& f : RemoteValuesParser::Fields())
    if (f.recordPath == "AdIds.AcornIds" || f.recordPath == "AdIds.OakIds") allIds.push_back(f.path);
  EXPECT_EQ(ids, allIds);
}

// A document of the whole tree that lints clean; then, one key at a time, the
// same document with that key missing a letter gives exactly one finding, which
// names the key it meant.
TEST(SettingsLint, EveryKeyMisspeltOnceIsFoundWithTheKeyItMeant) {
  // flatten() turns the tree into one level whose keys are JSON pointers such as
  // /Banner/GamePlay_Banner/AdSize, so the loop can choose values by the end of a path without
  // knowing how the records nest.
  json flat = RemoteValuesParser::ToJson(RemoteValuesLoad{}).flatten();
  for (auto& [path, value] : flat.items()) {
    // Size and position keys take words from fixed sets. "Banner" and "TopLeft" have to be
    // accepted wherever these endings occur, or the check for a clean document below fails.
    if (path.ends_with("Size")) value = "Banner";
    if (path.ends_with("Position")) value = "TopLeft";
  }
  json full = flat.unflatten();
  // A zero threshold is a finding of its own, as the table above shows for Min_Total_RAM. The
  // second value must also stay below the first, since asking for more free memory than total
  // memory is reported: 300 against 2048 passes.
  full["Other_Varibles"]["Min_Total_RAM"] = 2048;
  full["Other_Varibles"]["Available_RAM_Threshold"] = 300;
  // The loop expects exactly one finding for each misspelling, which means something only if the
  // starting document has none.
  ASSERT_EQ(SettingsLint::Lint(full.dump(1)).ExitCode(), 0) << SettingsLint::Lint(full.dump(1)).Text("full");
  int checked = 0;
  for (const RemoteFieldInfo& f : RemoteValuesParser::Fields()) {
    SCOPED_TRACE(f.path);
    // Turns the dotted path into a JSON pointer: Banner.GamePlay_Banner.AdSize becomes
    // /Banner/GamePlay_Banner/AdSize, whose parent pointer names the object that holds the key.
    std::string pointer = "/" + f.path;
    std::replace(pointer.begin(), pointer.end(), '.', '/');
    // A fresh copy for each field keeps one misspelling from adding to the next. parent is a
    // reference into this copy, so the edits below change doc itself.
    json doc = full;
    json& parent = doc[json::json_pointer(pointer).parent_pointer()];
    std::string misspelt = f.name;
    // Drops the letter at index size / 2: "AdSize" has 6 letters, loses index 3 and becomes
    // "AdSze". One missing letter keeps the name close enough for the linter to suggest the right
    // one.
    misspelt.erase(misspelt.size() / 2, 1);
    // The value moves unchanged to the wrong key and the right key goes, so the name is the only
    // thing left to report.
    parent[misspelt] = parent[f.name];
    parent.erase(f.name);
    const LintReport r = SettingsLint::Lint(doc.dump(1));
    // An ASSERT, because findings[0] is read straight after it.
    ASSERT_EQ(r.findings.size(), 1u) << r.Text(misspelt);
    EXPECT_EQ(r.findings[0].kind, "unknown-key");
    // A field at the top of the document has an empty recordPath, and its path is then the bare
    // key with no leading dot.
    EXPECT_EQ(r.findings[0].path, f.recordPath.empty() ? misspelt : f.recordPath + "." + misspelt);
    EXPECT_NE(r.findings[0].message.find("did you mean \"" + f.name + "\"?"), std::string::npos)
        << r.findings[0].message;
    ++checked;
  }
  EXPECT_EQ(checked, int(RemoteValuesParser::Fields().size()));
}

// The program: text and JSON output, standard input, the three exit codes.
TEST(SettingsLint, TheProgramPrintsFindingsAndExitsByTheirWeight) {
  testing_support::TempDir dir;
  // Returns the program's exit code, or -1 if popen fails, which no check below expects. out is
  // cleared first so that one string can serve run after run.
  auto run = [](const std::string& args, std::string& out) {
    out.clear();
    // The error stream is folded into out, so a message is found whichever stream carries it. A
    // hung program is stopped after 60 s, and timeout then exits with 124, which fails the check.
    // The shell reads args, and this is what makes the "< file" redirection below work.
    const std::string cmd = "timeout 60 " + std::string(RG_GAME_EXE) + " " + args + " 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives a wait status, not an exit code, so the code has to be taken out of it.
    return WEXITSTATUS(::pclose(p));
  };
  std::string out;
  const std::string clean = dir.Write("clean.json", "{\"Banner\": {\"GamePlay_Banner\": {\"AdStatus\": false}}}");
  EXPECT_EQ(run("--lint-settings " + clean, out), 0) << out;
  EXPECT_NE(out.find("no findings"), std::string::npos) << out;

  const std::string warn = dir.Write("warn.json", "{\n\"Banner\": {\"GamePlay_Baner\": {}}}");
  EXPECT_EQ(run("--lint-settings " + warn, out), 1) << out;
  EXPECT_NE(out.find(warn + ":2: Banner.GamePlay_Baner: unknown key \"GamePlay_Baner\""), std::string::npos) << out;
  // "-" reads the document from standard input, so the report has no file name to give and says
  // <stdin>. With the error stream folded in, out parses only if the program prints nothing
  // besides the JSON.
  EXPECT_EQ(run("--lint-settings - --format json < " + warn, out), 1) << out;
  // With exceptions switched off a failed parse gives a discarded value, so the next line can fail
  // with the output shown instead of throwing.
  const json j = json::parse(out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << out;
  EXPECT_EQ(j["file"], "<stdin>");
  EXPECT_EQ(j["exitCode"], 1);
  ASSERT_EQ(j["findings"].size(), 1u);
  EXPECT_EQ(j["findings"][0]["line"], 2);
  EXPECT_EQ(j["findings"][0]["path"], "Banner.GamePlay_Baner");

  // Exit 2 also covers a run that never gets to lint: a text cut short, a file that does not exist
  // and an unknown output format.
  EXPECT_EQ(run("--lint-settings " + dir.Write("bad.json", "{\"Banner\":"), out), 2) << out;
  EXPECT_NE(out.find("does not parse"), std::string::npos) << out;
  EXPECT_EQ(run("--lint-settings " + dir.File("missing.json"), out), 2) << out;
  EXPECT_NE(out.find("no such file"), std::string::npos) << out;
  // The same file gave 0 above, so the 2 comes from the format alone.
  EXPECT_EQ(run("--lint-settings " + clean + " --format yaml", out), 2) << out;
}

}  // namespace
