#pragma once
// Sits on a character's root and names the DragHandler that drags and kills it;
// the bones' damage watchers find it at creation.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class GetDragHandlerRef : public engine::Component {
 public:
  // The handler that drags and kills this character.
  engine::Ref<DragHandler> _dragHandler;
  // The character's puppet number; no behaviour reads it.
  int RagdollNo = 0;

  static void Describe(engine::TypeBuilder<GetDragHandlerRef>& t);
};
