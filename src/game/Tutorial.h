#pragma once
// A one-time tutorial in a stage: when the ball (tag "FootBall") enters this
// trigger volume the ball is held in place, the game stands still (time scale
// 0) and the tap overlay shows. The player's tap releases the ball, lets the
// game run again and removes the trigger for good (stored "Tutorial").
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class Tutorial : public engine::Component {
 public:
  engine::Ref<engine::Object> tutorialObj;  // the tutorial overlay
  engine::Ref<engine::Object> TapObj;       // the tap target

  static void Describe(engine::TypeBuilder<Tutorial>& t);

  // --- Hooks. ---
  // Removes itself when the tutorial was completed before.
  void Start() override;
  // The ball's entry: holds the ball and the game, shows the overlay (once).
  void OnTriggerEnter(physics::Collider& other) override;

  // --- Operations. ---
  // The tap target's button: stores the completion, releases the ball and the game.
  void ClickTapObj();

  // The ball held by the tutorial, or null.
  engine::Object* heldBall() const { return football.get(); }
  // The tutorial holding the game for its tap, if any.
  static inline engine::Ref<Tutorial> Waiting;

 private:
  engine::Ref<engine::Object> football;
};
