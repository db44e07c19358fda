#pragma once
// Stand-in for the consent service: consent information update, a consent form
// (drawn over the game in the window), and the answer stored in the phone's
// application preferences where the game reads it:
//   "IABTCF_PurposeConsents"  text, one '0'/'1' per purpose (purpose 1 first)
//   "IABTCF_gdprApplies"      integer, 1 when the consent regulation applies
//   "IABTCF_TCString"         the encoded consent string
//   "ConsentStatus"           integer, this service's own status (ConsentStatus below)
//
// The consent status after an update: Obtained when an answer is stored;
// otherwise Required inside the EEA geography and NotRequired outside it. The
// geography is the request's debug geography unless the program overrides it
// (--consent-region). A form is always available.
//
// Showing the form: with a configured answer (--consent) the form is answered at
// once; in a window a dialog offers consent, do not consent and manage options
// (one switch per purpose); in a headless run without an answer the form waits
// (one log line says how to answer it). Callbacks arrive on the main thread.
// Consent records go to the durable analytics queue under the service name "consent".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class DebugGeography { Disabled, EEA, NotEEA };
enum class ConsentFormStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ConsentFormStatusName(ConsentFormStatus s);

struct FormError {
  int ErrorCode = 0;
  std::string Message;
};

struct ConsentDebugSettings {
  DebugGeography Geography = DebugGeography::Disabled;
  std::vector<std::string> TestDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = false;
  ConsentDebugSettings DebugSettings;
};

// How the program set up consent (command line).
struct ConsentOptions {
  std::optional<DebugGeography> geography;  // replaces the request's debug geography
  std::optional<std::string> answer;        // a purpose string that answers every form at once
  bool resetStored = false;                 // forget the stored answer at the next update
  // Scripted failures of the three steps, for tests: the step reports this error instead.
  std::optional<FormError> updateError, loadError, showError;
};

class ConsentForm {
 public:
  using ShowDone = std::function<void(std::optional<FormError>)>;
  // Loads a form; `done` receives it (or an error) on the main thread.
  static void Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);
  // Shows the form; `done` runs on the main thread once it is answered and dismissed.
  void Show(ShowDone done);
};

class ConsentInformation {
 public:
  // Updates the consent status for `parameters`; `done` receives an error or none on the main thread.
  static void Update(const ConsentRequestParameters& parameters, std::function<void(std::optional<FormError>)> done);
  static bool IsConsentFormAvailable();
  static ConsentFormStatus ConsentStatus();

  static void Configure(ConsentOptions options);
  static const ConsentOptions& options();

  // The purpose string of each answer: consent to all, to none.
  static constexpr const char* kAcceptAll = "11111111111";
  static constexpr const char* kRejectAll = "00000000000";
  // The purposes' titles, purpose 1 first.
  static const std::vector<std::string>& PurposeTitles();
  // Stores an answer (a purpose string of '0'/'1') as the form does; `choice` names the button.
  static void StoreAnswer(const std::string& purposes, const std::string& choice);
  // The encoded consent string for a purpose string, as stored under "IABTCF_TCString".
  static std::string EncodeConsentString(const std::string& purposes, long long createdDeciseconds);

  // Back to the defaults (no override, no answer, status unknown). For tests.
  static void Reset();
};

}  // namespace sdk
