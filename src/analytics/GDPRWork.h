#pragma once
// Runs the consent flow at start: updates the consent information, loads the
// consent form when one is available and shows it while consent is required.
// Once the form is answered it reads the purpose-consent string that the consent
// service stored in the application preferences, reduces it to one character
// (`ispersonlizd`: '1' personalised ads allowed, '0' only non-personalised) and
// hands that to the event analytics service and the attribution service; then
// it loads a fresh form. Any consent error ends the flow for the run (logged).
//
// A purpose string shorter than the positions read counts the missing purposes
// as not consented; one longer than `purposeConsentsDefault` is copied up to its
// size. The consent string itself is never written to the log.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/sdk/ConsentService.h"

class GDPRWork : public engine::Component {
 public:
  std::shared_ptr<sdk::ConsentForm> _consentForm;  // the last loaded form
  std::string purposeConsents;                     // not used
  std::array<char, 11> purposeConsentsDefault{};   // the purpose string, '0' where it has none
  char purposeOneString = '\0';                    // purpose 1 after the copy
  char purposetwoString = '\0', purposethreeString = '\0', purposefourString = '\0';  // not used
  char ispersonlizd = '\0';  // the reduced answer; zero until the first decision

  // The debug settings of the consent request (build settings).
  static const sdk::DebugGeography kDebugGeography;
  static const char* const kTestDeviceHashedId;

  // Starts the consent information update.
  void Start() override;

  // The update completed: load the form when one is available.
  void OnConsentInfoUpdated(std::optional<sdk::FormError> error);
  // Asks the consent service for a form.
  void LoadConsentForm();
  // A form (or an error) arrived: show it while consent is required.
  void OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::FormError> error);
  // The form was answered: read the answer, report it, load a fresh form.
  void OnShowForm(std::optional<sdk::FormError> error);

  static void Describe(engine::TypeBuilder<GDPRWork>& t);
};
