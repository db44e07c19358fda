#pragma once
// Short messages on a copy of the stored template "ToastMessagePrefab" (child 0
// is the panel, the panel's child 0 holds the text), removed after one, two or
// three seconds. Several toasts may be up at once; each copy goes on its own timer.
#include <string>

namespace engine {
class Object;
}
namespace ui {
class RectTransform;
}

class ToastMessage {
 public:
  enum class Position { top = 0, bottom = 1 };
  enum class Time { threeSecond = 0, twoSecond = 1, oneSecond = 2 };

  // Shows `message` at the bottom for 1 second.
  static void ShowMessage(const std::string& message);
  // Shows `message` at the bottom for `seconds`.
  static void ShowMessage(const std::string& message, float seconds);
  // Shows `message` at `position` for the time `time` names.
  static void ShowMessage(const std::string& message, Position position, Time time);
  // Places a panel: top 100 units below the top edge, bottom 100 units above the bottom.
  static void SetPosition(ui::RectTransform& rectTransform, Position position);
  // Destroys the copy after `time` seconds of game time.
  static void RemoveClone(engine::Object* clone, float time);
  // Destroys the copy after 1, 2 or (any other value) 3 seconds.
  static void RemoveClone(engine::Object* clone, Time time);

 private:
  // A copy of the template with its text and position set; null (logged) when it cannot be made.
  static engine::Object* Show(const std::string& message, Position position);
};
