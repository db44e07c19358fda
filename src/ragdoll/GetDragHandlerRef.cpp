/*
 * Registers the handler reference and puppet number as named fields and adds no behaviour.
 */
#include "ragdoll/GetDragHandlerRef.h"

#include "ragdoll/DragHandler.h"

RG_COMPONENT(GetDragHandlerRef)

void GetDragHandlerRef::Describe(engine::TypeBuilder<GetDragHandlerRef>& t) {
  t.Field("_dragHandler", &GetDragHandlerRef::_dragHandler).Field("RagdollNo", &GetDragHandlerRef::RagdollNo);
}
