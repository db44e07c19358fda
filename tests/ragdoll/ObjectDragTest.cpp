// The finger drag of props: only "HitObject" props are picked, a pick without a
// body shows no line and pulls nothing, and the bottom band and a release leave
// no pull behind.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "ragdoll/DragHandlerObject.h"
#include "ragdoll/GetCloseObject.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

// Runs the finger drag with simulated touches. Drag() puts a picker, a drag handler and a line
// renderer on one object, and the tests send touch down, move and up, then read the picked
// collider, the line, the measured force and how far the prop moved. Drag() also fills picker_, so
// call it before reading that field, and again after the world is rebuilt.
class ObjectDragTest : public testing_support::RagdollFixture {
 protected:
  // The object stays inactive until its links are set, so the handler does not run with a missing
  // line or picker.
  DragHandlerObject* Drag() {
    engine::Object* o = Create("ObjectDrag");
    o->SetActive(false);
    picker_ = o->AddComponent<GetCloseObject>();
    picker_->objectRadius = 1;
    auto* d = o->AddComponent<DragHandlerObject>();
    d->lineRenderer = o->AddComponent<render::LineRenderer>();
    d->_getCloseJoint = picker_;
    o->SetActive(true);
    return d;
  }
  GetCloseObject* picker_ = nullptr;
};

TEST_F(ObjectDragTest, OnlyHardPropsWithABodyArePulledTowardTheFinger) {
  struct Row {
    const char* why;
    const char* layer;
    bool hasBody;
    bool picked, pulled;
  };
  const Row rows[] = {
      {"hard prop", "HitObject", true, true, true},
      {"hard prop without a body", "HitObject", false, true, false},
      {"drag-only prop", "DragOnly", true, false, false},
      {"puppet bone", "Ragdoll", true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // The world is rebuilt for each row, so a prop from an earlier row cannot be picked. Pointers
    // from the previous row are dead after this.
    TearDown();
    SetUp();
    DragHandlerObject* drag = Drag();
    // Mass 0 stands for a prop without a body.
    engine::Object* prop = Box("Prop", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, r.layer, r.hasBody ? 1.0f : 0.0f, true);
    Steps(1);
    TouchDown(ScreenOf(prop->position()));
    EXPECT_EQ(picker_->nearbyJointCollider.get() != nullptr, r.picked);
    for (int i = 0; i < 10; ++i) TouchMove(ScreenOf({2, 1, 0}));
    EXPECT_EQ(drag->lineRenderer->enabled, r.pulled);
    EXPECT_EQ(prop->position().x > 0.05f, r.pulled);
    if (r.picked) {
      EXPECT_GT(drag->forceApplied(), 0) << "the pull is measured even without a body";
    }
    TouchUp();
    EXPECT_EQ(drag->forceApplied(), 0);
    EXPECT_FALSE(drag->lineRenderer->enabled);
  }
}

TEST_F(ObjectDragTest, AfterAReleaseOnlyANewPickPullsAndTheBottomBandPicksNothing) {
  DragHandlerObject* drag = Drag();
  engine::Object* prop = Box("Prop", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, "HitObject", 1, true);
  Steps(1);
  TouchDown(ScreenOf(prop->position()));
  TouchMove(ScreenOf({0.5f, 1, 0}));
  TouchUp();
  // Motion left over from the first drag would look like a pull in the drift check below.
  prop->GetComponent<physics::Rigidbody>()->SetVelocity({});
  // A touch in the bottom tenth keeps the old pick but its distance is the largest float.
  TouchDown({640, 0.05f * float(ScreenHeight())});
  EXPECT_EQ(picker_->nearbyJointCollider.get(), prop->GetComponent<physics::Collider>());
  // Read after the first drag, which may already have moved the prop, so the check compares
  // against this rather than 0.
  const float x = prop->position().x;
  for (int i = 0; i < 10; ++i) TouchMove(ScreenOf({3, 1, 0}));
  EXPECT_FALSE(drag->lineRenderer->enabled);
  EXPECT_NEAR(prop->position().x, x, 0.01f) << "no pull without a new pick";
  TouchUp();
}

}  // namespace
