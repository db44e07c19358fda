#pragma once
// The collider base: a shape on an object, part of the body of its own object's
// rigid body, else of the nearest ancestor's (one compound body), else static
// geometry. Sizes are in the object's local units, scaled by its world scale
// when the shape is built. A trigger reports entries and exits instead of contacts.
//
// The shape is built when the collider is enabled; after changing a size field
// of an enabled collider, call Refresh.
#include <cstdint>
#include <memory>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace physics {

using engine::Bounds;

class Rigidbody;
class PhysicsWorld;
class WorldImpl;

class Collider : public engine::Component {
 public:
  bool isTrigger = false;  // reports trigger entry/exit and takes no contacts
  engine::Vec3 center;     // offset of the shape in the object's frame

  Collider();
  static void Describe(engine::TypeBuilder<Collider>& t);

  // --- Hooks. ---
  // Registers with the world; the shape is built before the next step or query.
  void OnEnable() override;
  // Removes the shape from its body or from the static geometry.
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider() override;

  // --- Operations. ---
  // The rigid body this collider moves with: its object's, else the nearest
  // ancestor's; null for static geometry.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box of the shape (independent of any renderer).
  Bounds bounds() const;
  // Rebuilds the shape after its fields changed.
  void Refresh();
  // Creation sequence number: the order of first enabling, used for stable orders.
  std::uint64_t sequence() const { return sequence_; }

  // --- Used by the world. ---
  // Builds the Bullet shape at `scale` (the object's world scale); null with a
  // log line naming the object when the size is not usable.
  virtual std::unique_ptr<btCollisionShape> BuildShape(engine::Vec3 scale) const = 0;
  // True when this shape may only be static geometry (a concave mesh).
  virtual bool staticOnly() const { return false; }
  // The shape's volume at `scale`, for the default centre of mass.
  virtual float Volume(engine::Vec3 scale) const = 0;

 private:
  friend class WorldImpl;
  PhysicsWorld* world_ = nullptr;
  std::uint64_t sequence_ = 0;
  std::unique_ptr<btCollisionShape> shape_;
  btCollisionObject* own_ = nullptr;  // own collision object (static or trigger)
  Rigidbody* owner_ = nullptr;        // body whose compound holds the shape
  int childIndex_ = -1;               // index in the owner's compound
  std::uint64_t syncedVersion_ = 0;
  int appliedLayer_ = -1;
  bool registered_ = false;
  bool shapeDirty_ = true;
};

}  // namespace physics
