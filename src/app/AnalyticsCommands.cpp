/*
 * Turns command-line flags into settings of the analytics queue and the consent service. Each
 * handler copies the current options, changes one field and configures the service with the copy,
 * so the other fields are carried over. It returns an empty string on success; an error text means
 * that Configure was not called. FinishRun belongs at the end of the run, after the last event.
 */
#include "app/AnalyticsCommands.h"

#include "platform/sdk/AnalyticsQueue.h"
#include "platform/sdk/ConsentService.h"

namespace {

constexpr float kFinishSeconds = 3;

std::string SetUrl(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    return "\"" + url + "\" is not an http:// or https:// URL";
  sdk::AnalyticsOptions o = sdk::AnalyticsQueue::Get().options();
  o.url = url;
  sdk::AnalyticsQueue::Get().Configure(o);
  return {};
}

std::string SetAnswer(const std::string& v) {
  // The two words are replaced by their purpose strings first, so they pass through the same check
  // as a typed string.
  std::string purposes = v == "accept"   ? sdk::ConsentInformation::kAcceptAll
                         : v == "reject" ? sdk::ConsentInformation::kRejectAll
                                         : v;
  // "1102" fails on its last character, and 25 digits fail on length.
  bool ok = !purposes.empty() && purposes.size() <= 24;
  for (char c : purposes) ok = ok && (c == '0' || c == '1');
  if (!ok) return "expected accept, reject or a purpose string of 0 and 1 (at most 24), got \"" + v + "\"";
  sdk::ConsentOptions o = sdk::ConsentInformation::options();
  o.answer = purposes;
  sdk::ConsentInformation::Configure(o);
  return {};
}

std::string SetRegion(const std::string& v) {
  sdk::ConsentOptions o = sdk::ConsentInformation::options();
  if (v == "eea") o.geography = sdk::DebugGeography::EEA;
  else if (v == "other") o.geography = sdk::DebugGeography::NotEEA;
  else return "expected eea or other, got \"" + v + "\"";
  sdk::ConsentInformation::Configure(o);
  return {};
}

// The parameter is there only to fit the handler type in the flag table; this flag takes no value.
std::string ResetConsent(const std::string&) {
  sdk::ConsentOptions o = sdk::ConsentInformation::options();
  o.resetStored = true;
  sdk::ConsentInformation::Configure(o);
  return {};
}

}  // namespace

std::vector<SettingsFlag> AnalyticsCommands::Flags() {
  return {
      {"analytics-url", true, "deliver analytics batches to this collector (default: files in DATA/analytics)", SetUrl},
      {"consent", true, "answer the consent form at once: accept, reject, or a purpose string such as 1100000000",
       SetAnswer, "ANSWER"},
      {"consent-region", true, "the debug geography of the consent form: eea or other", SetRegion, "REGION"},
      {"reset-consent", false, "forget the stored consent answer", ResetConsent},
  };
}

void AnalyticsCommands::FinishRun() {
  // Only a queue the run opened has anything to deliver.
  if (!sdk::AnalyticsQueue::Get().folder().empty()) sdk::AnalyticsQueue::Get().Flush(kFinishSeconds);
  // Has to follow the flush, which needs the queue still open.
  sdk::AnalyticsQueue::Get().Reset();
}
