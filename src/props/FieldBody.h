#pragma once
// The body a field component pushes: the rigid body of its own object, or, for
// a field on an object without one (a field mounted on a puppet bone, see
// BoneMount), the body that object moves with. Logs one warning naming the
// component when there is none.
#include <string_view>

namespace engine {
class Component;
}
namespace physics {
class Rigidbody;
}

namespace props {

physics::Rigidbody* FieldBody(const engine::Component& field, std::string_view typeName);

}  // namespace props
