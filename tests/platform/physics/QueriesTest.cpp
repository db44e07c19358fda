// Raycasts and overlap-sphere queries.
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "support/PhysicsFixture.h"

using engine::Vec3;
using physics::Physics;

namespace {

// Checks what raycasts and sphere overlaps return: the nearest accepted hit, its object and body,
// and the colliders a sphere touches. The tests build small scenes of unit-like boxes at
// hand-picked distances, mostly along +z from the origin, so that each expected distance can be
// worked out by hand. Queries run straight after the objects are created or their layers written,
// mostly without a step between, so they must see the current state of the scene. Masks and
// trigger modes then take candidates away one by one.
class QueriesTest : public testing_support::PhysicsFixture {
 protected:
  // A collider without a Rigidbody, so queries that hit it must report a null body.
  engine::Object* StaticBox(const char* name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
    engine::Object* o = Create(name);
    o->SetPosition(pos);
    o->SetLayer(layer);
    auto* b = o->AddComponent<physics::BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  }
};

// Five boxes stand in line on the ray, and each row rules out one more of the nearer ones, so the
// hit moves back from 1.5 to 2.5, 4.5 and 9.5. A face lies half a unit before its centre: Near at
// z = 5 is hit at 4.5.
TEST_F(QueriesTest, RaycastReturnsTheNearestHitOnTheMaskedLayers) {
  int hitObject = physics::Layers::NameToLayer("HitObject");
  engine::Object* trigger = StaticBox("Trigger", {0, 0, 2}, {1, 1, 1}, 0, true);
  engine::Object* ignored = StaticBox("Ignored", {0, 0, 3}, {1, 1, 1}, physics::Layers::kIgnoreRaycast);
  engine::Object* near = StaticBox("Near", {0, 0, 5}, {1, 1, 1}, hitObject);
  engine::Object* far = Create("Far");
  far->SetPosition({0, 0, 10});
  far->AddComponent<physics::BoxCollider>()->size = {1, 1, 1};
  // The only body in the scene, kinematic so that nothing moves it; it tells hits on a body from
  // hits on plain static colliders.
  auto* farBody = far->AddComponent<physics::Rigidbody>();
  farBody->isKinematic = true;
  engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
  using Q = physics::QueryTriggerInteraction;
  struct Row {
    int mask;
    Q triggers;
    float maxDistance;
    // Null stands for a miss; the row's distance is then not read.
    engine::Object* expected;
    float distance;
    const char* why;
  } rows[] = {
      {physics::Layers::kAllLayers, Q::Collide, 100, trigger, 1.5f, "everything, triggers included"},
      {physics::Layers::kAllLayers, Q::Ignore, 100, ignored, 2.5f, "all layers reach Ignore Raycast"},
      {physics::Layers::kDefaultRaycastLayers, Q::Ignore, 100, near, 4.5f, "default mask skips Ignore Raycast"},
      {~(1 << hitObject) & physics::Layers::kDefaultRaycastLayers, Q::Ignore, 100, far, 9.5f, "mask without HitObject"},
      {physics::Layers::kDefaultRaycastLayers, Q::Ignore, 4, nullptr, 0, "nothing within the distance"},
  };
  for (const Row& r : rows) {
    auto hit = Physics::Raycast(ray, r.maxDistance, r.mask, r.triggers);
    if (!r.expected) {
      EXPECT_FALSE(hit) << r.why;
      continue;
    }
    ASSERT_TRUE(hit) << r.why;
    EXPECT_EQ(hit->object, r.expected) << r.why;
    EXPECT_NEAR(hit->distance, r.distance, 1e-3) << r.why;
    // The ray starts at the origin along the unit z axis, so the hit point's z equals the
    // distance.
    EXPECT_NEAR(hit->point.z, r.distance, 1e-3) << r.why;
    // The normal points back at the ray, out of the face that was struck.
    EXPECT_NEAR(hit->normal.z, -1, 1e-3) << r.why;
    EXPECT_EQ(hit->rigidbody, r.expected == far ? farBody : nullptr) << r.why;
  }
}

// The ray runs at y = 3, well above the car's own box, whose top is at 0.5, so it can only strike
// the roof at z = 10 - 0.5 = 9.5. The hit must name the child that owns the collider as its
// object, but the parent's Rigidbody as its body.
TEST_F(QueriesTest, RaycastFindsAChildColliderOfACompoundBody) {
  engine::Object* car = Create("Car");
  car->SetPosition({0, 0, 10});
  car->AddComponent<physics::BoxCollider>()->size = {1, 1, 1};
  engine::Object* roof = Create("Roof", car);
  roof->SetLocalPosition({0, 3, 0});
  roof->AddComponent<physics::BoxCollider>()->size = {1, 1, 1};
  auto* rb = car->AddComponent<physics::Rigidbody>();
  rb->isKinematic = true;
  auto hit = Physics::Raycast({{0, 3, 0}, {0, 0, 1}}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, roof);
  EXPECT_EQ(hit->rigidbody, rb);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
}

// A ray skips objects none of whose colliders the query accepts before testing
// their shapes; a body whose colliders sit on several layers must still be hit
// on an accepted part, and layers written just before the query count.
TEST_F(QueriesTest, RaycastSeesTheAcceptedPartsOfABodyWithCollidersOnSeveralLayers) {
  int ragdoll = physics::Layers::NameToLayer("Ragdoll");
  engine::Object* zone = StaticBox("Zone", {0, 0, 2}, {1, 1, 1}, 0, true);
  engine::Object* body = Create("Body");
  body->SetPosition({0, 0, 5});
  body->AddComponent<physics::BoxCollider>()->size = {1, 1, 1};
  engine::Object* hand = Create("Hand", body);
  hand->SetLocalPosition({0, 0, 2});
  hand->AddComponent<physics::BoxCollider>()->size = {1, 1, 1};
  auto* rb = body->AddComponent<physics::Rigidbody>();
  rb->isKinematic = true;
  engine::Object* wall = StaticBox("Wall", {0, 0, 10}, {1, 1, 1});
  // Clears one bit from the default mask, so that only the ragdoll layer is added to what is left
  // out.
  const int noRagdoll = ~(1 << ragdoll) & physics::Layers::kDefaultRaycastLayers;
  using Q = physics::QueryTriggerInteraction;
  // The near faces lie at 1.5 for the zone, 4.5 for the body, 6.5 for the hand (5 + 2 - 0.5) and
  // 9.5 for the wall. In the first row the body's own box is left out by its layer, so the ray
  // must pass through it and stop at the hand behind.
  struct Row {
    int bodyLayer, handLayer, zoneLayer, mask;
    Q triggers;
    engine::Object* expected;
    float distance;
    const char* why;
  } rows[] = {
      {ragdoll, 0, 0, noRagdoll, Q::Ignore, hand, 6.5f, "the body's own part is left out, its hand is not"},
      {ragdoll, ragdoll, 0, noRagdoll, Q::Ignore, wall, 9.5f, "every part left out: the ray goes on to the wall"},
      {0, ragdoll, 0, noRagdoll, Q::Ignore, body, 4.5f, "the near part accepted, the far one not"},
      {ragdoll, 0, 0, physics::Layers::kDefaultRaycastLayers, Q::Ignore, body, 4.5f, "both parts accepted"},
      {ragdoll, 0, 0, noRagdoll, Q::Collide, zone, 1.5f, "a trigger, when triggers are seen"},
      {ragdoll, 0, ragdoll, noRagdoll, Q::Collide, hand, 6.5f, "a trigger on a layer left out"},
  };
  for (const Row& r : rows) {
    // The same objects are used for all rows and no step runs in between, so a layer remembered
    // from the row before would give the wrong hit.
    body->SetLayer(r.bodyLayer);
    hand->SetLayer(r.handLayer);
    zone->SetLayer(r.zoneLayer);
    auto hit = Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 100, r.mask, r.triggers);
    ASSERT_TRUE(hit) << r.why;
    EXPECT_EQ(hit->object, r.expected) << r.why;
    EXPECT_NEAR(hit->distance, r.distance, 1e-3) << r.why;
    // The body and its hand are parts of one Rigidbody; the zone and the wall have none.
    EXPECT_EQ(hit->rigidbody, r.expected == hand || r.expected == body ? rb : nullptr) << r.why;
  }
}

TEST_F(QueriesTest, OverlapSphereFindsSurfacesTouchingItInCreationOrder) {
  // Origins all outside the sphere (radius 1.2 at the origin); surfaces inside or not.
  StaticBox("C", {0, 0, -2}, {2, 2, 2});    // face at z = -1: inside
  StaticBox("A", {2, 0, 0}, {2, 2, 2});     // face at x = 1: inside
  StaticBox("Far", {4, 0, 0}, {2, 2, 2});   // face at x = 3: outside
  StaticBox("B", {0, 2.1f, 0}, {2, 2, 2});  // face at y = 1.1: inside
  engine::Object* ball = Create("Ball");
  ball->SetPosition({-1.9f, 0, 0});
  ball->AddComponent<physics::SphereCollider>()->radius = 0.8f;  // surface at x = -1.1: inside
  // Without gravity the ball stays where it is during the five steps below, so the second query
  // sees the same surfaces.
  ball->AddComponent<physics::Rigidbody>()->useGravity = false;
  auto names = [&] {
    std::vector<std::string> out;
    // Names are gathered in the order the query returns them, without sorting, because that order
    // is part of what is tested.
    for (auto* c : Physics::OverlapSphere({0, 0, 0}, 1.2f)) out.push_back(c->object().name());
    return out;
  };
  // C comes first because it was created first; an order by name would put A before it.
  std::vector<std::string> expected{"C", "A", "B", "Ball"};
  EXPECT_EQ(names(), expected);
  Steps(5);
  EXPECT_EQ(names(), expected) << "same order after stepping";
  // The nearest surfaces are 1 away from the origin, so a radius of 0.9 reaches none.
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.9f).empty());
  int mask = ~(1 << 0);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.2f, mask).empty()) << "all on Default, excluded by the mask";
}

TEST_F(QueriesTest, OverlapSphereSkipsTriggersWhenAsked) {
  StaticBox("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
  using Q = physics::QueryTriggerInteraction;
  // The sphere lies wholly inside the box, 0.4 short of its faces, and still counts as
  // overlapping. A mask of -1 has every bit set.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, -1, Q::Collide).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, -1, Q::Ignore).size(), 0u);
  // The last query names no trigger mode, so this shared setting decides for it.
  Physics::queriesHitTriggers = false;
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 0u);
}

TEST_F(QueriesTest, BoundsFollowTheShapeNotARenderer) {
  engine::Object* o = StaticBox("Box", {1, 2, 3}, {2, 4, 6});
  // Extents are half sizes: a height of 4 gives 2. The size is twice the extents, so its tolerance
  // is doubled too.
  engine::Bounds b = o->GetComponent<physics::BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-4);
  EXPECT_NEAR(b.extents.y, 2, 0.05f);
  EXPECT_NEAR(b.size().z, 6, 0.1f);
}

}  // namespace
