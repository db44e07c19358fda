#include "platform/sdk/OakMediationDebugger.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sdk {

using engine::Color;
using engine::Vec2;

namespace {

constexpr int kMaxLines = 30;
constexpr float kLineHeight = 20;

engine::Ref<OakMediationDebugger>& CurrentRef() {
  static engine::Ref<OakMediationDebugger> current;
  return current;
}

engine::Object* Panel(engine::Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  engine::Object* o = parent->engine().CreateObject(name, parent);
  auto* rt = o->AddComponent<ui::RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

using Cells = std::vector<std::string>;

Cells Row(const std::string& format, const std::string& unit, const std::string& loaded, const std::string& error,
          const std::string& retry) {
  return {format, unit.empty() ? "(none)" : unit, loaded, error, retry};
}

// Where each of the five columns starts, in reference pixels from the left.
constexpr float kColumns[] = {30, 190, 590, 710, 880};

const char* YesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

void OakMediationDebugger::Describe(engine::TypeBuilder<OakMediationDebugger>&) {}
RG_COMPONENT(OakMediationDebugger)

OakMediationDebugger* OakMediationDebugger::Current() {
  OakMediationDebugger* d = CurrentRef().get();
  return d && !d->closed_ ? d : nullptr;
}

OakMediationDebugger* OakMediationDebugger::Open() {
  if (OakMediationDebugger* d = Current()) return d;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return nullptr;
  engine::Object* root = e->CreateObject("Mediation debugger");
  e->DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->referenceHeight = kReferenceHeight;
  auto* d = root->AddComponent<OakMediationDebugger>();
  d->Build();
  d->Refresh();
  CurrentRef().Reset(d);
  return d;
}

void OakMediationDebugger::Toggle() {
  if (OakMediationDebugger* d = Current()) d->Close();
  else Open();
}

std::vector<std::string> OakMediationDebugger::Report() {
  std::vector<std::string> out;
  for (const Cells& line : Table()) {
    if (line.size() != 5) {
      out.push_back(line.empty() ? "" : line[0]);
      continue;
    }
    char text[256];
    std::snprintf(text, sizeof text, "  %-13s %-40s %-9s %-15s %s", line[0].c_str(), line[1].c_str(), line[2].c_str(),
                  line[3].c_str(), line[4].c_str());
    out.emplace_back(text);
  }
  return out;
}

std::vector<std::vector<std::string>> OakMediationDebugger::Table() {
  std::vector<Cells> out;
  const OakSdk& oak = OakSdk::Get();
  const std::string fingerprint = oak.keyFingerprint();
  out.push_back({std::string(OakSdk::kNetwork) + "   started: " + YesNo(oak.IsInitialized()) +
                "   user consent: " + YesNo(oak.hasUserConsent()) +
                "   key: " + (fingerprint.empty() ? std::string("none") : "fingerprint " + fingerprint)});
  out.push_back(Row("FORMAT", "UNIT", "LOADED", "LAST ERROR", "RETRY"));
  for (const OakViewState& v : oak.Views()) {
    if (v.destroyed) continue;
    const std::string loaded = v.ad ? (v.shown ? "shown" : "loaded") : v.loading ? "loading" : "no";
    out.push_back(Row(v.format + " @" + std::to_string(int(v.position)), v.unit, loaded,
                      v.lastError ? v.lastError->Name() : "-", "-"));
  }
  for (const OakSdk::FullScreenState& s : oak.FullScreens()) {
    const std::string loaded = s.showing ? "showing" : s.ready ? "ready" : s.loading ? "loading" : "no";
    out.push_back(Row(s.format, s.unit, loaded, s.lastError ? s.lastError->Name() : "-", std::to_string(s.failuresInARow)));
  }

  // The first network and the exchange, as the trace tells them.
  struct Unit {
    std::string state = "loading";
    std::string error = "-";
    int failures = 0;
  };
  bool acornStarted = false;
  std::map<std::pair<std::string, std::string>, Unit> acorn;
  std::vector<Cells> decisions;
  for (const nlohmann::json& l : SdkTrace::Get().Lines()) {
    const std::string network = l.value("network", ""), event = l.value("event", "");
    if (network == "Acorn") {
      if (event == "initialized") acornStarted = true;
      const std::pair<std::string, std::string> key{l.value("format", ""), l.value("unit", "")};
      if (key.first.empty()) continue;
      if (event == "load") acorn[key].state = "loading";
      else if (event == "loaded") acorn[key].state = "ready", acorn[key].error = "-", acorn[key].failures = 0;
      else if (event == "load_failed") acorn[key].state = "no", acorn[key].error = l.value("error", "?"), ++acorn[key].failures;
      else if (event == "opened") acorn[key].state = "showing";
      else if (event == "closed") acorn[key].state = "used";
    } else if (network == "exchange" && event == "answer") {
      const std::string outcome =
          l.value("filled", false) ? "filled, ad #" + std::to_string(l.value("ad", 0ull)) : l.value("error", std::string("?"));
      decisions.push_back({"#" + std::to_string(l.value("n", 0ull)) + "  " + l.value("for", ""), l.value("unit", ""),
                           l.value("format", ""), outcome, ""});
    }
  }
  out.emplace_back();
  out.push_back({std::string("Acorn   started: ") + YesNo(acornStarted)});
  out.push_back(Row("FORMAT", "UNIT", "LOADED", "LAST ERROR", "FAILED"));
  for (const auto& [key, u] : acorn) out.push_back(Row(key.first, key.second, u.state, u.error, std::to_string(u.failures)));
  out.emplace_back();
  out.push_back({"Exchange: last decisions"});
  if (decisions.empty()) out.push_back({"  (none yet)"});
  else out.push_back(Row("REQUEST", "UNIT", "FORMAT", "ANSWER", ""));
  const std::size_t first = decisions.size() > std::size_t(kDecisionsShown) ? decisions.size() - kDecisionsShown : 0;
  for (std::size_t i = decisions.size(); i > first; --i) out.push_back(decisions[i - 1]);
  return out;
}

void OakMediationDebugger::Build() {
  engine::Object* root = &object();
  // The backdrop takes every press, so the game and any ad under it get none.
  engine::Object* back = Panel(root, "Backdrop", {0, 0}, {1, 1}, {}, {0, 0});
  auto* fill = back->AddComponent<ui::Image>();
  fill->color = {0.04f, 0.05f, 0.07f, 1};
  fill->raycastTarget = true;

  engine::Object* band = Panel(root, "Title", {0, 1}, {1, 1}, {0, -24}, {0, 48});
  band->AddComponent<ui::Image>()->color = {0.16f, 0.55f, 0.35f, 1};
  auto* title = Panel(band, "Text", {0, 0}, {1, 1}, {}, {0, 0})->AddComponent<ui::Text>();
  title->text = "Mediation debugger  -  test ads only";
  title->fontSize = 26;
  title->color = Color::White();

  for (int i = 0; i < kMaxLines; ++i) {
    std::vector<engine::Ref<ui::Text>> row;
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
      const float left = kColumns[c];
      const float width = c + 1 < std::size(kColumns) ? kColumns[c + 1] - left - 8 : 1240 - left;
      engine::Object* o = Panel(root, "Cell", {0, 1}, {0, 1}, {left + width / 2, -64 - kLineHeight * float(i)}, {width, kLineHeight});
      auto* t = o->AddComponent<ui::Text>();
      t->fontSize = 15;
      t->alignment = ui::TextAnchor::MiddleLeft;
      t->color = {0.88f, 0.92f, 0.96f, 1};
      row.emplace_back(t);
    }
    cells_.push_back(std::move(row));
  }

  engine::Object* close = Panel(root, "Close", {1, 1}, {1, 1}, {-24, -24}, {44, 44});
  close->AddComponent<ui::Image>()->color = {0.85f, 0.85f, 0.88f, 1};
  close->AddComponent<ui::Button>()->AddListener([this] { Close(); });
  auto* x = Panel(close, "X", {0, 0}, {1, 1}, {}, {0, 0})->AddComponent<ui::Text>();
  x->text = "X";
  x->fontSize = 30;
  x->color = {0.1f, 0.1f, 0.12f, 1};
}

void OakMediationDebugger::Refresh() {
  const std::vector<Cells> table = Table();
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cells none;
    const Cells& line = i < table.size() ? table[i] : none;
    // A heading spans the line from the first column; a row fills the five.
    const bool heading = line.size() == 1 && !line[0].empty() && line[0][0] != ' ';
    for (std::size_t c = 0; c < cells_[i].size(); ++c)
      if (ui::Text* t = cells_[i][c].get()) {
        t->text = c < line.size() ? line[c] : "";
        t->color = heading ? Color{1.0f, 0.82f, 0.25f, 1} : Color{0.88f, 0.92f, 0.96f, 1};
      }
    // A heading's one cell needs the whole line.
    if (ui::Text* first = cells_[i][0].get())
      if (auto* rt = first->object().GetComponent<ui::RectTransform>()) {
        const float width = line.size() == 1 ? 1200 : kColumns[1] - kColumns[0] - 8;
        rt->sizeDelta = {width, kLineHeight};
        rt->anchoredPosition = {kColumns[0] + width / 2, rt->anchoredPosition.y};
      }
  }
}

void OakMediationDebugger::Update() {
  if (closed_) return;
  sinceRefresh_ += engine().unscaledDeltaTime();
  if (sinceRefresh_ >= kRefreshSeconds) {
    sinceRefresh_ = 0;
    Refresh();
  }
}

void OakMediationDebugger::Close() {
  if (closed_) return;
  closed_ = true;
  engine().Destroy(&object());
}

}  // namespace sdk
