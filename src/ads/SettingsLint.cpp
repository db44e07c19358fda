/*
 * Finds mistakes in a remote settings document by running the parser over it and then judging the
 * values that came out. Watcher turns parser events into findings and notes the line of each key
 * written; Checker uses those lines and the parsed tree to test network tags, size and position
 * words, numbers and unit identifiers. The parse has to come first, and when it refuses the text
 * no further check runs. Findings are then put in line order and printed as text or JSON, with an
 * exit code that separates clean, warned and unparsable documents.
 */
#include "ads/SettingsLint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ads/RemoteValuesParser.h"
#include "platform/engine/TextFile.h"

// Index: the parse watcher; the word lists of the placements; the placement
// catalogue built from the parser's field tables; the checks; the report.

namespace {

using nlohmann::json;

// Collects what the game's parse did, key by key.
class Watcher : public RemoteValuesParseObserver {
 public:
  std::vector<LintFinding> findings;
  std::map<std::string, int> written;  // field path -> line of its (last) key
  bool refused = false;

  // Both are cleared together: a path left in the map would make its first key after the restart
  // look like a duplicate.
  void Restart() override {
    findings.clear();
    written.clear();
  }
  // A skipped key gets no entry in the map of written paths, so the later checks never look it up.
  void Skipped(const std::string& recordPath, const std::string& key, int line) override {
    findings.push_back({line, Join(recordPath, key), "unknown-key", UnknownKeyMessage(recordPath, key)});
  }
  void Written(const std::string& path, int line) override {
    auto [it, fresh] = written.emplace(path, line);
    if (!fresh && !IsRecord(path))
      findings.push_back(
          {line, path, "duplicate-key",
           "the key appears again (first on line " + std::to_string(it->second) + "); the later value wins"});
    // Moves on to the latest key, because its value is the one in the parsed tree and later
    // findings must point at it.
    it->second = line;
  }
  // The path is not marked as written, so a value that the field merely kept from before is not
  // judged as if the document had set it.
  void Rejected(const std::string& path, const std::string& why, bool null, int line) override {
    findings.push_back({line, path, null ? "null" : "wrong-type",
                        (null ? std::string("null is not a value") : why) + ": the field keeps its previous value"});
  }
  // Lint picks out the refusal by this "not-json" kind, so the two spellings must stay the same.
  void Refused(const std::string& why, int line) override {
    refused = true;
    findings.push_back({line, "", "not-json", why + ": the game keeps every value it had"});
  }

  // A top-level key has an empty record path and must get no leading dot, or it would not match
  // the paths in the field table.
  static std::string Join(const std::string& record, const std::string& key) {
    return record.empty() ? key : record + "." + key;
  }

 private:
  static bool IsRecord(const std::string& path) {
    for (const RemoteFieldInfo& f : RemoteValuesParser::Fields())
      if (f.path == path) return f.kind == "object";
    return false;
  }
  // Defined further down because it needs Nearest and Quoted.
  static std::string UnknownKeyMessage(const std::string& recordPath, const std::string& key);
};

// Edit distance between two words (letters compared as they stand).
std::size_t Distance(const std::string& a, const std::string& b) {
  // One row of the edit-distance table is enough. Before round i, row[j] is the distance between
  // the first i-1 letters of a and the first j letters of b; the initial row is the cost of
  // building b's prefixes from nothing.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the upper-left neighbour, which the row itself loses as soon as that cell is
    // overwritten.
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      // The three choices are dropping a letter of a, inserting one of b, and replacing a letter,
      // which is free when both are equal. "Baner" against "Banner" ends at 1, for one inserted
      // letter.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string Lower(std::string s) {
  // The cast is needed because tolower is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The candidate closest to `word`, when it is close enough to be a slip: the same
// word in other letter case, or at most a quarter of its letters (at least one,
// at most three) changed. Empty when none is.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t bestDistance = std::string::npos;
  for (const std::string& c : candidates) {
    // An exact match is no suggestion, so it is passed over.
    if (c == word) continue;
    const std::size_t d = Lower(c) == Lower(word) ? 0 : Distance(Lower(word), Lower(c));
    // The strict comparison keeps the earlier candidate on a tie, so the order of the list
    // decides.
    if (d < bestDistance) bestDistance = d, best = c;
  }
  // Six letters allow 1 change, twelve allow 3, and twenty are held to 3 although a quarter would
  // be 5. With no candidates the distance is still npos, which exceeds the limit and gives an
  // empty result.
  const std::size_t allowed = std::clamp<std::size_t>(word.size() / 4, 1, 3);
  return bestDistance <= allowed ? best : std::string();
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A similar name in the same record wins over an exact match in another one. "AdStaus" beside a
// field "AdStatus" is one letter off, and its seven letters allow one change, so "AdStatus" is
// suggested.
std::string Watcher::UnknownKeyMessage(const std::string& recordPath, const std::string& key) {
  std::string msg = "unknown key " + Quoted(key) + " (skipped with its value)";
  std::vector<std::string> here;
  std::vector<std::string> elsewhere;
  for (const RemoteFieldInfo& f : RemoteValuesParser::Fields()) {
    if (f.recordPath == recordPath) here.push_back(f.name);
    else if (f.name == key) elsewhere.push_back(f.recordPath.empty() ? "the top level" : f.recordPath);
  }
  if (std::string near = Nearest(key, here); !near.empty()) return msg + "; did you mean " + Quoted(near) + "?";
  // Placement records share their field names, so a key that belongs to a record
  // elsewhere is only worth naming when it names one place.
  if (elsewhere.size() == 1) return msg + "; it is a key of " + elsewhere.front();
  return msg;
}

// --- Words the placements know. ---

const std::vector<std::string> kTags = {"Acorn", "OAK", "TimerAd"};
// These words are compared exactly; letter case is ignored only when Nearest looks for a
// suggestion.
const std::vector<std::string> kSizes = {"Banner", "Adaptive", "Smart", "Collapsible"};
const std::vector<std::string> kPositions = {"TopLeft",     "TopCenter",  "TopRight",     "Center",     "CenterLeft",
                                             "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
bool Known(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// How a placement's format treats the network tags.
enum class Format { Banner, SquareBanner, Interstitial, RestartInterstitial, Rewarded, AppOpen };

const char* FormatName(Format f) {
  // There is no default case, so compilers can warn when a new format is not handled here. The
  // return after the switch covers values outside the enumeration.
  switch (f) {
    case Format::Banner: return "banner";
    case Format::SquareBanner: return "square banner";
    case Format::Interstitial: return "interstitial";
    case Format::RestartInterstitial: return "restart interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::AppOpen: return "app-open";
  }
  return "placement";
}

// One placement of the document: where its switch, tag, size and position words live.
struct Placement {
  std::string record;  // "Banner.GamePlay_Banner"
  Format format;
  std::string status, tag, size, position;  // field paths; size and position may be empty
};

// Every placement of the record tree, from the parser's field tables: each record
// of a placement section, plus the three placements of the ad-break settings.
const std::vector<Placement>& Placements() {
  // The lambda runs once, at the first call, and the list is shared from then on.
  static const std::vector<Placement> list = [] {
    std::vector<Placement> out;
    const std::map<std::string, Format> sections = {{"AppOpen", Format::AppOpen},
                                                    {"Banner", Format::Banner},
                                                    {"SquareBanner", Format::SquareBanner},
                                                    {"Interstitial", Format::Interstitial},
                                                    {"Rewarded", Format::Rewarded}};
    // These three records of the rewarded section switch and route interstitials.
    const std::set<std::string> restarts = {"GameCompleteRestart_Rewarded", "GameFailedRestart_Rewarded",
                                            "PauseRestart_Rewarded"};
    for (const RemoteFieldInfo& f : RemoteValuesParser::Fields()) {
      // The whole record path is compared, so only objects directly inside one of the five
      // sections become placements; deeper records and plain fields are passed over.
      auto s = sections.find(f.recordPath);
      if (s == sections.end() || f.kind != "object") continue;
      // For "Banner.GamePlay_Banner" this gives "Banner.GamePlay_Banner.AdStatus" and
      // "Banner.GamePlay_Banner.AdType". The suffixes here and below must match the document's
      // keys letter for letter: a path that is never written makes its check pass over the field
      // silently.
      Placement p{f.path, s->second, f.path + ".AdStatus", f.path + ".AdType", "", ""};
      if (p.format == Format::Rewarded && restarts.count(f.name)) p.format = Format::RestartInterstitial;
      if (p.format == Format::Banner) p.size = f.path + ".AdSize", p.position = f.path + ".BannerPosition";
      if (p.format == Format::SquareBanner) p.position = f.path + ".SqaureBannerPosition";
      out.push_back(p);
    }
    // Three placements share this one record, so their field paths are spelled out instead of
    // being built from a path of their own. The record texts in parentheses are labels, not paths
    // to look up.
    const std::string ab = "AdBreak_Interstitial.";
    out.push_back({"AdBreak_Interstitial", Format::Interstitial, ab + "AdStatus", ab + "AdType", "", ""});
    out.push_back({"AdBreak_Interstitial (square banner)", Format::SquareBanner, ab + "AdBreakSquareBanner",
                   ab + "AdBreakSqaureBannerType", "", ab + "SquareBannerPosition"});
    out.push_back({"AdBreak_Interstitial (banner)", Format::Banner, ab + "AdBreakBanner", ab + "AdBreakBannerType",
                   ab + "BannerAdSize", ab + "BannerPosition"});
    return out;
  }();
  return list;
}

// What a tag does for a format, when that is not what an author would expect; empty when it routes as written.
std::string TagProblem(const Placement& p, const std::string& tag) {
  // The text for an unknown or empty tag is prepared once, and each format below adds what happens
  // to its ads. "acorn" differs from "Acorn" only in case, so it is unknown but gets a suggestion.
  const bool known = Known(kTags, tag);
  std::string unknown;
  if (!known) {
    unknown = tag.empty() ? "no network tag" : "unknown network tag " + Quoted(tag);
    if (std::string near = Nearest(tag, kTags); !near.empty())
      unknown += " (did you mean " + Quoted(near) + "? tags match letter for letter)";
  }
  const bool onPause = p.record == "AppOpen.OnPause_AppOpen";
  switch (p.format) {
    case Format::AppOpen: {
      // Only "Acorn" is free of side effects here. "OAK" and "TimerAd" are known words, yet they
      // still get a message because they change the logging or, for the ad on return from the
      // background, stop it from showing.
      if (tag == "Acorn") return {};
      std::string what = known ? Quoted(tag) : unknown;
      std::string msg =
          "app-open ads always come from the first network; " + what +
          (tag == "OAK" ? " only stops the ad event from being logged" : " logs the ad event as \"Acorn\" does");
      if (onPause) msg += "; the ad on return from the background shows only with \"Acorn\", so it is off";
      return msg;
    }
    case Format::Interstitial:
      // All three tags have a meaning for this format, "TimerAd" included; the formats below
      // accept only the first two.
      if (known) return {};
      return unknown + ": the interstitial goes to the second network";
    case Format::RestartInterstitial:
    case Format::Rewarded:
      if (tag == "Acorn" || tag == "OAK") return {};
      return (known ? std::string(FormatName(p.format)) + " ads ignore \"TimerAd\"" : unknown) +
             ": the ad goes to the second network";
    case Format::Banner:
      if (tag == "Acorn" || tag == "OAK") return {};
      return (known ? std::string("banners ignore \"TimerAd\"") : unknown) +
             ": the banner goes to the second network, as with \"OAK\"";
    case Format::SquareBanner:
      if (tag == "Acorn" || tag == "OAK") return {};
      return (known ? std::string("square banners ignore \"TimerAd\"") : unknown) +
             ": the square banner goes to the second network at the top-left corner, whatever its position word";
  }
  // Every format returns inside the switch; this return serves only a value outside the
  // enumeration.
  return {};
}

// The values of the parsed tree by field path.
class Values {
 public:
  // The tree is converted once, so a field can be read by its path text instead of by a C++
  // member.
  explicit Values(const RemoteValuesLoad& tree) : doc_(RemoteValuesParser::ToJson(tree)) {}
  // "AdIds.AcornIds" becomes the JSON pointer "/AdIds/AcornIds". A path absent from the tree
  // throws, so callers first make sure that the document wrote it.
  const json& At(const std::string& path) const {
    std::string pointer = "/" + path;
    std::replace(pointer.begin(), pointer.end(), '.', '/');
    return doc_.at(json::json_pointer(pointer));
  }

 private:
  json doc_;
};

// Keeps references to the watcher's line map and to the findings list, so both must outlive it.
// The values are a converted copy of the tree.
class Checker {
 public:
  Checker(const Watcher& w, const RemoteValuesLoad& tree, std::vector<LintFinding>& out)
      : written_(w.written), values_(tree), out_(out) {}

  void Run() {
    for (const Placement& p : Placements()) CheckPlacement(p);
    CheckTimers();
    CheckUnitIds();
  }

 private:
  // An empty path stands for a field that the placement does not have, and counts as not written.
  bool Has(const std::string& path) const { return !path.empty() && written_.count(path); }
  // Throws for a path that was not written. Add calls it, so a finding may be added only for a
  // path that passed Has.
  int LineOf(const std::string& path) const { return written_.at(path); }
  // A switch that is on in the tree but not set by this document counts as off.
  bool True(const std::string& path) const { return Has(path) && values_.At(path).get<bool>(); }
  double Number(const std::string& path) const { return values_.At(path).get<double>(); }
  std::string Text(const std::string& path) const { return values_.At(path).get<std::string>(); }
  void Add(const std::string& path, const char* kind, std::string message) {
    out_.push_back({LineOf(path), path, kind, std::move(message)});
  }

  void CheckPlacement(const Placement& p) {
    // The tag only matters for a placement this document switches on.
    if (True(p.status) && Has(p.tag))
      if (std::string why = TagProblem(p, Text(p.tag)); !why.empty()) Add(p.tag, "tag", why);
    // Size and position words are checked even while the placement is off, unlike the tag above.
    if (Has(p.size)) {
      const std::string w = Text(p.size);
      if (!Known(kSizes, w)) {
        std::string msg =
            "unknown size word " + Quoted(w) + ": a first-network banner takes the standard size, as with \"Banner\"";
        if (std::string near = Nearest(w, kSizes); !near.empty()) msg += "; did you mean " + Quoted(near) + "?";
        Add(p.size, "size", msg);
      }
    }
    if (Has(p.position)) {
      const std::string w = Text(p.position);
      // Without a tag in the document this stays empty, so the first-network position test below
      // does not apply.
      const std::string tag = Has(p.tag) ? Text(p.tag) : std::string();
      if (!Known(kPositions, w)) {
        std::string msg =
            "unknown position word " + Quoted(w) + ": " +
            (p.format == Format::Banner
                 ? "the banner shows at the top-left corner on the first network and at the top centre on the second"
                 : "the square banner shows at the top-left corner");
        if (std::string near = Nearest(w, kPositions); !near.empty()) msg += "; did you mean " + Quoted(near) + "?";
        Add(p.position, "position", msg);
      } else if ((w == "CenterLeft" || w == "CenterRight") && tag == "Acorn") {
        // The word is valid in itself, so this is reported only when the document's own tag sends
        // the placement to the first network.
        Add(p.position, "position",
            "the first network has no " + Quoted(w) + " position: the " + FormatName(p.format) +
                " shows at the top-left corner");
      }
    }
  }

  // A number field: negative, not finite, zero where that switches a gate off, or beyond `high`.
  void CheckNumber(const std::string& path, const char* unit, float high, const std::string& highWhy, bool zeroMatters,
                   const std::string& zeroWhy) {
    // The tests run in order and stop at the first that fits, so one call adds at most one
    // finding.
    if (!Has(path)) return;
    const float v = static_cast<float>(Number(path));  // the game keeps these as floats
    char shown[32];
    // %g shows six significant digits, so 32768 prints in full and 1234567 as 1.23457e+06.
    std::snprintf(shown, sizeof shown, "%g %s", double(v), unit);
    // This has to come first: infinity would otherwise be reported as merely too high, and a NaN
    // would fail every comparison and go unreported.
    if (!std::isfinite(v)) return Add(path, "range", std::string(shown) + " is beyond the range of the game's numbers");
    if (v < 0) return Add(path, "range", std::string(shown) + " is negative");
    if (v == 0 && zeroMatters) return Add(path, "range", std::string(shown) + ": " + zeroWhy);
    // The limit itself is still accepted: with a limit of 60, a value of 60 passes and 61 is
    // reported.
    if (v > high) return Add(path, "range", std::string(shown) + ": " + highWhy);
  }

  // For a timer with a switch, zero is reported only when this document turns the switch on. The
  // two memory limits have no switch, so zero is reported for them whenever it is written.
  void CheckTimers() {
    const std::string session = "longer than a session of an hour, so it never runs out in play";
    CheckNumber("AdBreak_Interstitial.AdBreakPanelTimer", "s", SettingsLint::kSessionSeconds, session,
                True("AdBreak_Interstitial.AdStatus"), "the ad-break panel opens again as soon as it closes");
    CheckNumber("AdBreak_Interstitial.AdBreakAdTimer", "s", 60,
                "a countdown of more than a minute before every ad break", false, "");
    CheckNumber("DelayAds_Work.AdsDelay_Timer", "s", SettingsLint::kSessionSeconds, session,
                True("DelayAds_Work.DelayTimer"), "the delay-ad timer is on but never holds an interstitial back");
    CheckNumber("Initial_GearUpTimerWork.InitialDelay_Timer", "s", SettingsLint::kSessionSeconds, session,
                True("Initial_GearUpTimerWork.InitialTimer"),
                "the gear-up timer is on but never holds an interstitial back");
    CheckNumber("Interstitial_LoadingPanel.Interstitial_AdTimer", "s", 30,
                "the loading panel stays up for more than 30 s before every interstitial", false, "");
    // The interstitial is asked for 0.3 s before the panel closes: a shorter panel gives a negative wait.
    const std::string panel = "Interstitial_LoadingPanel.Interstitial_AdTimer";
    // Negative and non-finite values are left out because CheckNumber has already reported them.
    // Zero was let through there and is caught here, provided the panel is switched on: 0 and 0.2
    // give a finding, 0.3 does not.
    if (Has(panel) && True("Interstitial_LoadingPanel.ShowPanel") && std::isfinite(Number(panel)) &&
        Number(panel) >= 0 && Number(panel) < 0.3f)
      Add(panel, "range", "under 0.3 s: the interstitial is asked for before the panel opens (the wait acts as none)");
    const char* ram = "no phone of today has that much memory, so no device gets ads";
    CheckNumber("Other_Varibles.Min_Total_RAM", "MB", 32768, ram, true, "every device passes the total-memory gate");
    CheckNumber("Other_Varibles.Available_RAM_Threshold", "MB", 32768, ram, true,
                "every device passes the free-memory gate");
    const std::string total = "Other_Varibles.Min_Total_RAM", avail = "Other_Varibles.Available_RAM_Threshold";
    // Both limits must be in this document. With a total of 2000 and a free threshold of 3000, the
    // finding says that only devices above 3000 MB get ads. A total of zero is left out, as it has
    // its own finding.
    if (Has(total) && Has(avail) && std::isfinite(Number(avail)) && Number(avail) > Number(total) && Number(total) > 0)
      Add(avail, "range",
          "more free memory asked for than total memory: only devices above " + std::to_string(int(Number(avail))) +
              " MB of total memory get ads");
  }

  // Which unit identifiers this document puts to use: a format's identifiers
  // matter once one of its placements is switched on here and can reach the network.
  void CheckUnitIds() {
    // Collects identifier names without their trailing number; the second loop then checks the
    // identifiers whose names are in this set.
    std::set<std::string> inUse;
    for (const Placement& p : Placements()) {
      if (!True(p.status)) continue;
      const std::string tag = Has(p.tag) ? Text(p.tag) : std::string();
      // A missing or unknown tag counts as the second network, in line with the routing that
      // TagProblem describes for formats other than app-open.
      const bool first = tag == "Acorn";
      switch (p.format) {
        case Format::AppOpen: inUse.insert("AcornAppOpenId"); break;
        case Format::Banner:  // a second-network banner falls back to the first while none is loaded
          inUse.insert("AcornBannerId");
          if (!first) inUse.insert("OakBannerId");
          break;
        // One identifier is enough here, as no fallback to the other network is counted for square
        // banners.
        case Format::SquareBanner: inUse.insert(first ? "AcornSquareBannerId" : "OakMRecId"); break;
        case Format::Interstitial:
          // An interstitial with this tag puts no identifier to use. The test stays outside the
          // shared case below because a restart interstitial ignores the tag and goes to the
          // second network. An interstitial tagged "OAK" falls through and needs the identifiers
          // of both networks.
          if (tag == "TimerAd") break;
          [[fallthrough]];
        case Format::RestartInterstitial:  // the second network falls back to the first
          inUse.insert("AcornIntersitialId");
          if (!first) inUse.insert("OakIntersitialId");
          break;
        case Format::Rewarded:
          inUse.insert("AcornRewardedId");
          if (!first) inUse.insert("OakRewardedId");
          break;
      }
    }
    for (const RemoteFieldInfo& f : RemoteValuesParser::Fields()) {
      if (f.recordPath != "AdIds.AcornIds" && f.recordPath != "AdIds.OakIds") continue;
      // Trailing digits are removed so that numbered identifiers share one entry: a name such as
      // AcornBannerId2 is looked up as AcornBannerId.
      std::string stem = f.name;
      while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
      // An identifier is judged only when a placement switched on here needs it and the document
      // itself sets it.
      if (!inUse.count(stem) || !Has(f.path)) continue;
      const bool first = f.recordPath == "AdIds.AcornIds";
      const std::string id = Text(f.path);
      // Tested before the shape, which an empty text would fail too, so that the message tells of
      // the missing identifier.
      if (id.empty())
        Add(f.path, "unit-id", "empty unit identifier while its format is on: requests with it never fill");
      else if (!SettingsLint::LooksLikeUnitId(first, id))
        Add(f.path, "unit-id",
            Quoted(id) + " is not shaped like a " + (first ? "first" : "second") + "-network unit identifier (" +
                (first ? "NAME-16 digits/10 digits, as acorn-test-0000000000000001/1000000001"
                       : "16 hexadecimal digits, as 0a1b2c3d4e5f6789") +
                ")");
    }
  }

  const std::map<std::string, int>& written_;
  Values values_;
  std::vector<LintFinding>& out_;
};

}  // namespace

// The whole text must match, so a stray space at either end fails. In
// acorn-test-0000000000000001/1000000001 the name part is "acorn-test", followed by 16 digits, a
// slash and 10 digits; capital letters are accepted only in the hexadecimal form. The patterns are
// static because compiling a regex is costly.
bool SettingsLint::LooksLikeUnitId(bool firstNetwork, const std::string& id) {
  static const std::regex first("[a-z][a-z0-9]*(-[a-z0-9]+)*-[0-9]{16}/[0-9]{10}");
  static const std::regex second("[0-9a-fA-F]{16}");
  return std::regex_match(id, firstNetwork ? first : second);
}

LintReport SettingsLint::Lint(std::string_view text) {
  Watcher watcher;
  RemoteValuesLoad tree;
  LintReport report;
  report.parsed = RemoteValuesParser::Parse(text, tree, watcher).ok;
  if (!report.parsed) {
    // A refused text changes nothing: only the refusal is worth reading.
    for (const LintFinding& f : watcher.findings)
      if (f.kind == "not-json") report.findings.push_back(f);
    return report;
  }
  // The parser's findings are copied first, and the checker then appends its own to the same list.
  report.findings = watcher.findings;
  Checker(watcher, tree, report.findings).Run();
  // The sort is stable, so findings on one line keep their order: the parser's first, then the
  // checker's in the order its checks ran.
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
  return report;
}

int LintReport::ExitCode() const {
  // Tested before the findings, because a refused text has a finding too and would otherwise count
  // as a mere warning.
  if (!parsed) return kDoesNotParse;
  return findings.empty() ? kClean : kWarnings;
}

// A finding prints as name:line: path: message [kind], without the path part when the finding
// concerns the whole text. The closing line is written in every case, so a document without
// findings still gives output.
std::string LintReport::Text(const std::string& name) const {
  std::ostringstream out;
  for (const LintFinding& f : findings)
    out << name << ":" << f.line << ": " << (f.path.empty() ? "" : f.path + ": ") << f.message << " [" << f.kind
        << "]\n";
  if (!parsed) out << name << ": does not parse; the game would keep every value it had\n";
  else if (findings.empty()) out << name << ": no findings\n";
  else out << name << ": " << findings.size() << (findings.size() == 1 ? " finding" : " findings") << "\n";
  return out.str();
}

nlohmann::json LintReport::Json(const std::string& name) const {
  // Starts as an explicit array, so a report without findings prints [] and not null.
  json list = json::array();
  for (const LintFinding& f : findings)
    list.push_back({{"line", f.line}, {"path", f.path}, {"kind", f.kind}, {"message", f.message}});
  return {{"file", name}, {"parses", parsed}, {"exitCode", ExitCode()}, {"findings", list}};
}

int SettingsLint::Run(const std::string& path, const std::string& format) {
  std::string text;
  std::string name = path;
  if (path == "-") {
    name = "<stdin>";
    std::istreambuf_iterator<char> begin(std::cin), end;
    // Reading goes on until the text is one byte over the limit, which is enough to prove it too
    // large without taking in the rest of the stream.
    for (; begin != end && text.size() <= kMaxDocumentBytes; ++begin) text.push_back(*begin);
    if (text.size() > kMaxDocumentBytes) {
      std::fprintf(stderr, "ragdoll_game: the document on standard input is larger than %s\n",
                   engine::TextFile::Size(kMaxDocumentBytes).c_str());
      return LintReport::kDoesNotParse;
    }
  } else if (std::string e = engine::TextFile::Read(path, kMaxDocumentBytes, "settings document", text); !e.empty()) {
    // Errors go to standard error, so standard output carries nothing but a report. An unreadable
    // input shares its exit code with a document that does not parse.
    std::fprintf(stderr, "ragdoll_game: %s\n", e.c_str());
    return LintReport::kDoesNotParse;
  }
  const LintReport report = Lint(text);
  // Any format other than "json" gives the text report.
  const std::string out = format == "json" ? report.Json(name).dump(2) + "\n" : report.Text(name);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return report.ExitCode();
}
