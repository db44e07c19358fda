#include "ads/RemoteValuesParser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

// Index: the built-in document; field tables built from the records' Fields
// lists (pointers to members); the event-driven overwrite parse (no document tree is built, so deep
// nesting costs no recursion); the writer.

// The settings linter reports two kinds of finding on this document, both
// expected: the keys no record has ("AutoAd_Interstitial", and "Random_AdsTimer",
// "AdBreakPanelTimer", "AdBreakAdTimer" in "Other_Varibles"; the ad-break timers
// that take effect live in "AdBreak_Interstitial"), which the parse skips; and
// the unit identifiers, which are numbered placeholders ("0001" to "00020"): the
// real ones arrive only with a fetched document.
const std::string_view RemoteValuesParser::kBuiltInDocument =
    R"({"AdIds":{"AcornIds":{"AcornBannerId1":"0001","AcornBannerId2":"0002","AcornBannerId3":"0003","AcornSquareBannerId1":"0004","AcornSquareBannerId2":"0005","AcornSquareBannerId3":"0006","AcornIntersitialId1":"0007","AcornIntersitialId2":"0008","AcornIntersitialId3":"0009","AcornRewardedId1":"00010","AcornRewardedId2":"00011","AcornRewardedId3":"00012","AcornAppOpenId":"00013"},)"
    R"("OakIds":{"OakBannerId":"00017","OakIntersitialId":"00018","OakRewardedId":"00019","OakMRecId":"00020"}},)"
    R"("AppOpen":{"OnPause_AppOpen":{"AdStatus":true,"AdType":"Acorn"},)"
    R"("RateUs_AppOpen":{"AdStatus":true,"AdType":"Acorn"},)"
    R"("MoreGames_AppOpen":{"AdStatus":true,"AdType":"Acorn"},)"
    R"("CrossPromo_AppOpen":{"AdStatus":true,"AdType":"Acorn"},)"
    R"("PrivacyPolicy_AppOpen":{"AdStatus":true,"AdType":"Acorn"}},)"
    R"("Banner":{"PrivacyPolicy_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("MainMenuScreen_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("VehicleSelection_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("ModeSelection_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("LevelSelection_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("IAPScreen_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("GamePlay_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("GameComplete_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("GameFail_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("GameTimeUp_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"},)"
    R"("PauseMenu_Banner":{"AdStatus":true,"AdType":"OAK","AdSize":"Banner","BannerPosition":"TopLeft"}},)"
    R"("SquareBanner":{"ExitPanel_SquareBanner":{"AdStatus":true,"AdType":"Acorn","SqaureBannerPosition":"TopLeft"},)"
    R"("LoadingScreen_SquareBanner":{"AdStatus":true,"AdType":"OAK","SqaureBannerPosition":"TopLeft"},)"
    R"("Gameplay_SquareBanner":{"AdStatus":true,"AdType":"OAK","SqaureBannerPosition":"TopLeft"}},)"
    R"("Interstitial":{"MainMenuPlay_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("PauseButton_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("PauseHome_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameOverScreen_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameOverHome_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GarageSelection_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("ModeSelection_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("LevelSelection_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("EnvironmentSelection_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("CharacterSelection_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("Back_LevelToMode_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("Back_ModeToGarage_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("Back_GarageToMainMenu_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("ExitButton_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameOverNext_Interstitial":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameOverNextToGarage_Interstitial":{"AdStatus":true,"AdType":"OAK"}},)"
    R"("Rewarded":{"ModeSelection3x_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("DailyReward2x_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("ShopPanelFreeCoins_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("UnlockMission_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("FuelGameplay_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("TimeGameplay_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("HealthGameplay_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("FreeCoinsVehicleSelection_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("TryCarVideo_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("UnlockTrialCar_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("SkipMissionGameFailed_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("MissionComplete2xReward_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameCompleteRestart_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("GameFailedRestart_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("PauseRestart_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("SkipMissionGamePlay_Rewarded":{"AdStatus":true,"AdType":"OAK"},)"
    R"("Revive_Rewarded":{"AdStatus":true,"AdType":"OAK"}},)"
    R"("AutoAd_Interstitial":{"AdStatus":true,"AdType":"Acorn","AdShowTime":60},)"
    R"("Other_Varibles":{"Check_Device_Internet":true,"Random_AdsTimer":35,"AdBreakPanelTimer":50,"AdBreakAdTimer":5}})";

namespace {

enum class Kind { Bool, Float, Text, Record };

struct RecordTable;

// One field of a record: its key, its kind and how to reach it in a record of
// the table's type (through the member, so any record class will do).
struct FieldEntry {
  std::string_view name;
  Kind kind;
  std::function<void*(void*)> at;  // the field inside the record given
  const RecordTable* table;        // for records
};

struct RecordTable {
  std::vector<FieldEntry> fields;
  const FieldEntry* Find(std::string_view key) const {
    for (const FieldEntry& f : fields)
      if (f.name == key) return &f;
    return nullptr;
  }
};

template <class R>
const RecordTable& TableOf();

template <class M>
constexpr Kind KindOf() {
  if constexpr (std::is_same_v<M, bool>) return Kind::Bool;
  else if constexpr (std::is_same_v<M, float>) return Kind::Float;
  else if constexpr (std::is_same_v<M, std::string>) return Kind::Text;
  else return Kind::Record;
}

// Collects the fields a record type lists; a member a base declares is reached
// as a member of the record type itself.
template <class R>
struct TableBuilder {
  RecordTable& table;
  template <class B, class M>
  void operator()(std::string_view n, M B::*declared) {
    static_assert(std::is_base_of_v<B, R>);
    M R::*member = declared;
    const RecordTable* sub = nullptr;
    if constexpr (KindOf<M>() == Kind::Record) sub = &TableOf<M>();
    table.fields.push_back(
        {n, KindOf<M>(), [member](void* rec) -> void* { return &(static_cast<R*>(rec)->*member); }, sub});
  }
};

// The field table of a record type, built once from its field list.
template <class R>
const RecordTable& TableOf() {
  static const RecordTable table = [] {
    RecordTable t;
    TableBuilder<R> b{t};
    R::Fields(b);
    return t;
  }();
  return table;
}

template <class T>
T* At(void* record, const FieldEntry& f) {
  return static_cast<T*>(f.at(record));
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Bool: return "boolean";
    case Kind::Float: return "number";
    case Kind::Text: return "string";
    case Kind::Record: return "object";
  }
  return "value";
}

std::string Expected(const FieldEntry& f, const char* got) {
  return std::string("expected ") + KindName(f.kind) + ", got " + got;
}

// Counts the lines of the text as the JSON reader takes its characters, so the
// parse can name the line of each key it meets.
struct LineCount {
  int line = 1;
};

class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  CountingIterator(const char* p, LineCount* count) : p_(p), count_(count) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    if (*p_ == '\n') ++count_->line;
    ++p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_;
  LineCount* count_;
};

// Receives the parser's events and writes leaf values into the records they name.
class OverwriteSax {
 public:
  OverwriteSax(RemoteValuesLoad& root, RemoteValuesParseResult& result, RemoteValuesParseObserver* observer = nullptr,
               const LineCount* lines = nullptr)
      : root_(root), result_(result), observer_(observer), lines_(lines) {}

  bool null() {
    return Leaf("null", [](const FieldEntry&, void*) { return std::string("null is not a value"); });
  }
  bool boolean(bool b) {
    return Leaf("boolean", [b](const FieldEntry& f, void* rec) {
      if (f.kind != Kind::Bool) return Expected(f, "boolean");
      *At<bool>(rec, f) = b;
      return std::string();
    });
  }
  // Whole numbers convert to the nearest float directly (no detour through a double).
  bool number_integer(std::int64_t v) { return Number(float(v)); }
  bool number_unsigned(std::uint64_t v) { return Number(float(v)); }
  bool number_float(double v, const std::string& text) { return Number(ToFloat(text, v)); }
  bool string(std::string& s) {
    return Leaf("string", [&s](const FieldEntry& f, void* rec) {
      if (f.kind != Kind::Text) return Expected(f, "string");
      *At<std::string>(rec, f) = std::move(s);
      return std::string();
    });
  }
  bool binary(nlohmann::json::binary_t&) {
    return Leaf("binary", [](const FieldEntry& f, void*) { return Expected(f, "binary data"); });
  }

  bool start_object(std::size_t) {
    if (skip_ > 0) return ++skip_, true;
    if (frames_.empty()) {
      frames_.push_back({&root_, &TableOf<RemoteValuesLoad>(), {}});
      return true;
    }
    const FieldEntry* f = std::exchange(pending_, nullptr);
    if (f && f->kind == Kind::Record) {
      frames_.push_back({f->at(frames_.back().record), f->table, f->name});
      if (observer_) observer_->Written(PathOf(*f), keyLine_);
      return true;
    }
    if (f) Reject(*f, Expected(*f, "object"));
    ++skip_;
    return true;
  }
  bool end_object() {
    if (skip_ > 0) return --skip_, true;
    if (!frames_.empty()) frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (skip_ > 0) return ++skip_, true;
    if (frames_.empty()) return Refuse("the document is an array, not an object");
    if (const FieldEntry* f = std::exchange(pending_, nullptr)) Reject(*f, Expected(*f, "array"));
    ++skip_;
    return true;
  }
  bool end_array() {
    if (skip_ > 0) --skip_;
    return true;
  }
  bool key(std::string& k) {
    if (skip_ == 0 && !frames_.empty()) {
      pending_ = frames_.back().table->Find(k);
      if (observer_) {
        keyLine_ = Line();
        if (!pending_) observer_->Skipped(RecordPath(), k, keyLine_);
      }
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (e.id == kNumberOverflow) numberOverflow = true;
    return Refuse(std::string("not valid JSON: ") + e.what());
  }
  // Reports the refusal of the whole text (after the parse ended).
  void ReportRefusal() const {
    if (observer_) observer_->Refused(result_.error, Line());
  }

  // The JSON parser refuses a number too large for a double (error 406); as a float it is an infinity.
  static constexpr int kNumberOverflow = 406;
  bool numberOverflow = false;

 private:
  struct Frame {
    void* record;
    const RecordTable* table;
    std::string_view name;
  };

  // A number as a 32-bit float reads it from its text: the nearest float, rounded
  // once from the decimal digits; beyond the float range the infinity of that
  // sign, below it a zero of that sign. `parsed` is the parser's double of the same text.
  static float ToFloat(const std::string& text, double parsed) {
    float out = 0;
    const std::errc ec = std::from_chars(text.data(), text.data() + text.size(), out).ec;
    if (ec == std::errc()) return out;
    const float sign = std::signbit(parsed) ? -1.0f : 1.0f;
    if (ec == std::errc::result_out_of_range)
      return std::fabs(parsed) >= 1 ? sign * std::numeric_limits<float>::infinity() : sign * 0.0f;
    return float(parsed);  // not expected for a token the parser accepted
  }

  bool Number(float v) {
    return Leaf("number", [v](const FieldEntry& f, void* rec) {
      if (f.kind != Kind::Float) return Expected(f, "number");
      *At<float>(rec, f) = v;
      return std::string();
    });
  }

  // A scalar value: written to the pending field, skipped for unknown keys.
  template <class Set>
  bool Leaf(const char* jsonType, Set&& set) {
    if (skip_ > 0) return true;
    if (frames_.empty()) return Refuse(std::string("the document is a ") + jsonType + ", not an object");
    const FieldEntry* f = std::exchange(pending_, nullptr);
    if (!f) return true;
    std::string why = set(*f, frames_.back().record);
    if (!why.empty()) Reject(*f, why, std::strcmp(jsonType, "null") == 0);
    else if (observer_) observer_->Written(PathOf(*f), keyLine_);
    return true;
  }

  int Line() const { return lines_ ? lines_->line : 0; }

  // The dotted path of the record being filled ("" at the root).
  std::string RecordPath() const {
    std::string path;
    for (const Frame& fr : frames_)
      if (!fr.name.empty()) path.append(path.empty() ? "" : ".").append(fr.name);
    return path;
  }
  std::string PathOf(const FieldEntry& f) const {
    std::string path = RecordPath();
    return path.empty() ? std::string(f.name) : path + "." + std::string(f.name);
  }

  void Reject(const FieldEntry& f, const std::string& why, bool null = false) {
    ++result_.rejected;
    if (observer_) observer_->Rejected(PathOf(f), why, null, keyLine_);
    if (result_.problems.size() >= RemoteValuesParser::kMaxProblems) return;
    result_.problems.push_back(PathOf(f) + ": " + why);
  }

  bool Refuse(std::string why) {
    result_.error = std::move(why);
    return false;
  }

  RemoteValuesLoad& root_;
  RemoteValuesParseResult& result_;
  RemoteValuesParseObserver* observer_;
  const LineCount* lines_;
  int keyLine_ = 0;  // line of the last key met
  std::vector<Frame> frames_;
  const FieldEntry* pending_ = nullptr;  // the field named by the last key, if any
  int skip_ = 0;                         // depth inside a value that is being skipped
};

// `text` with every number too large for a double written as 1e308 of the same
// sign, which reads as the same float (an infinity) and which the JSON parser accepts.
std::string WithDoubleRangeNumbers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') inString = true;
    if (c != '-' && !(c >= '0' && c <= '9')) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != '\0' && std::strchr("0123456789.eE+-", text[end]) != nullptr) ++end;
    const std::string number(text.substr(i, end - i));
    if (std::isinf(std::strtod(number.c_str(), nullptr))) out += c == '-' ? "-1e308" : "1e308";
    else out += number;
    i = end;
  }
  return out;
}

// A float as a JSON number that reads back to it: JSON has no infinities, so they
// are written as 1e39 of their sign, which lies beyond the float range.
double WritableFloat(float v) {
  if (std::isinf(v)) return v > 0 ? 1e39 : -1e39;
  return double(v);
}

nlohmann::json Write(const void* record, const RecordTable& table) {
  nlohmann::json out = nlohmann::json::object();
  // The accessor only finds the field; nothing here writes through it.
  void* rec = const_cast<void*>(record);
  for (const FieldEntry& f : table.fields) {
    switch (f.kind) {
      case Kind::Bool: out[std::string(f.name)] = *At<bool>(rec, f); break;
      case Kind::Float: out[std::string(f.name)] = WritableFloat(*At<float>(rec, f)); break;
      case Kind::Text: out[std::string(f.name)] = *At<std::string>(rec, f); break;
      case Kind::Record: out[std::string(f.name)] = Write(f.at(rec), *f.table); break;
    }
  }
  return out;
}

}  // namespace

std::string RemoteValuesParseResult::Summary() const {
  if (rejected == 0) return {};
  std::string s = std::to_string(rejected) + (rejected == 1 ? " value" : " values") + " kept the previous value: ";
  for (std::size_t i = 0; i < problems.size(); ++i) s += (i ? "; " : "") + problems[i];
  if (std::size_t(rejected) > problems.size())
    s += "; and " + std::to_string(rejected - int(problems.size())) + " more";
  return s;
}

namespace {

// One pass of the overwrite parse over `text` into `scratch`; with an observer the
// lines are counted as the reader goes.
bool ParseOnce(std::string_view text, RemoteValuesLoad& scratch, RemoteValuesParseResult& result,
               RemoteValuesParseObserver* observer, bool& numberOverflow) {
  if (!observer) {
    OverwriteSax sax(scratch, result);
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    numberOverflow = sax.numberOverflow;
    return ok;
  }
  LineCount lines;
  OverwriteSax sax(scratch, result, observer, &lines);
  const bool ok = nlohmann::json::sax_parse(CountingIterator(text.data(), &lines),
                                            CountingIterator(text.data() + text.size(), &lines), &sax);
  numberOverflow = sax.numberOverflow;
  if (!ok && !numberOverflow) {
    if (result.error.empty()) result.error = "not valid JSON";
    sax.ReportRefusal();
  }
  return ok;
}

void ListFields(const RecordTable& table, const std::string& recordPath, std::vector<RemoteFieldInfo>& out) {
  for (const FieldEntry& f : table.fields) {
    const std::string path = recordPath.empty() ? std::string(f.name) : recordPath + "." + std::string(f.name);
    out.push_back({path, recordPath, std::string(f.name), KindName(f.kind)});
    if (f.kind == Kind::Record) ListFields(*f.table, path, out);
  }
}

RemoteValuesParseResult ParseText(std::string_view text, RemoteValuesLoad& tree, RemoteValuesParseObserver* observer) {
  RemoteValuesParseResult result;
  RemoteValuesLoad scratch = tree;
  bool numberOverflow = false;
  bool parsed = ParseOnce(text, scratch, result, observer, numberOverflow);
  if (!parsed && numberOverflow) {
    result = {};
    scratch = tree;
    if (observer) observer->Restart();
    const std::string widened = WithDoubleRangeNumbers(text);
    parsed = ParseOnce(widened, scratch, result, observer, numberOverflow);
  }
  if (!parsed) {
    if (result.error.empty()) result.error = "not valid JSON";
    result.rejected = 0;
    result.problems.clear();
    return result;
  }
  tree = std::move(scratch);
  result.ok = true;
  return result;
}

}  // namespace

RemoteValuesParseResult RemoteValuesParser::Parse(std::string_view text, RemoteValuesLoad& tree) {
  return ParseText(text, tree, nullptr);
}

RemoteValuesParseResult RemoteValuesParser::Parse(std::string_view text, RemoteValuesLoad& tree,
                                                  RemoteValuesParseObserver& observer) {
  return ParseText(text, tree, &observer);
}

const std::vector<RemoteFieldInfo>& RemoteValuesParser::Fields() {
  static const std::vector<RemoteFieldInfo> fields = [] {
    std::vector<RemoteFieldInfo> out;
    ListFields(TableOf<RemoteValuesLoad>(), "", out);
    return out;
  }();
  return fields;
}

nlohmann::json RemoteValuesParser::ToJson(const RemoteValuesLoad& tree) {
  return Write(&tree, TableOf<RemoteValuesLoad>());
}
