// The process-wide Safe Mode switch for VST plug-ins: on while Safe Mode holds them
// off for this run. The engine core sets it; the scene reader, the effect units and
// the VST bridge read it without a lock.
#pragma once

namespace corvalith::vsthost {

void set_vsts_disabled(bool disabled);
[[nodiscard]] bool vsts_disabled();

}  // namespace corvalith::vsthost
