// The timed bubble's template "Bubble" (MergeDatas.json's prefabBubble): a clear,
// wobbling shell with a highlight, the part's model inside it, a countdown above it
// (two rings and the seconds, on a small world canvas facing the camera) and a burst
// of droplets for the pop. Authored values: 60 s to live, not saved with the grid.
#pragma once

#include "platform/scene/Scene.h"

namespace content {

platform::Template BubbleTemplate();
// Registers "Bubble" with the merge catalogue's item templates.
void RegisterBubbleTemplate();

}  // namespace content
