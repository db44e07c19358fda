/*
 * Builds the mediation tables afresh on each request and opens, closes or prints the overlay that
 * shows them. Table is the single source: the overlay draws it through Lines, and Report pads the
 * same cells into text, telling headings from table rows by their cell count. One network's rows
 * come straight from the state OakSdk holds, while the other network and the exchange are
 * reconstructed by replaying the trace's lines in order. Open, Current and Toggle share one static
 * reference to the overlay.
 */
#include "platform/sdk/OakMediationDebugger.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/SdkTrace.h"

namespace sdk {

namespace {

engine::Ref<OakMediationDebugger>& CurrentRef() {
  static engine::Ref<OakMediationDebugger> current;
  return current;
}

using Cells = std::vector<std::string>;

// An empty unit is spelled out as "(none)", so a load requested without an identifier does not
// look like a gap in the column.
Cells Row(const std::string& format, const std::string& unit, const std::string& loaded, const std::string& error,
          const std::string& retry) {
  return {format, unit.empty() ? "(none)" : unit, loaded, error, retry};
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

void OakMediationDebugger::Describe(engine::TypeBuilder<OakMediationDebugger>&) {}
RG_COMPONENT(OakMediationDebugger)

OakMediationDebugger* OakMediationDebugger::Current() {
  OakMediationDebugger* d = CurrentRef().get();
  // The reference can still hold an overlay that has been closed, so that one counts as none and
  // Toggle opens a new one.
  return d && !d->closed() ? d : nullptr;
}

OakMediationDebugger* OakMediationDebugger::Open() {
  return OpenOnce(CurrentRef(), "Mediation debugger", kSortingOrder);
}

TableOverlay::Style OakMediationDebugger::kStyle() {
  Style s;
  s.title = "Mediation debugger  -  test ads only";
  s.backdrop = {0.04f, 0.05f, 0.07f, 1};
  s.band = {0.16f, 0.55f, 0.35f, 1};
  // These five entries go with the five cells of Row and the five-cell test in Report, so a new
  // column has to be added in all three.
  s.columns = {30, 190, 590, 710, 880};  // format, unit, loaded, last error, retry
  s.right = 1240;
  s.lines = 30;
  s.refreshSeconds = 0.5;
  return s;
}

void OakMediationDebugger::Toggle() {
  if (OakMediationDebugger* d = Current()) d->Close();
  else Open();
}

std::vector<std::string> OakMediationDebugger::Report() {
  std::vector<std::string> out;
  for (const Cells& line : Table()) {
    // Cell count is the only mark of a heading. Decision rows carry an empty fifth cell so that
    // they pass as table rows here.
    if (line.size() != 5) {
      out.push_back(line.empty() ? "" : line[0]);
      continue;
    }
    char text[256];
    // The widths are minimums: a unit longer than 40 characters pushes the later columns right. A
    // row longer than 255 characters is cut to fit the buffer.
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
    // A held ad wins over a load in progress, so "loading" appears only while there is no ad to
    // show.
    const std::string loaded = v.ad ? (v.shown ? "shown" : "loaded") : v.loading ? "loading" : "no";
    out.push_back(Row(v.format + " @" + std::to_string(int(v.position)), v.unit, loaded,
                      v.lastError ? v.lastError->Name() : "-", "-"));
  }
  for (const OakSdk::FullScreenState& s : oak.FullScreens()) {
    const std::string loaded = s.showing ? "showing" : s.ready ? "ready" : s.loading ? "loading" : "no";
    out.push_back(
        Row(s.format, s.unit, loaded, s.lastError ? s.lastError->Name() : "-", std::to_string(s.failuresInARow)));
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
      // Start-up lines have no format; skipping them here keeps an empty-named row out of the map.
      if (key.first.empty()) continue;
      // A new load changes only the state. After load, load_failed, load the row reads "loading"
      // with the old error and one failure; only "loaded" sets them back to "-" and 0.
      if (event == "load") acorn[key].state = "loading";
      else if (event == "loaded") acorn[key].state = "ready", acorn[key].error = "-", acorn[key].failures = 0;
      else if (event == "load_failed")
        acorn[key].state = "no", acorn[key].error = l.value("error", "?"), ++acorn[key].failures;
      else if (event == "opened") acorn[key].state = "showing";
      else if (event == "closed") acorn[key].state = "used";
    } else if (network == "exchange" && event == "answer") {
      const std::string outcome = l.value("filled", false) ? "filled, ad #" + std::to_string(l.value("ad", 0ull))
                                                           : l.value("error", std::string("?"));
      decisions.push_back({"#" + std::to_string(l.value("n", 0ull)) + "  " + l.value("for", ""), l.value("unit", ""),
                           l.value("format", ""), outcome, ""});
    }
  }
  out.emplace_back();
  out.push_back({std::string("Acorn   started: ") + YesNo(acornStarted)});
  out.push_back(Row("FORMAT", "UNIT", "LOADED", "LAST ERROR", "FAILED"));
  for (const auto& [key, u] : acorn)
    out.push_back(Row(key.first, key.second, u.state, u.error, std::to_string(u.failures)));
  out.emplace_back();
  out.push_back({"Exchange: last decisions"});
  if (decisions.empty()) out.push_back({"  (none yet)"});
  else out.push_back(Row("REQUEST", "UNIT", "FORMAT", "ANSWER", ""));
  // With 11 decisions and 8 shown, first is 3 and the loop runs i from 11 down to 4, giving
  // entries 10 to 3, newest first. With 8 or fewer, first is 0, which also keeps the unsigned
  // subtraction from wrapping.
  const std::size_t first = decisions.size() > std::size_t(kDecisionsShown) ? decisions.size() - kDecisionsShown : 0;
  for (std::size_t i = decisions.size(); i > first; --i) out.push_back(decisions[i - 1]);
  return out;
}

}  // namespace sdk
