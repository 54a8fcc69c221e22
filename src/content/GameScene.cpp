#include "content/GameScene.h"

#include "content/ArenaBuilder.h"
#include "content/BattleRig.h"
#include "content/Forge.h"
#include "content/GameFlow.h"
#include "content/HomeBoard.h"
#include "content/HomeHud.h"
#include "content/Services.h"
#include "platform/json/Json.h"

#include "forge/SO_Stats.h"
#include "foundation/DataManager.h"
#include "foundation/GameLayers.h"
#include "foundation/ResourcesManager.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"

namespace content {

using namespace platform;

namespace {

// What the game cannot run without, checked before anything is built: "" when whole.
// - the merge catalogue: the grid would show empty and be saved over the player's parts;
// - the stats table: every tank would have 0 HP and every battle be lost;
// - Map0, the arena every broken map gives way to: its battle would never end;
// - the English table, the fallback of every text: the screens would show raw keys.
std::string InstallationDamage() {
    if (const std::string& damage = Quavel::SO_MergeDatas::Damage(); !damage.empty()) return damage;
    if (std::string damage = Quavel::SO_Stats::Damage(); !damage.empty()) return damage;
    auto map0 = Resources::LoadJson("Maps/Map0");
    if (!map0) return "assets/Maps/Map0.json: missing or not valid JSON";
    if (std::string fault = ValidateArena(*map0); !fault.empty())
        return "assets/Maps/Map0.json: field " + fault;
    if (!map0->at("enemies").is_array() || map0->at("enemies").empty())
        return "assets/Maps/Map0.json: field 'enemies': needs at least one (the battle would never "
               "end)";
    auto english = Resources::LoadJson("I18n/EN");
    if (!english || !english->is_object() || english->empty())
        return "assets/I18n/EN.json: missing, not valid JSON or not an object of key -> text";
    return "";
}

}  // namespace

Status BuildGameScene(Scene& scene) {
    // A damaged installation does not start: one line says what is wrong.
    if (const std::string damage = InstallationDamage(); !damage.empty())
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
    BuildSaveWarning(scene);
    return Status::Ok();
}

}  // namespace content
