/*
 * Ties the engine-wide time scale to the panel's enabled state.
 */
#include "ads/NetCheckPanel.h"

#include "platform/engine/Time.h"

void NetCheckPanel::OnEnable() { engine::Time::SetTimeScale(0); }

void NetCheckPanel::OnDisable() { engine::Time::SetTimeScale(1); }

RG_COMPONENT(NetCheckPanel)
