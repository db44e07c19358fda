// Joints: spring slack and pull, hinge breaks, configurable drives and limits.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"
#include "support/PhysicsFixture.h"

using engine::Quat;
using engine::Vec3;
using physics::Rigidbody;
using testing_support::EventRecorder;

namespace {

// Builds joints on small bodies and checks where the bodies settle, what load the joints report
// and when they break. A joint with no connected body is tied to the world, which lets most scenes
// use a single body. Tests set the joint's fields right after adding it, before the first step,
// and one test changes them later to see that a built joint follows. Break events reach the test
// through an EventRecorder on the same object. The expected numbers come from statics, such as
// weight over spring stiffness or weight times lever arm.
class JointsTest : public testing_support::PhysicsFixture {};

TEST_F(JointsTest, SpringPullsBackToItsSlackBandAndIsSlackInside) {
  struct Row {
    float start;  // distance from the anchor
    bool pulled;
    const char* why;
  } rows[] = {
      {4, true, "stretched past maxDistance: pulled back into the band"},
      {1.5f, false, "inside the slack band: no force at all"},
  };
  float x = 0;
  for (const Row& r : rows) {
    Vec3 anchor{x, 5, 0};
    x += 20;
    Rigidbody* rb = Ball(r.why, anchor - Vec3{0, r.start, 0}, 0.1f, 1);
    rb->useGravity = false;
    rb->drag = 1;  // inside the band only drag slows it, so it comes to rest there
    auto* j = rb->object().AddComponent<physics::SpringJoint>();
    // Turned off so that the anchor written next is used rather than one worked out from the
    // starting pose.
    j->autoConfigureConnectedAnchor = false;
    j->connectedAnchor = anchor;  // a world point
    j->spring = 50;
    j->damper = 5;
    j->maxDistance = 2;
    float nearest = r.start;
    Steps(1);
    // Inside the band the velocity must be exactly zero after a step, so even a tiny spring force
    // would show up here.
    bool movedAtOnce = rb->velocity().Length() > 0;
    for (int i = 0; i < 400; ++i) {
      Steps(1);
      // Keeps the closest approach, because the final distance may lie within the tolerance just
      // outside the band and would not show that the body came back inside.
      nearest = std::min(nearest, Distance(rb->position(), anchor));
    }
    float d = Distance(rb->position(), anchor);
    EXPECT_EQ(movedAtOnce, r.pulled) << r.why;
    if (r.pulled) {
      EXPECT_LE(d, 2 + j->tolerance + 0.01f) << r.why;
      EXPECT_LT(nearest, 2) << r.why << ": came back into the band";
    } else {
      EXPECT_FLOAT_EQ(d, r.start) << r.why;
    }
    EXPECT_NEAR(rb->velocity().Length(), 0, 0.02f) << r.why;
  }
}

TEST_F(JointsTest, SpringHoldsAHangingBodyWithTheStretchOfItsWeight) {
  Rigidbody* anchor = Ball("Anchor", {0, 5, 0});
  // A kinematic anchor does not fall or give way under the weight, so the stretch is measured from
  // a fixed point.
  anchor->isKinematic = true;
  Rigidbody* rb = Ball("Weight", {0, 4, 0}, 0.1f, 2);
  auto* j = rb->object().AddComponent<physics::SpringJoint>();
  j->connectedBody = anchor;
  j->spring = 200;
  j->damper = 20;
  // Slack would add to the stretch and spoil the comparison with m g / k.
  j->tolerance = 0;
  Steps(300);
  // Anchors coincide when built (auto-configured), so rest stretch is m g / k.
  float stretch = 2 * 9.81f / 200;
  // 2 × 9.81 / 200 is 0.098 m, so the weight should settle near y = 3.902.
  EXPECT_NEAR(4 - rb->position().y, stretch, 0.01f);
}

TEST_F(JointsTest, JointBreaksOnceWhenItsForcePassesTheBreakForce) {
  struct Row {
    float breakForce;
    bool breaks;
    const char* why;
  } rows[] = {
      {0, true, "0 breaks at the next step"},
      {2, true, "holding 1 kg against gravity needs 9.81 N"},
      {1000, false, "strong enough"},
      {engine::kInfinity, false, "infinite never breaks"},
  };
  float x = 0;
  for (const Row& r : rows) {
    Rigidbody* rb = Box(r.why, {x, 5, 0}, {0.2f, 0.2f, 0.2f});
    x += 3;
    auto* hinge = rb->object().AddComponent<physics::HingeJoint>();
    // The pivot is straight above the centre of the box, so the box hangs without swinging and the
    // hinge carries just its weight.
    hinge->anchor = {0, 0.5f, 0};
    hinge->breakForce = r.breakForce;
    auto* rec = rb->object().AddComponent<EventRecorder>();
    // One step is enough to break the weak joints; the longer run after it shows that the event
    // does not repeat.
    Steps(1);
    EXPECT_EQ(rec->Count("break"), r.breaks ? 1 : 0) << r.why;
    Steps(30);
    EXPECT_EQ(rec->Count("break"), r.breaks ? 1 : 0) << r.why << ": exactly one event";
    // A break removes the component, so the hinge pointer is not used from here on and the object
    // is asked instead.
    EXPECT_EQ(rb->object().GetComponent<physics::HingeJoint>() == nullptr, r.breaks)
        << r.why << ": a broken joint is gone";
    if (r.breaks) {
      // The event reports the load carried, near 9.81 N, and not the threshold, which is only 0 or
      // 2 in the breaking rows.
      EXPECT_GT(rec->First("break")->force, 0.5f * 9.81f) << r.why;
      EXPECT_LT(rb->position().y, 4.5f) << r.why << ": falls once free";
    } else {
      EXPECT_NEAR(rb->position().y, 5, 0.05f) << r.why << ": held at the anchor";
    }
  }
}

TEST_F(JointsTest, HingeTurnsOnlyAboutItsAxisWithinItsLimits) {
  Rigidbody* rb = Box("Door", {0.5f, 5, 0}, {1, 1, 0.1f});
  rb->useGravity = false;
  auto* hinge = rb->object().AddComponent<physics::HingeJoint>();
  // The local anchor is the door's left edge, which lies at world (0, 5, 0).
  hinge->anchor = {-0.5f, 0, 0};
  hinge->axis = {0, 1, 0};
  hinge->useLimits = true;
  hinge->limits.min = -30;
  hinge->limits.max = 30;
  Steps(1);
  rb->SetAngularVelocity({0, 3, 0});
  float widest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // The peak over the whole swing is kept, since the door may have turned back from the limit by
    // the last step.
    widest = std::max(widest, std::fabs(hinge->angle()));
    EXPECT_NEAR(rb->object().up().y, 1, 1e-3) << "turns only about its axis";
  }
  EXPECT_NEAR(widest, 30, 2) << "swings to the limit and no further";
  Vec3 e = rb->object().rotation().EulerAngles();
  // Brings a yaw given as 0 to 360 into the signed range, so 330 becomes -30 and can be compared
  // in size with the hinge angle.
  float yaw = e.y > 180 ? e.y - 360 : e.y;
  EXPECT_NEAR(std::fabs(yaw), std::fabs(hinge->angle()), 0.5f) << "the hinge angle is the door's turn";
  EXPECT_NEAR(Distance(rb->object().TransformPoint({-0.5f, 0, 0}), {0, 5, 0}), 0, 0.01f) << "stays on its hinge";
}

TEST_F(JointsTest, ConfigurableDriveTurnsTheBodyToTheTargetRotation) {
  struct Row {
    Quat target;
    float zLimit;         // 0: free
    float expectedAngle;  // angle from the start after settling
    const char* why;
  } rows[] = {
      {Quat::Euler(0, 0, 45), 0, 45, "slerp drive reaches the target"},
      {Quat::Euler(30, 20, 0), 0, Angle(Quat::Identity(), Quat::Euler(30, 20, 0)), "two axes at once"},
      {Quat::Euler(0, 0, 45), 20, 20, "a limit stops the drive short"},
  };
  float x = 0;
  for (const Row& r : rows) {
    Rigidbody* rb = Box(r.why, {x, 5, 0}, {0.3f, 0.6f, 0.3f});
    x += 3;
    rb->useGravity = false;
    auto* j = rb->object().AddComponent<physics::ConfigurableJoint>();
    using M = physics::ConfigurableJointMotion;
    j->xMotion = j->yMotion = j->zMotion = M::Locked;
    // Rows with a limit of 0 leave the Z motion at its default, so the drive alone decides where
    // they end.
    if (r.zLimit > 0) {
      j->angularZMotion = M::Limited;
      j->angularZLimit.limit = r.zLimit;
    }
    j->rotationDriveMode = physics::RotationDriveMode::Slerp;
    j->slerpDrive.positionSpring = 400;
    j->slerpDrive.positionDamper = 20;
    j->targetRotation = r.target;
    Steps(200);
    Quat now = rb->object().rotation();
    EXPECT_NEAR(Angle(Quat::Identity(), now), r.expectedAngle, 2.5f) << r.why;
    // With a limit of 20 and a target of 45 the body cannot arrive, so only the free rows are
    // compared with the target itself.
    if (r.zLimit == 0) {
      EXPECT_LT(Angle(now, r.target), 2.5f) << r.why;
    }
    EXPECT_LT(Angle(j->currentRotation(), now), 0.5f) << r.why << ": connected to the world, so relative = world";
    // The loop has already moved x on to the next row, so 3 is taken off to get this row's start.
    EXPECT_NEAR(Distance(rb->position(), {x - 3, 5, 0}), 0, 0.01f) << r.why << ": linear axes locked";
  }
}

TEST_F(JointsTest, ConfigurableSettingsChangedAfterTheJointIsBuiltTakeEffect) {
  using M = physics::ConfigurableJointMotion;
  using J = physics::ConfigurableJoint;
  struct Row {
    const char* why;
    float springBefore;  // the drive's spring when built
    // Writes to the joint while it is in use, after the first 200 steps have settled it.
    void (*change)(J&);
    float angleBefore;  // from the start, settled before the change
    float angleAfter;   // settled after it
  } rows[] = {
      {"a new target rotation", 400, [](J& j) { j.targetRotation = Quat::Euler(0, 0, -30); }, 45, 30},
      {"a tighter limit", 400, [](J& j) { j.angularZLimit.limit = 10; }, 45, 10},
      {"a drive given a spring", 0, [](J& j) { j.slerpDrive.positionSpring = 400; }, 0, 45},
  };
  float x = 0;
  for (const Row& r : rows) {
    Rigidbody* rb = Box(r.why, {x, 5, 0}, {0.3f, 0.6f, 0.3f});
    x += 3;
    rb->useGravity = false;
    auto* j = rb->object().AddComponent<J>();
    j->xMotion = j->yMotion = j->zMotion = M::Locked;
    j->angularZMotion = M::Limited;
    // Wide enough to leave the 45 degree target free at first; the second row later lowers it to
    // 10, and the body must be pushed back from 45.
    j->angularZLimit.limit = 60;
    j->rotationDriveMode = physics::RotationDriveMode::Slerp;
    j->slerpDrive.positionSpring = r.springBefore;
    j->slerpDrive.positionDamper = 20;
    j->targetRotation = Quat::Euler(0, 0, 45);
    Steps(200);
    // Angle gives the size of the turn without its sign, so the later target of -30 is expected as
    // 30.
    EXPECT_NEAR(Angle(Quat::Identity(), rb->object().rotation()), r.angleBefore, 2.5f) << r.why;
    r.change(*j);
    rb->WakeUp();  // settled bodies sleep, and a joint's settings do not wake them
    Steps(200);
    EXPECT_NEAR(Angle(Quat::Identity(), rb->object().rotation()), r.angleAfter, 2.5f) << r.why;
  }
}

TEST_F(JointsTest, FixedJointCarriesTheConnectedBody) {
  Floor();
  Rigidbody* a = Box("A", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* b = Box("B", {0, 3.6f, 0}, {0.3f, 0.3f, 0.3f});
  b->object().AddComponent<physics::FixedJoint>()->connectedBody = a;
  Steps(150);
  EXPECT_NEAR(a->position().y, 0.25f, 0.05f);
  // The boxes start with a 0.2 m gap between them. Without the joint B would drop onto A and sit
  // only 0.4 above its centre, so 0.6 shows that the joint holds.
  EXPECT_NEAR(b->position().y - a->position().y, 0.6f, 0.02f);
}

}  // namespace

namespace {

class BreakTorqueTest : public testing_support::PhysicsFixture {};

TEST_F(BreakTorqueTest, FixedJointBreaksWhenTheTorqueAtItsAnchorPassesBreakTorque) {
  // A 1 kg beam, 1 m long, held level at one end: the anchor carries m g × 0.5 m.
  const float torque = 1 * 9.81f * 0.5f;
  struct Row {
    float breakTorque;
    bool breaks;
    const char* why;
  } rows[] = {
      {torque * 0.5f, true, "half the torque it must carry"},
      {torque * 2, false, "twice the torque it carries"},
  };
  float z = 0;
  for (const Row& r : rows) {
    Rigidbody* beam = Box(r.why, {0.5f, 5, z}, {1, 0.1f, 0.1f});
    z += 3;
    auto* j = beam->object().AddComponent<physics::FixedJoint>();
    // The beam's left end, at world x = 0, half a metre from its centre of mass.
    j->anchor = {-0.5f, 0, 0};
    j->breakTorque = r.breakTorque;
    auto* rec = beam->object().AddComponent<EventRecorder>();
    Steps(20);
    EXPECT_EQ(rec->Count("break"), r.breaks ? 1 : 0) << r.why;
    // Only the joint that held is read, because a broken one has been removed from its object.
    if (!r.breaks) {
      EXPECT_NEAR(j->currentTorque().Length(), torque, torque * 0.05f) << r.why;
      EXPECT_NEAR(j->currentForce().Length(), 9.81f, 0.3f) << r.why;
    }
  }
}

}  // namespace
