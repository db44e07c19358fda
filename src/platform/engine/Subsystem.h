#pragma once
// A platform part that the engine calls at fixed points of every frame
// (physics, input, rendering, audio). Called in the order they were added.
namespace engine {

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // After the scene switch and the main-thread queue, before Start and the physics steps.
  virtual void BeginFrame() {}
  // Once per fixed step, after every component's FixedUpdate.
  virtual void PhysicsStep(float /*dt*/) {}
  // After LateUpdate: draw the frame.
  virtual void Render() {}
  // Last thing of the frame, after destruction.
  virtual void EndFrame() {}
};

}  // namespace engine
