/*
 * Builds the tank's node tree in code: a root with a BasicTank, four part nodes and a muzzle
 * point. The template's callback creates each part node, places it and has AddPartModels fill it
 * with models, one AddModel call apiece. Last, the BasicTank receives pointers to the finished
 * nodes.
 */
#include "content/TankTemplate.h"

#include "forge/StatHolder.h"
#include "forge/Tank.h"
#include "platform/render/Model.h"

#include <string>

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// One string serves as node name, model path and stats key: "Canon3" loads "Models/Canon3" and
// looks up the row "Canon3". All three must therefore agree for a new model.
Node* AddModel(Node& part, const std::string& name) {
    Node* model = part.scene().CreateNode(name, &part);
    AttachModel(*model, "Models/" + name);
    auto* holder = model->AddComponent<StatHolder>();
    holder->stat = SO_Stats::Find(name);
    return model;
}

}  // namespace

void AddPartModels(Node& part, std::string_view model, bool withStarter) {
    std::string base(model);
    if (withStarter) AddModel(part, base + "Starter");
    for (int t = 0; t < kPartTiers; ++t) AddModel(part, base + std::to_string(t));
    // Child 0 keeps its active state, and everything after it is switched off. Without a starter,
    // child 0 is tier 0, so tier k sits at child k instead of k + 1.
    for (int i = 1; i < part.childCount(); ++i) part.GetChild(i)->SetActive(false);
}

const Template& TankConstructionTemplate() {
    // Constructed on the first call and shared afterwards, so the returned reference stays valid
    // between calls.
    static const Template t{"TankConstruction", [](Node& root) {
                                Scene& s = root.scene();
                                auto* tank = root.AddComponent<BasicTank>();
                                Node* bottom = s.CreateNode("bottom", &root);
                                bottom->SetLocalPosition(kBottomPos);
                                AddPartModels(*bottom, "Body", true);
                                Node* wheels = s.CreateNode("wheels", &root);
                                wheels->SetLocalPosition(kWheelsPos);
                                AddPartModels(*wheels, "Wheels", true);
                                Node* head = s.CreateNode("head", &root);
                                head->SetLocalPosition(kHeadPos);
                                AddPartModels(*head, "Head", true);
                                Node* canon = s.CreateNode("canon", &root);
                                canon->SetLocalPosition(kCanonPos);
                                AddPartModels(*canon, "Canon", true);
                                Node* muzzle = s.CreateNode("spawnBullet", &root);
                                muzzle->SetLocalPosition(kMuzzlePos);
                                tank->head = head;
                                tank->canon = canon;
                                tank->bottom = bottom;
                                tank->wheels = wheels;
                                tank->spawnBullet = muzzle;
                            }};
    return t;
}

}  // namespace content
