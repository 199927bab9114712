// Puts a model's node hierarchy into the scene below the node that shows it, so that animators
// can move its joints and parts by name like any other nodes, and the renderer can read where
// they are. Nodes already there with the right names (a copied template's) are reused.
#pragma once

#include <vector>

#include "engine/model/ModelData.h"

namespace engine {

class SceneNode;

// Only models that move inside need scene nodes: those with clips or skins.
bool modelNeedsNodes(const ModelData& model);
// Fills `out` with one scene node for each model node (by index), set to its rest transform;
// leaves it empty for an owner in no scene (a template's own nodes never run).
void buildModelNodes(SceneNode& owner, const ModelData& model, std::vector<SceneNode*>& out);

}  // namespace engine
