/*
 * Drives the consent flow as a chain of asynchronous completions: the update leads to loading a
 * form, the loaded form is shown if consent is required, and the answered form is reduced to one
 * character for the two analytics handlers. The last step loads another form, which passes through
 * the same status check again. Those handlers hear from this code only after a form was answered,
 * so a run that shows no form sends them nothing. Each completion holds a Ref, so the chain stops
 * quietly once the component is gone.
 */
#include "analytics/GDPRWork.h"

#include <string_view>
#include <utility>

#include "analytics/AttributionHandler.h"
#include "analytics/EventAnalyticsHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#ifndef RG_CONSENT_DEBUG_GEOGRAPHY
#define RG_CONSENT_DEBUG_GEOGRAPHY "EEA"
#endif
#ifndef RG_CONSENT_TEST_DEVICE
#define RG_CONSENT_TEST_DEVICE ""
#endif

namespace {

// The match is exact and case-sensitive: "eea" is not "EEA" and gives Disabled, as does any other
// unknown word.
sdk::DebugGeography GeographySetting(std::string_view s) {
  if (s == "EEA") return sdk::DebugGeography::EEA;
  if (s == "Other") return sdk::DebugGeography::NotEEA;
  return sdk::DebugGeography::Disabled;
}

void LogFormError(const char* step, const sdk::FormError& e) {
  engine::Log::Error(std::string("GDPRWork: ") + step + ": " + e.Message + " (" + std::to_string(e.ErrorCode) + ")");
}

}  // namespace

const sdk::DebugGeography GDPRWork::kDebugGeography = GeographySetting(RG_CONSENT_DEBUG_GEOGRAPHY);
const char* const GDPRWork::kTestDeviceHashedId = RG_CONSENT_TEST_DEVICE;

void GDPRWork::Start() {
  sdk::ConsentRequestParameters request;
  request.TagForUnderAgeOfConsent = false;
  request.DebugSettings.Geography = kDebugGeography;
  if (*kTestDeviceHashedId) request.DebugSettings.TestDeviceHashedIds.push_back(kTestDeviceHashedId);
  engine::Ref<GDPRWork> self(this);
  sdk::ConsentInformation::Update(request, [self](std::optional<sdk::FormError> error) {
    if (GDPRWork* g = self.get()) g->OnConsentInfoUpdated(std::move(error));
  });
}

void GDPRWork::OnConsentInfoUpdated(std::optional<sdk::FormError> error) {
  if (error) {
    LogFormError("consent information update failed", *error);
    return;
  }
  if (sdk::ConsentInformation::IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRWork::LoadConsentForm() {
  engine::Ref<GDPRWork> self(this);
  sdk::ConsentForm::Load([self](std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::FormError> error) {
    if (GDPRWork* g = self.get()) g->OnLoadConsentForm(std::move(form), std::move(error));
  });
}

void GDPRWork::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::FormError> error) {
  if (error) {
    LogFormError("the consent form did not load", *error);
    return;
  }
  // The member keeps the form alive while it is on screen, because the completion of Show comes
  // later. The form is kept even when the status check below decides not to show it.
  _consentForm = std::move(form);
  if (sdk::ConsentInformation::ConsentStatus() != sdk::ConsentFormStatus::Required) return;
  engine::Ref<GDPRWork> self(this);
  _consentForm->Show([self](std::optional<sdk::FormError> e) {
    if (GDPRWork* g = self.get()) g->OnShowForm(std::move(e));
  });
}

void GDPRWork::OnShowForm(std::optional<sdk::FormError> error) {
  if (error) {
    LogFormError("the consent form failed", *error);
    return;
  }
  engine::Prefs& prefs = engine().appPrefs();
  const std::string purposes = prefs.GetString("IABTCF_PurposeConsents");
  const int gdprApplies = prefs.GetInt("IABTCF_gdprApplies");
  // Refilled on every answer, so characters of an earlier, longer string do not survive a shorter
  // one.
  purposeConsentsDefault.fill('0');
  if (!purposes.empty()) {
    for (std::size_t i = 0; i < purposes.size() && i < purposeConsentsDefault.size(); ++i)
      purposeConsentsDefault[i] = purposes[i];
    // A position the string does not reach counts as not consented.
    auto consented = [&purposes](std::size_t i) { return i < purposes.size() && purposes[i] == '1'; };
    // Positions count from 0, so position 0 is purpose 1 and position 9 is purpose 10. One missing
    // or refused purpose makes the whole set fail.
    auto all = [&](std::initializer_list<std::size_t> positions) {
      for (std::size_t i : positions)
        if (!consented(i)) return false;
      return true;
    };
    // The larger set has to be tested first, because a string that meets it also meets the smaller
    // one. "1111001011" gives '1'; "1100001011" lacks positions 2 and 3, fails the first test and
    // gives '0'.
    if (all({0, 1, 2, 3, 6, 8, 9})) ispersonlizd = '1';
    else if (all({0, 1, 6, 8, 9})) ispersonlizd = '0';
    purposeOneString = purposeConsentsDefault[0];
    engine::Log::Info("GDPRWork: the consent answer was read (" + std::to_string(purposes.size()) + " purposes)");
    // Each handler is looked up at this moment and skipped when there is none; the answer is not
    // held back for one that appears later.
    if (EventAnalyticsHandler* h = EventAnalyticsHandler::Instance.get())
      h->SendEventAnalyticsConsentDetail(ispersonlizd);
    // The one reduced character serves as both the personalisation and the user-data answer.
    if (AttributionHandler* a = AttributionHandler::Instance.get())
      a->AttributionUpdateOption(std::to_string(gdprApplies), ispersonlizd, ispersonlizd);
  }
  // Runs even when no purpose string was stored. OnLoadConsentForm checks the status again, so the
  // new form is shown only if consent is still required.
  LoadConsentForm();
}

void GDPRWork::Describe(engine::TypeBuilder<GDPRWork>& t) {
  t.Field("purposeConsents", &GDPRWork::purposeConsents).Operation("LoadConsentForm", &GDPRWork::LoadConsentForm);
}

RG_COMPONENT(GDPRWork)
