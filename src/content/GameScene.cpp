#include "content/GameScene.h"

#include "content/BattleRig.h"
#include "content/Forge.h"
#include "content/GameFlow.h"
#include "content/HomeBoard.h"
#include "content/HomeHud.h"
#include "content/Services.h"

#include "foundation/DataManager.h"
#include "foundation/GameLayers.h"
#include "foundation/ResourcesManager.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"

namespace content {

using namespace platform;

Status BuildGameScene(Scene& scene) {
    // Without its catalogue the game would show an empty grid and save it over the
    // player's parts: a damaged installation does not start.
    if (const std::string& damage = Quavel::SO_MergeDatas::Damage(); !damage.empty())
        return Status::Error("the installation is damaged: " + damage);
    Quavel::QVBehaviour::ResetRegistry();
    Quavel::GameLayers::Register();  // the game's layer names, before anything looks one up
    BuildServices(scene);            // the service hub first: every later component finds it
    // The game's managers come first so that every later component finds them.
    Node* managers = scene.CreateNode("Managers");
    managers->AddComponent<Quavel::DataManager>();
    auto* resources = managers->AddComponent<Quavel::ResourcesManager>();
    // Map0 .. Map7: the levels play them in order, then draw among Map1 .. Map7 (the
    // first arena is the gentle one, kept for a new player).
    resources->numberMaps = int(Resources::List("Maps").size());
    resources->ignoreFirstMapRandom = 1;
    if (resources->numberMaps < 1)
        return Status::Error("no arena maps in " + Resources::Root() + "/Maps");
    // Game first among the game components (they find GAME in their creation step),
    // with the camera rig and the player; the board, forge and header; then the chest,
    // effects and screens, and Game's references. Game enters Home on its first frame.
    BuildFlowRig(scene);
    if (Status st = BuildHomeBoard(scene); !st) return st;
    BuildHomeForge(scene);
    Node* hud = BuildHomeHud(scene);
    if (Status st = BuildFlow(scene, hud); !st) return st;
    BuildBattle(scene);  // the player's body and shot, the sticks, the arenas
    return Status::Ok();
}

}  // namespace content
