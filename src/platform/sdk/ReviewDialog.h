#pragma once
// The review stand-in's rating card in the window: "How do you like this app?"
// with five stars and "Not now", over the game and its UI (the screen behind it
// is dimmed and takes no touches). Answering closes it and reports the stars
// (0 for "Not now"). One card at a time.
#include <functional>

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace sdk {

class ReviewDialog : public engine::Component {
 public:
  static constexpr int kSortingOrder = 30010;

  static void Describe(engine::TypeBuilder<ReviewDialog>& t);

  // Puts the card up; false when there is no engine or a card is up already.
  static bool Open(std::function<void(int stars)> answered);
  // The card on screen, or null.
  static ReviewDialog* Current();

  // Answers the card (what its buttons do): 1..5 stars, 0 for "Not now".
  void Answer(int stars);

 private:
  std::function<void(int)> answered_;
  bool done_ = false;
};

}  // namespace sdk
