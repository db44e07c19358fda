// The two pickers: candidates, origin distance, ties, and what a prop pick keeps.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/GetCloseJoint.h"
#include "ragdoll/GetCloseObject.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

// Places props and bones at known positions, calls GetNearByJoint at a chosen point and checks
// what the joint and object pickers store: collider, rigidbody, distance, kind and puppet number.
// The pickers keep their results in fields, so a second call on one picker shows which values are
// replaced and which survive. Each test steps the physics once after building its objects and
// before the first pick.
class PickingTest : public testing_support::RagdollFixture {
 protected:
  GetCloseJoint* JointPicker(float radius) {
    auto* p = Create("JointPicker")->AddComponent<GetCloseJoint>();
    p->jointRadius = radius;
    return p;
  }
  GetCloseObject* ObjectPicker(float radius) {
    auto* p = Create("ObjectPicker")->AddComponent<GetCloseObject>();
    p->objectRadius = radius;
    return p;
  }
  static std::string PickedName(const engine::Ref<physics::Collider>& c) { return c ? c->object().name() : "<none>"; }
};

TEST_F(PickingTest, NearestOriginWinsAndTiesGoToTheFirstListed) {
  struct Row {
    const char* why;
    std::vector<std::pair<std::string, Vec3>> props;  // name, position; all "HitObject", created in order
    std::string expected;
    float expectedDistance;
  };
  const Row rows[] = {
      {"nearer prop wins", {{"Far", {3, 0, 0}}, {"Near", {0, 1, 0}}}, "Near", 1},
      {"equal distance: first created wins", {{"First", {2, 0, 0}}, {"Second", {-2, 0, 0}}}, "First", 2},
      {"equal distance, other order", {{"Second", {-2, 0, 0}}, {"First", {2, 0, 0}}}, "Second", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::vector<engine::Object*> made;
    // Creation follows the list order, which is what the two tie rows depend on.
    for (auto& [name, pos] : row.props) made.push_back(Box(name, pos, {0.5f, 0.5f, 0.5f}, "HitObject", 1, true));
    // Radius 10 reaches every prop in the table, so only distance and order decide.
    auto* picker = JointPicker(10);
    Steps(1);
    picker->GetNearByJoint({0, 0, 0});
    EXPECT_EQ(PickedName(picker->nearbyJointCollider), row.expected);
    EXPECT_FLOAT_EQ(picker->closestDistance, row.expectedDistance);
    EXPECT_FALSE(picker->isCharacter);
    ASSERT_TRUE(picker->nearbyjointRigidbody);
    EXPECT_EQ(&picker->nearbyjointRigidbody->object(), &picker->nearbyJointCollider->object());
    // The fixture is not rebuilt between rows, so old props must go before the next pick;
    // otherwise the previous row's First and Second would join the tie.
    for (auto* o : made) E().Destroy(o);
    E().Destroy(&picker->object());
    Steps(1);
  }
}

TEST_F(PickingTest, OnlyTheOriginDistanceCounts) {
  // A wide slab whose surface is inside the sphere but whose origin is 3 away,
  // against a small prop whose origin is 2 away: the small prop wins, and with it
  // gone the slab is still picked at distance 3 though its origin lies outside the radius.
  Box("Slab", {0, -3, 0}, {20, 5.8f, 1}, "DragOnly", 1, true);
  // With sizes as full side lengths, the slab's top is at -3 + 2.9 = -0.1, inside a sphere of
  // radius 1 around the origin, while this prop's near face is at 2 - 0.1 = 1.9, outside it.
  Box("Small", {2, 0, 0}, {0.2f, 0.2f, 0.2f}, "HitObject", 1, true);
  auto* picker = JointPicker(1);
  Steps(1);
  picker->GetNearByJoint({0, 0, 0});
  EXPECT_EQ(PickedName(picker->nearbyJointCollider), "Slab") << "the small prop does not touch the sphere";
  EXPECT_FLOAT_EQ(picker->closestDistance, 3);

  // A radius of 2.5 now reaches the small prop too. Its origin distance of 2 beats the slab's 3,
  // although the slab's surface is much closer to the point.
  picker->jointRadius = 2.5f;
  picker->GetNearByJoint({0, 0, 0});
  EXPECT_EQ(PickedName(picker->nearbyJointCollider), "Small");
  EXPECT_FLOAT_EQ(picker->closestDistance, 2);
  EXPECT_EQ(picker->colliders.size(), 2u) << "every touching collider is kept";
}

TEST_F(PickingTest, CandidatesOfEachPicker) {
  // A bone on the default layer is a character for the joint picker; "DragOnly"
  // is a prop for the joint picker only; the object picker takes "HitObject" only.
  Manager();
  Handler();
  // The final 1 is the puppet number that the joint picker must report as RagdollNo.
  auto* bone = Bone("Bone", {0, 0.5f, 0}, 1);
  // The bone now shares its layer with Plain, so the layer alone cannot be what makes it a
  // candidate.
  bone->SetLayer(physics::Layers::kDefault);
  Box("Drag", {0, 0.8f, 0}, {0.2f, 0.2f, 0.2f}, "DragOnly", 1, true);
  Box("Plain", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f}, "Default", 1, true);
  Box("Hard", {0, 2, 0}, {0.2f, 0.2f, 0.2f}, "HitObject", 1, true);
  auto* joint = JointPicker(5);
  auto* object = ObjectPicker(5);
  Steps(1);

  // Bone is 0.05 away, while Drag and Plain are both 0.35 away.
  joint->GetNearByJoint({0, 0.45f, 0});
  EXPECT_EQ(PickedName(joint->nearbyJointCollider), "Bone");
  EXPECT_TRUE(joint->isCharacter);
  EXPECT_EQ(joint->RagdollNo, 1);

  joint->GetNearByJoint({0, 0.85f, 0});
  EXPECT_EQ(PickedName(joint->nearbyJointCollider), "Drag");
  EXPECT_FALSE(joint->isCharacter);
  EXPECT_EQ(joint->RagdollNo, 1) << "a prop pick keeps the puppet number";

  // Drag, Bone and Plain are 0.05, 0.35 and 0.75 away, all nearer than Hard at 1.15, so Hard can
  // win only if the others are filtered out.
  object->GetNearByJoint({0, 0.85f, 0});
  EXPECT_EQ(PickedName(object->nearbyJointCollider), "Hard") << "bones, DragOnly and plain props are not candidates";
  EXPECT_FLOAT_EQ(object->closestDistance, 2 - 0.85f);
}

TEST_F(PickingTest, NothingQualifyingLeavesTheKindAndNumber) {
  Manager();
  Handler();
  Bone("Bone", {0, 0, 0}, 1);
  Box("Plain", {5, 0, 0}, {0.2f, 0.2f, 0.2f}, "Default", 1, true);
  auto* picker = JointPicker(1);
  Steps(1);
  // This pick sets the character flag and number 1, giving the empty pick below something to leave
  // behind.
  picker->GetNearByJoint({0, 0, 0});
  ASSERT_TRUE(picker->isCharacter);
  // Plain touches this sphere but does not qualify, and the bone is 5 away with a radius of 1. The
  // collider, the body and the distance are reset while the kind and number stay, so check the
  // collider before relying on either.
  picker->GetNearByJoint({5, 0, 0});
  EXPECT_FALSE(picker->nearbyJointCollider);
  EXPECT_FALSE(picker->nearbyjointRigidbody);
  EXPECT_EQ(picker->closestDistance, engine::kInfinity);
  EXPECT_TRUE(picker->isCharacter) << "kept from the previous pick";
  EXPECT_EQ(picker->RagdollNo, 1);
}

TEST_F(PickingTest, RigidBodyOfTheBoneOrItsNearestAncestor) {
  Manager();
  Handler();
  auto* arm = Bone("Arm", {0, 1, 0});
  // Hand has a collider but no body, and its parent Arm, 0.3 below, supplies the one expected.
  auto* hand = Bone("Hand", {0, 1.3f, 0}, 0, arm, /*ownBody=*/false);
  auto* prop = Create("PropRoot");
  // Without gravity the root stays put during the step, and so does the child below it.
  prop->AddComponent<physics::Rigidbody>()->useGravity = false;
  // Mass 0 leaves the child without a body although its parent has one, the same arrangement as
  // Hand under Arm.
  auto* propChild = Box("PropChild", {3, 0, 0}, {0.2f, 0.2f, 0.2f}, "HitObject", 0, false, prop);
  auto* picker = JointPicker(0.5f);
  Steps(1);

  picker->GetNearByJoint(hand->position());
  EXPECT_EQ(PickedName(picker->nearbyJointCollider), "Hand");
  ASSERT_TRUE(picker->nearbyjointRigidbody);
  EXPECT_EQ(&picker->nearbyjointRigidbody->object(), arm) << "a bone without a body pulls its ancestor's";

  // For a prop the search does not climb to the parent, so PropRoot's body is not returned.
  picker->GetNearByJoint(propChild->position());
  EXPECT_EQ(PickedName(picker->nearbyJointCollider), "PropChild");
  EXPECT_FALSE(picker->nearbyjointRigidbody) << "a prop without a body of its own gets none";
}

}  // namespace
