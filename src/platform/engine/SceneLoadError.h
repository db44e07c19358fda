#pragma once
// What a scene that failed to load shows instead: the errors, kept for the
// screen that draws them and for tests.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

namespace engine {

class SceneLoadError : public Component {
 public:
  std::vector<std::string> messages;  // one line per error, naming file, object and field

  // Logs the errors once, when the error screen comes up.
  void Awake() override;

  static void Describe(TypeBuilder<SceneLoadError>& t) { t.Field("messages", &SceneLoadError::messages); }
};

}  // namespace engine
