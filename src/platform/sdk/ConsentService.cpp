/*
 * Decides whether consent is needed, asks the player for it and stores the answer. An update must
 * come first: it sets the status, and until then loading a form reports an error. Showing the form
 * takes an answer from the configured options or from a dialog built here, and both routes end in
 * StoreAnswer, which writes the preferences, marks the status Obtained and queues a record.
 * Options and status sit in one state object per engine, while the answer itself lives in the
 * preferences and so outlasts that object. Completion callbacks are posted to the main-thread
 * queue rather than called directly.
 */
#include "platform/sdk/ConsentService.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AnalyticsQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sdk {
namespace {

constexpr const char* kService = "consent";
constexpr const char* kPurposesKey = "IABTCF_PurposeConsents";
constexpr const char* kAppliesKey = "IABTCF_gdprApplies";
constexpr const char* kStringKey = "IABTCF_TCString";
constexpr const char* kStatusKey = "ConsentStatus";

// The consent state: one per engine.
struct State {
  ConsentOptions options;
  ConsentFormStatus status = ConsentFormStatus::Unknown;
  // Set by the first update that gets past the scripted error, so stored keys are deleted at most
  // once and an answer given later in the run survives further updates.
  bool resetDone = false;
  // Keeps the headless hint to one log line however often the form is shown.
  bool waitingLogged = false;
};

// Looks the state up through the current engine's services on each call, so two engines don't
// share options or status.
State& S() { return engine::Services::Current().Get<State>(); }

const char* GeographyName(DebugGeography g) {
  switch (g) {
    case DebugGeography::Disabled: return "disabled";
    case DebugGeography::EEA: return "eea";
    case DebugGeography::NotEEA: return "other";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

void Record(const char* name, const nlohmann::json& params) { AnalyticsQueue::Get().Enqueue(kService, name, params); }

// --- The consent dialog drawn over the game. ---

using engine::Color;
using engine::Vec2;

// Both anchor corners get the same point, so the size delta is the box's full size and the
// position is an offset from that point of the parent.
engine::Object* Box(engine::Object* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position) {
  engine::Object* o = engine::Engine::Get().CreateObject(name, parent);
  auto* r = o->AddComponent<ui::RectTransform>();
  r->SetAnchors(anchor, anchor);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return o;
}

ui::Text* Label(engine::Object* parent, const char* name, const std::string& text, float size, Color color, Vec2 anchor,
                Vec2 box, Vec2 position, ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
  engine::Object* o = Box(parent, name, anchor, box, position);
  auto* t = o->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  return t;
}

ui::Button* MakeButton(engine::Object* parent, const char* name, const std::string& text, Color fill, Color ink,
                       Vec2 anchor, Vec2 box, Vec2 position, std::function<void()> onClick) {
  engine::Object* o = Box(parent, name, anchor, box, position);
  o->AddComponent<ui::Image>()->color = fill;
  auto* b = o->AddComponent<ui::Button>();
  b->AddListener(std::move(onClick));
  // The label is the first child made under the button; OpenDialog relies on that when it fetches
  // the text with child(0).
  engine::Object* l = Box(o, "Label", {0.5f, 0.5f}, box, {0, 0});
  auto* t = l->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = 22;
  t->color = ink;
  return b;
}

const Color kPanel{0.97f, 0.97f, 0.98f, 1}, kInk{0.12f, 0.13f, 0.18f, 1}, kBlue{0.16f, 0.42f, 0.86f, 1},
    kGrey{0.82f, 0.84f, 0.88f, 1}, kWhite{1, 1, 1, 1}, kOn{0.2f, 0.65f, 0.35f, 1}, kOff{0.7f, 0.72f, 0.76f, 1};

// Builds the dialog; `answered` gets the purpose string and the name of the choice.
void OpenDialog(std::function<void(std::string, std::string)> answered) {
  engine::Engine& e = engine::Engine::Get();
  engine::Object* root = e.CreateObject("ConsentForm");
  e.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = 1000;
  canvas->referenceHeight = 720;
  // The panel is 820 units wide: on a narrow (portrait) screen the canvas
  // scales down to keep it whole, and grows taller instead.
  canvas->referenceWidth = 860;
  // The handlers keep a Ref and test it before use, because the root may already be gone when one
  // of them runs.
  engine::Ref<engine::Object> rootRef(root);
  // Shared ending for Consent, Do not consent and Confirm: it asks for the dialog's removal, then
  // hands over the purposes and the choice name. Each handler holds its own copy, so the callback
  // outlives this function.
  auto finish = [rootRef, answered = std::move(answered)](std::string purposes, std::string choice) {
    if (engine::Object* r = rootRef.get()) engine::Engine::Get().Destroy(r);
    answered(std::move(purposes), std::move(choice));
  };

  engine::Object* backdrop = e.CreateObject("Backdrop", root);
  auto* br = backdrop->AddComponent<ui::RectTransform>();
  // Anchors at opposite corners with a zero size delta stretch the backdrop over the whole canvas,
  // whatever the screen's shape.
  br->SetAnchors({0, 0}, {1, 1});
  br->SetSizeDelta({0, 0});
  auto* bi = backdrop->AddComponent<ui::Image>();
  bi->color = {0.02f, 0.03f, 0.06f, 0.72f};
  bi->raycastTarget = true;  // the game under the form takes no touches

  // The panel fits its page: the choices first, the taller purpose list under Manage options.
  const Vec2 kMainSize{820, 440}, kManageSize{820, 640};
  engine::Object* panel = Box(root, "Panel", {0.5f, 0.5f}, kMainSize, {0, 0});
  auto* pi = panel->AddComponent<ui::Image>();
  pi->color = kPanel;
  pi->raycastTarget = true;

  // The first page: the three choices.
  engine::Object* main = Box(panel, "Main", {0.5f, 0.5f}, kMainSize, {0, 0});
  Label(main, "Title", "We value your privacy", 38, kInk, {0.5f, 1}, {760, 60}, {0, -60});
  Label(main, "Body",
        "We and our partners store and access information on your device,\n"
        "and use data about your play to show you ads, personalised or not,\n"
        "and to measure them and improve the game.\n\n"
        "You can consent to all of these purposes, refuse them,\n"
        "or choose purpose by purpose under Manage options.",
        21, kInk, {0.5f, 0.5f}, {760, 200}, {0, 20});

  // The second page: one switch per purpose.
  engine::Object* manage = Box(panel, "Manage", {0.5f, 0.5f}, kManageSize, {0, 0});
  Label(manage, "Title", "Manage your choices", 32, kInk, {0.5f, 1}, {760, 50}, {0, -40});
  // One string shared by the switches and the Confirm handler, kept alive by their captures after
  // this function returns. It starts as all '0' to match the OFF labels. The switches index it by
  // title position without a bounds check, so it needs at least as many characters as there are
  // titles; both are 11 now.
  auto choices = std::make_shared<std::string>(ConsentInformation::kRejectAll);
  const auto& titles = ConsentInformation::PurposeTitles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // Rows step down by 42 units: purpose 1 sits at 230, purpose 2 at 188 and purpose 11 at -190.
    // A further title would move closer to the Confirm button at the bottom.
    const float y = 230 - float(i) * 42;
    Label(manage, "Purpose", std::to_string(i + 1) + ". " + titles[i], 18, kInk, {0.5f, 0.5f}, {600, 36}, {-90, y},
          ui::TextAnchor::MiddleLeft);
    ui::Button* toggle = nullptr;
    toggle = MakeButton(manage, "Switch", "OFF", kOff, kWhite, {0.5f, 0.5f}, {90, 34}, {330, y}, {});
    ui::Image* img = toggle->GetComponent<ui::Image>();
    ui::Text* txt = toggle->object().child(0)->GetComponent<ui::Text>();
    // Flips one character and redraws the switch from it, so the string stays the single source of
    // truth. The first tap on the third switch (i = 2) turns "00000000000" into "00100000000" and
    // shows ON.
    toggle->AddListener([choices, i, img, txt] {
      char& c = (*choices)[i];
      c = c == '1' ? '0' : '1';
      img->color = c == '1' ? kOn : kOff;
      txt->text = c == '1' ? "ON" : "OFF";
    });
  }
  // The string is read when the button is pressed, not when it is built, so it carries the latest
  // switch positions. The choice is named "custom" even if every switch is on or off.
  MakeButton(manage, "Confirm", "Confirm choices", kBlue, kWhite, {0.5f, 0}, {300, 54}, {0, 50},
             [finish, choices] { finish(*choices, "custom"); });
  // Both pages are built up front and only their visibility changes; Manage options swaps them,
  // and there is no button leading back.
  manage->SetActive(false);

  engine::Ref<engine::Object> mainRef(main), manageRef(manage);
  auto* panelRect = panel->GetComponent<ui::RectTransform>();
  MakeButton(main, "Consent", "Consent", kBlue, kWhite, {0.5f, 0}, {240, 58}, {-260, 60},
             [finish] { finish(ConsentInformation::kAcceptAll, "consent"); });
  MakeButton(main, "DoNotConsent", "Do not consent", kGrey, kInk, {0.5f, 0}, {240, 58}, {0, 60},
             [finish] { finish(ConsentInformation::kRejectAll, "do_not_consent"); });
  MakeButton(main, "ManageOptions", "Manage options", kGrey, kInk, {0.5f, 0}, {240, 58}, {260, 60},
             [mainRef, manageRef, panelRect, kManageSize] {
               panelRect->SetSizeDelta(kManageSize);  // the purpose list needs the taller panel
               if (engine::Object* m = mainRef.get()) m->SetActive(false);
               if (engine::Object* m = manageRef.get()) m->SetActive(true);
             });
}

// Bits written most significant first, then encoded as unpadded URL-safe base64.
class BitWriter {
 public:
  // Takes the lowest `bits` bits of the value and drops higher ones. Put(2, 6) appends 000010,
  // which encodes as 'C' when it starts on a six-bit boundary.
  void Put(unsigned long long value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
  }
  // Expects two capital letters and stores each as its distance from 'A': "EN" becomes 4 and 13,
  // six bits apiece.
  void Letters(const char* two) {
    Put(unsigned(two[0] - 'A'), 6);
    Put(unsigned(two[1] - 'A'), 6);
  }
  std::string Base64Url() const {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Works on a copy, so encoding leaves the writer unchanged. Zero bits fill the last byte
    // first, as base64 encodes whole bytes.
    std::vector<bool> b = bits_;
    while (b.size() % 8) b.push_back(false);
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 6) {
      unsigned v = 0;
      // Positions past the end count as zero, which completes the last group when the bit count
      // isn't a multiple of six: 8 bits give two characters, the second with four zero bits at its
      // end.
      for (std::size_t k = 0; k < 6; ++k) v = (v << 1) | ((i + k < b.size() && b[i + k]) ? 1u : 0u);
      out += digits[v];
    }
    return out;
  }

 private:
  std::vector<bool> bits_;
};

}  // namespace

const char* ConsentFormStatusName(ConsentFormStatus s) {
  switch (s) {
    case ConsentFormStatus::Unknown: return "unknown";
    case ConsentFormStatus::NotRequired: return "not_required";
    case ConsentFormStatus::Required: return "required";
    case ConsentFormStatus::Obtained: return "obtained";
  }
  return "unknown";
}

// Replaces every option at once but leaves the status and the reset marker alone, so a new
// stored-answer reset has no effect after an update has already set that marker.
void ConsentInformation::Configure(ConsentOptions options) { S().options = std::move(options); }
const ConsentOptions& ConsentInformation::options() { return S().options; }

// Clears only the in-memory state. The preferences stay, so a stored answer makes the next update
// report Obtained again.
void ConsentInformation::Reset() { S() = State{}; }

// The order is part of the data format: title i describes character i of a purpose string and bit
// i of the encoded purpose field.
const std::vector<std::string>& ConsentInformation::PurposeTitles() {
  static const std::vector<std::string> titles = {
      "Store and/or access information on a device",
      "Use limited data to select advertising",
      "Create profiles for personalised advertising",
      "Use profiles to select personalised advertising",
      "Create profiles to personalise content",
      "Use profiles to select personalised content",
      "Measure advertising performance",
      "Measure content performance",
      "Understand audiences through statistics",
      "Develop and improve services",
      "Use limited data to select content",
  };
  return titles;
}

void ConsentInformation::Update(const ConsentRequestParameters& parameters,
                                std::function<void(std::optional<FormError>)> done) {
  State& s = S();
  // A scripted failure leaves before anything changes: status, preferences and the reset marker
  // stay as they were, and no record is queued.
  if (s.options.updateError) {
    engine::MainThreadQueue::Get().Post([done = std::move(done), e = *s.options.updateError] { done(e); });
    return;
  }
  engine::Prefs& prefs = engine::Engine::Get().appPrefs();
  // The deletion must come before the status key is read below, or the old answer would still
  // count as Obtained.
  if (s.options.resetStored && !s.resetDone) {
    for (const char* key : {kPurposesKey, kAppliesKey, kStringKey, kStatusKey}) prefs.DeleteKey(key);
    engine::Log::Info("consent: the stored answer was forgotten");
  }
  s.resetDone = true;
  // The configured geography wins over the request's. Only EEA makes the regulation apply; both
  // Disabled and NotEEA lead to "does not apply".
  const DebugGeography geography = s.options.geography.value_or(parameters.DebugSettings.Geography);
  // Outside a debug geography the desktop counts as outside the regulation's area.
  const bool applies = geography == DebugGeography::EEA;
  // A stored answer takes precedence over geography, so a player who answered stays Obtained even
  // where no consent is required.
  if (prefs.GetInt(kStatusKey) == int(ConsentFormStatus::Obtained)) s.status = ConsentFormStatus::Obtained;
  else s.status = applies ? ConsentFormStatus::Required : ConsentFormStatus::NotRequired;
  // Written on each successful update, even with an answer stored, so the flag follows the current
  // geography. StoreAnswer reads it back for its record.
  prefs.SetInt(kAppliesKey, applies ? 1 : 0);
  Record("consent_info_update", {{"status", ConsentFormStatusName(s.status)},
                                 {"geography", GeographyName(geography)},
                                 {"underAge", parameters.TagForUnderAgeOfConsent}});
  engine::MainThreadQueue::Get().Post([done = std::move(done)] { done(std::nullopt); });
}

// True for NotRequired and Obtained as well, so a form can be reopened to change an earlier
// answer.
bool ConsentInformation::IsConsentFormAvailable() { return S().status != ConsentFormStatus::Unknown; }

ConsentFormStatus ConsentInformation::ConsentStatus() { return S().status; }

void ConsentInformation::StoreAnswer(const std::string& purposes, const std::string& choice) {
  engine::Prefs& prefs = engine::Engine::Get().appPrefs();
  // Tenths of a second since the epoch, the unit the encoded string uses: 1,500 ms becomes 15.
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count() /
      100;
  // The purposes are stored as given, with no check of length or characters. The preferences and
  // the in-memory status change together, so ConsentStatus reports Obtained without another
  // update.
  prefs.SetString(kPurposesKey, purposes);
  prefs.SetString(kStringKey, EncodeConsentString(purposes, now));
  prefs.SetInt(kStatusKey, int(ConsentFormStatus::Obtained));
  S().status = ConsentFormStatus::Obtained;
  Record("consent_answer", {{"choice", choice}, {"purposes", purposes}, {"gdprApplies", prefs.GetInt(kAppliesKey)}});
  engine::Log::Info("consent: the form was answered (" + choice + ")");
}

// Writes the fields in a fixed order and width with no separators, so a changed width shifts
// everything after it. The fields add up to 259 bits, padded to 264, which makes 44 characters for
// any purpose string.
std::string ConsentInformation::EncodeConsentString(const std::string& purposes, long long createdDeciseconds) {
  BitWriter w;
  w.Put(2, 6);                                                     // version
  // Both times are the same because each answer produces a new string instead of amending the old
  // one.
  w.Put(static_cast<unsigned long long>(createdDeciseconds), 36);  // created
  w.Put(static_cast<unsigned long long>(createdDeciseconds), 36);  // last updated
  w.Put(1, 12);                                                    // consent platform id
  w.Put(1, 12);                                                    // its version
  w.Put(1, 6);                                                     // consent screen
  w.Letters("EN");                                                 // consent language
  w.Put(1, 12);                                                    // vendor list version
  w.Put(4, 6);                                                     // policy version
  w.Put(1, 1);                                                     // service specific
  w.Put(0, 1);                                                     // standard texts
  w.Put(0, 12);                                                    // special feature opt-ins
  // The field is always 24 bits wide. Eleven purposes fill the first eleven, missing characters
  // become 0, and characters past the 24th are ignored.
  for (int i = 0; i < 24; ++i) w.Put(i < int(purposes.size()) && purposes[std::size_t(i)] == '1' ? 1 : 0, 1);
  w.Put(0, 24);     // legitimate-interest transparency
  w.Put(0, 1);      // purpose one treatment
  w.Letters("AA");  // publisher country
  // A highest vendor id of zero means no vendor bits follow, so the one-bit encoding flag comes
  // straight after it.
  w.Put(0, 16);     // vendor consents: none
  w.Put(0, 1);
  w.Put(0, 16);  // vendor legitimate interests: none
  w.Put(0, 1);
  w.Put(0, 12);  // publisher restrictions: none
  return w.Base64Url();
}

void ConsentForm::Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  // The scripted error is checked before availability, so it is reported even when no update has
  // run.
  if (const auto& e = S().options.loadError) {
    engine::MainThreadQueue::Get().Post([done = std::move(done), e = *e] { done(nullptr, e); });
    return;
  }
  if (!ConsentInformation::IsConsentFormAvailable()) {
    engine::MainThreadQueue::Get().Post([done = std::move(done)] {
      done(nullptr, FormError{1, "no consent form: update the consent information first"});
    });
    return;
  }
  engine::MainThreadQueue::Get().Post(
      [done = std::move(done)] { done(std::make_shared<ConsentForm>(), std::nullopt); });
}

// Tries its sources in order: scripted error, configured answer, dialog, headless wait. It doesn't
// look at the status, so the caller decides whether asking is needed.
void ConsentForm::Show(ShowDone done) {
  State& s = S();
  if (s.options.showError) {
    engine::MainThreadQueue::Get().Post([done = std::move(done), e = *s.options.showError] { done(e); });
    return;
  }
  // The answer is stored before the callback is posted, so `done` already sees the new status and
  // preferences.
  auto answered = [done = std::move(done)](const std::string& purposes, const std::string& choice) {
    ConsentInformation::StoreAnswer(purposes, choice);
    engine::MainThreadQueue::Get().Post([done] { done(std::nullopt); });
  };
  if (s.options.answer) {
    const std::string& a = *s.options.answer;
    // The name is derived by comparing text, so a configured answer is recorded like the matching
    // button; a mixed string such as "10000000000" is "custom".
    answered(a, a == ConsentInformation::kAcceptAll   ? "consent"
                : a == ConsentInformation::kRejectAll ? "do_not_consent"
                                                      : "custom");
    return;
  }
  // A missing renderer is treated like a headless one, as there is no window to draw the dialog
  // in.
  render::Renderer* r = render::Renderer::Get();
  if (r && !r->headless()) {
    Record("consent_form_shown", nlohmann::json::object());
    OpenDialog(answered);
    return;
  }
  // This branch stores no answer and posts nothing, so the status stays as it was.
  if (!s.waitingLogged)
    engine::Log::Info("consent: the consent form waits for an answer; headless runs answer it with --consent");
  s.waitingLogged = true;
}

}  // namespace sdk
