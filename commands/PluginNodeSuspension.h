#pragma once
// Freezing every simulating and recording node of the plug-in around work that rewires or
// reads many nodes, and bringing them back. The flag lines and the nodeState changes go on the
// caller's modifier, so they belong to the caller's undo.
#include <maya/MDGModifier.h>
#include <maya/MTypeId.h>

namespace kx::commands {

enum class SuspendScope { AllNodes, DagNodesOnly };

// Type ids of plug-in nodes that the set-up commands recognise but do not build.
extern const MTypeId kDamageObjectId;
extern const MTypeId kGlueObjectId;
extern const MTypeId kRigidBodyId;

void suspendPluginNodes(MDGModifier& modifier, SuspendScope scope);
void resumePluginNodes(MDGModifier& modifier, SuspendScope scope);

} // namespace kx::commands
