/*
 * Turns the live ad state into rows of text cells for an on-screen table. Table() reads its
 * sources afresh on each call: the settings service for the origin, RemoteValues for the records
 * and timers, DeviceRamCheck and NetCheckerUser for the gates, PlacementDecisions for the
 * outcomes. Lines() and Report() both go through Table(), so the overlay and the text report
 * agree. CellColor() recognises rows by cell count and wording, which ties it to the exact texts
 * that Table() and the free Describe() produce.
 */
#include "ads/PlacementInspector.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "ads/DeviceRamCheck.h"
#include "ads/NetCheckerUser.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "ads/RemoteValuesParser.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/sdk/RemoteSettingsService.h"

using engine::Color;
using Cells = std::vector<std::string>;

namespace {

// The one slot for the window, shared by Open(), Current() and so Toggle(). Being a function-local
// static, it is built on first use and depends on no start-up order between source files.
engine::Ref<PlacementInspector>& CurrentRef() {
  static engine::Ref<PlacementInspector> current;
  return current;
}

// The format may consume at most two doubles; with one specifier the surplus argument is ignored.
// Text beyond 95 characters is cut. Fixed("%.1f of %.1f s", 3.5, 10) gives "3.5 of 10.0 s".
std::string Fixed(const char* format, double a, double b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The names a record's decisions go by: the placement names its operations log.
std::vector<std::string> DecisionNames(const std::string& section, const std::string& key) {
  // AppOpenPlacement() is called with the record's key plus "_Ad", so RateUs_AppOpen is looked up
  // as "RateUs_AppOpen_Ad".
  if (section == "AppOpen") {
    std::vector<std::string> names{key + "_Ad"};
    // The OnPause record also answers AppOpenFromBackGroundStatus(), which uses this second name,
    // so the later of the two fills the row.
    if (key == "OnPause_AppOpen") names.push_back("AppOpen_FromBackGround");
    return names;
  }
  // DirectControlled_Interstitial_Ad() asks under this fixed name whatever name its caller passes.
  if (key == "DirectControlled_Interstitial") return {"_DC_Interstitial"};
  // The restart records sit in the Rewarded section but are asked as interstitials by
  // RestartPlacement(): "PauseRestart_Rewarded" loses its last 9 characters and becomes
  // "PauseRestart_Interstitial".
  if (section == "Rewarded" && key.find("Restart_Rewarded") != std::string::npos)
    return {key.substr(0, key.size() - std::string("_Rewarded").size()) + "_Interstitial"};
  return {key};
}

// The latest decision under any of `names`.
const PlacementDecision* LastOf(const std::vector<std::string>& names) {
  // Recency is judged by id alone, the highest winning. Null means that no name has a decision,
  // which Table() prints as "not asked yet".
  const PlacementDecision* best = nullptr;
  for (const std::string& n : names)
    if (const PlacementDecision* d = PlacementDecisions::Get().Last(n); d && (!best || d->id > best->id)) best = d;
  return best;
}

// Yields "shown on" with the network, "waiting", or the outcome's own text with the network in
// brackets when there is one. The leading "shown" must stay, since CellColor() tests for it.
std::string Describe(const PlacementDecision& d, double now) {
  std::string text = d.outcome == AdOutcome::Shown ? "shown on " + d.network
                     : d.outcome == AdOutcome::Open
                         ? std::string("waiting")
                         : std::string(AdOutcomeText(d.outcome)) + (d.network.empty() ? "" : " (" + d.network + ")");
  if (!d.detail.empty()) text += "; " + d.detail;
  // An open decision has no deciding time yet, so its age runs from the asking: asked at 40 and
  // read at 43, it ends in "3 s ago".
  return text + Fixed(",  %.0f s ago", now - (d.outcome == AdOutcome::Open ? d.askedAt : d.decidedAt));
}

}  // namespace

void PlacementInspector::Describe(engine::TypeBuilder<PlacementInspector>&) {}
RG_COMPONENT(PlacementInspector)

PlacementInspector* PlacementInspector::Current() {
  // The slot can still hold a window that has been closed; that counts as none, so the next
  // Toggle() opens a new one.
  PlacementInspector* p = CurrentRef().get();
  return p && !p->closed() ? p : nullptr;
}

PlacementInspector* PlacementInspector::Open() { return OpenOnce(CurrentRef(), "Placement inspector", kSortingOrder); }

sdk::TableOverlay::Style PlacementInspector::kStyle() {
  Style s;
  s.title = "Placement inspector  -  the settings document at work";
  s.backdrop = {0.05f, 0.05f, 0.09f, 1};
  s.band = {0.22f, 0.36f, 0.66f, 1};
  s.columns = {30, 420, 500, 600};  // placement, switch, tag, last decision
  s.right = 1250;
  s.lines = 31;
  // Table() serialises the whole settings record on each call, so this interval also bounds that
  // cost.
  s.refreshSeconds = 0.25;
  return s;
}

void PlacementInspector::Toggle() {
  if (PlacementInspector* p = Current()) p->Close();
  else Open();
}

std::vector<std::vector<std::string>> PlacementInspector::Table() {
  std::vector<Cells> out;
  // Without an engine the table still builds: ages count from 0 and the stored RemoveAds reads 0.
  engine::Engine* e = engine::Engine::TryGet();
  const double now = e ? e->realTime() : 0;
  const sdk::RemoteSettingsService& service = sdk::RemoteSettingsService::Get();
  RemoteValues* rv = RemoteValues::Instance.get();
  std::string origin = std::string("Settings in force: ") + sdk::ConfigOriginName(service.origin());
  // The first reason that applies wins, so a local document hides the notes about fetching.
  if (service.options().localSettings) origin += " (the local document of --settings-document)";
  else if (service.completedFetches() == 0) origin += " (no fetch completed yet: the scene's values)";
  else if (service.GetJson(RemoteValues::kRemoteKey, "").empty())
    origin += " (no document under the remote key: the built-in one)";
  out.push_back({origin});
  // The lines below all read through rv, so the table ends here with two lines.
  if (!rv) {
    out.push_back({"  no settings object is running"});
    return out;
  }

  // Gates.
  std::string ram = "  RAM gate: ";
  // Prints the figures of the last measurement and takes none itself, so looking at the table
  // cannot change Ram_Ok.
  if (DeviceRamCheck* g = DeviceRamCheck::Instance.get())
    ram += std::string(g->Ram_Ok ? "open" : "CLOSED") +
           Fixed("   device %.0f MB total, %.0f MB free", g->totalMemoryMB, g->availableMemoryMB) +
           Fixed("   needs %.0f MB total, %.0f MB free", g->deviceMemNeeded, g->No_Ads_Threshold);
  else ram += "none";
  out.push_back({ram});
  std::string net = std::string("  Connection watch: ") + (rv->CheckInternet ? "on" : "off");
  if (NetCheckerUser* n = NetCheckerUser::Instance.get())
    net += std::string("   internet: ") + (n->InternetAccess ? "yes" : "no");
  // The stored number stands beside AdsPurchased because Start() copies it only once, and only
  // when it is 0 or 1.
  const int stored = e ? e->prefs().GetInt("RemoveAds") : 0;
  net += std::string("   ads removed: ") + (rv->AdsPurchased ? "yes" : "no") + " (stored RemoveAds " +
         std::to_string(stored) + ")";
  out.push_back({net});

  // Pacing timers.
  const auto& l = rv->LoadRemoteValues;
  std::string gearUp = "  Gear-up timer: ";
  if (!l.Initial_GearUpTimerWork.InitialTimer) gearUp += "off";
  else if (rv->Initial_GearUp_Complete) gearUp += "done";
  else gearUp += Fixed("%.1f of %.1f s", rv->currentTimeInitialAdTimer, rv->timeToComplete_InitialAdTimer);
  std::string delay = "   Delay-ad timer: ";
  if (!l.DelayAds_Work.DelayTimer) delay += "off";
  else if (rv->ShowAdNow) delay += "an interstitial may show";
  else delay += Fixed("%.1f of %.1f s", rv->currentTimeDelayAdTimer, rv->timeToCompleteDelayAdTimer);
  // Adding 0.3 undoes the subtraction made when the document was applied: 3 s in the document is
  // held as 2.7 and printed as 3.0.
  out.push_back({gearUp + delay +
                 (rv->ShowIntersititalPanel ? Fixed("   Loading panel: %.1f s", rv->TimeAfterShowAd + 0.3)
                                            : "   Loading panel: off")});
  out.emplace_back();

  // Placements switched on or asked, from the parser's own field tables: the most
  // recently decided first, then those not asked yet in the document's order.
  out.push_back({"PLACEMENT", "SWITCH", "TAG", "LAST DECISION"});
  // Going through JSON lets the loop reach records by section and field name instead of naming
  // each member.
  const nlohmann::json doc = RemoteValuesParser::ToJson(l);
  std::vector<std::pair<std::uint64_t, Cells>> rows;
  for (const RemoteFieldInfo& f : RemoteValuesParser::Fields()) {
    if (f.kind != "object") continue;
    const std::string& s = f.recordPath;
    if (s != "AppOpen" && s != "Banner" && s != "SquareBanner" && s != "Interstitial" && s != "Rewarded") continue;
    const nlohmann::json& record = doc[s][f.name];
    const bool on = record.value("AdStatus", false);
    const PlacementDecision* d = LastOf(DecisionNames(s, f.name));
    // A placement that is switched off still gets a row once it has been asked, so its refusal can
    // be seen.
    if (!on && !d) continue;
    // Inside a member function plain Describe would find the class's static Describe, hence the
    // leading colons.
    rows.push_back(
        {d ? d->id : 0,
         {s + "." + f.name, on ? "on" : "off", record.value("AdType", ""), d ? ::Describe(*d, now) : "not asked yet"}});
  }
  // Rows without a decision carry 0 and sink to the end; the stable sort keeps them in document
  // order. Ids 0, 7, 0, 9 come out as 9, 7, 0, 0.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Four status lines, a blank, the column heads, 22 rows and one overflow line make 29, within
  // the 31 lines set in kStyle().
  for (std::size_t i = 0; i < rows.size() && i < std::size_t(kPlacementRows); ++i) out.push_back(rows[i].second);
  if (rows.empty()) out.push_back({"  (no placement is switched on or has been asked)"});
  if (rows.size() > std::size_t(kPlacementRows))
    out.push_back({"  and " + std::to_string(rows.size() - kPlacementRows) + " more switched on, not asked yet"});
  return out;
}

std::vector<std::string> PlacementInspector::Report() {
  std::vector<std::string> out;
  for (const Cells& line : Table()) {
    // Headings give their single cell, and the empty spacer row gives an empty line; reading
    // line[1] on these would run past the end.
    if (line.size() != 4) {
      out.push_back(line.empty() ? "" : line[0]);
      continue;
    }
    // The widths pad short cells but do not cut long ones; only the 512-byte buffer limits a line.
    char text[512];
    std::snprintf(text, sizeof text, "  %-46s %-6s %-8s %s", line[0].c_str(), line[1].c_str(), line[2].c_str(),
                  line[3].c_str());
    out.emplace_back(text);
  }
  return out;
}

engine::Color PlacementInspector::CellColor(const Cells& line, std::size_t column) const {
  // Must come before the column test, because the heads are also four cells and "LAST DECISION"
  // would otherwise be coloured as a refusal.
  if (line.size() == 4 && line[0] == "PLACEMENT") return {1.0f, 0.82f, 0.25f, 1};  // the column heads
  // rfind with position 0 is a starts-with test. Whatever is neither shown nor "not asked yet"
  // takes the last colour, "waiting" included.
  if (line.size() == 4 && column == 3)
    return line[3].rfind("shown", 0) == 0 ? Color{0.45f, 0.9f, 0.5f, 1}
           : line[3] == "not asked yet"   ? Color{0.6f, 0.64f, 0.7f, 1}
                                          : Color{1.0f, 0.55f, 0.45f, 1};
  return TableOverlay::CellColor(line, column);
}
