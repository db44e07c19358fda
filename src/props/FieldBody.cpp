/*
 * Searches the component's object and its ancestors for a rigid body; the result is null when none
 * exists, so callers must check it before pushing.
 */
#include "props/FieldBody.h"

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"

namespace props {

physics::Rigidbody* FieldBody(const engine::Component& field, std::string_view typeName) {
  physics::Rigidbody* body = field.object().GetComponentInParent<physics::Rigidbody>();
  if (!body) engine::Log::Warning(std::string(typeName) + " on " + field.object().name() + ": no rigid body to push");
  return body;
}

}  // namespace props
