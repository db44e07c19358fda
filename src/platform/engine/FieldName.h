#pragma once
// A field described by its member, with the key spelled once: the key is the
// member's name, letter for letter. Inside a description, `Self` names the type
// that declares the member:
//
//   static void Fields(V& v) {
//     using Self = Placement;
//     v(RG_FIELD(AdStatus));   // same as v("AdStatus", &Placement::AdStatus)
//   }
//
// The member is reached through a pointer to member, never through a byte
// offset, so it holds for every class, standard-layout or not.
#define RG_FIELD(member) #member, &Self::member
