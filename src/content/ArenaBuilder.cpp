/*
 * Checks an arena's JSON description and turns it into a subtree of scene nodes. ValidateArena
 * walks the fields with a JsonReader and reports the first fault; BuildArena then reads the same
 * JSON directly, so it depends on that check having passed. Building goes from the floor and walls
 * through props and trees to the spawn points and enemies, all below one offset "Arena" node.
 * Enemy tanks themselves come from a factory kept in the engine context, which has to be set
 * before an arena is built. InstallArenaBuilder hooks both halves into the map asset.
 */
#include "content/ArenaBuilder.h"

#include "battle/ArenaLook.h"
#include "battle/DestroyTree.h"
#include "battle/Map.h"
#include "foundation/AssetTypes.h"
#include "foundation/GameLayers.h"
#include "foundation/MapAsset.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace content {

using namespace platform;
using Quavel::DestroyTree;
using Quavel::Map;

namespace {

// Installed in the current engine context.
struct EnemyFactorySlot {
    EnemyFactory factory;
};
// Returns a reference, so SetEnemyFactory assigns through it and BuildArena tests it for
// emptiness. Both must run under the same current engine, or the builder sees a different slot.
EnemyFactory& Factory() {
    return Engine::Current().Get<EnemyFactorySlot>().factory;
}

// ---- reading ----

bool IsNumberArray(const Json& j, size_t n) {
    // The length must match exactly: four numbers where three are wanted are refused, not cut
    // short.
    if (!j.is_array() || j.size() != n) return false;
    for (auto& v : j)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}
// The fallback replaces the whole vector; one bad component discards the other two as well.
vec3 V3(const Json& j, vec3 fallback) {
    if (!IsNumberArray(j, 3)) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
// Colours in the data have no alpha: it is set to 1, and a four-number array yields the fallback.
vec4 Color(const Json& j, vec4 fallback) {
    if (IsNumberArray(j, 3)) return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1};
    return fallback;
}
// A floor position [x, z] at height 0.
vec3 Floor(const Json& j) {
    // The second number becomes z, so [3, -7] gives (3, 0, -7). There is no check here; the caller
    // must pass a validated pair.
    return {j[0].get<float>(), 0.f, j[1].get<float>()};
}
float Num(const Json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<float>() : fallback;
}

// Every field the builder reads, checked once when the map is loaded (JsonReader,
// quiet: the loader names the file). The builder then reads without a fault: a wrong
// kind of value here used to abort the game when the arena was built.
// Limits: the floor is 10 to 400 m a side; places on it (spawn points, enemies, their
// way points, trees) lie on the floor; props may stand up to 20 m past its edge (the
// scenery round it); a heading is within +-3600 degrees; difficulty is 0 to 7.
constexpr float kMinFloor = 10.f, kMaxFloor = 400.f, kPropMargin = 20.f, kMaxHeading = 3600.f;
constexpr int kMaxDifficulty = 7;

// Serves both spawn points and enemies, which differ in `enemies` (way points are read too).
// `half` is half the floor's size, the floor being centred on the origin. It stops at the first
// fault, which stays recorded in the reader.
bool CheckPlaces(JsonReader& r, const char* field, bool needOne, bool enemies, vec2 half) {
    if (!r.IsArray(field, true)) return false;
    JsonReader list = r.Child(field);
    if (needOne && list.Size() == 0) return r.Fail(field, "needs at least one entry");
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader e = list.Element(i);
        if (!e.IsObjectHere()) return false;
        float xz[2];
        const float reach = std::max(half.x, half.y);
        if (!e.Numbers("position", xz, 2, 2, -reach, reach, true)) return false;
        // The range given to Numbers is the longer half for both axes, so each axis is checked
        // again here. On a 40 by 100 floor `reach` is 50: [30, 10] passes the first test but fails
        // this one, as 30 is more than 20.
        if (std::fabs(xz[0]) > half.x || std::fabs(xz[1]) > half.y)
            return e.Fail("position", "off the floor");
        float heading = 0;
        if (!e.Optional("heading", heading, -kMaxHeading, kMaxHeading)) return false;
        if (!enemies) continue;
        // The route is optional; BuildArena gives an enemy without one a single way point at its
        // own position.
        if (!e.IsArray("wayPoints", false)) return false;
        JsonReader w = e.Child("wayPoints");
        for (size_t k = 0; k < w.Size(); ++k) {
            JsonReader p = w.Element(k);
            if (!p.NumbersHere(xz, 2, 2, -reach, reach)) return false;
            if (std::fabs(xz[0]) > half.x || std::fabs(xz[1]) > half.y)
                return p.Fail("", "off the floor");
        }
    }
    return true;
}

// Trees may be absent altogether, but each one listed needs a position on the floor, tested per
// axis as in CheckPlaces.
bool CheckTrees(JsonReader& r, vec2 half) {
    if (!r.IsArray("trees", false)) return false;
    JsonReader list = r.Child("trees");
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader t = list.Element(i);
        if (!t.IsObjectHere()) return false;
        float xz[2];
        const float reach = std::max(half.x, half.y);
        if (!t.Numbers("position", xz, 2, 2, -reach, reach, true)) return false;
        if (std::fabs(xz[0]) > half.x || std::fabs(xz[1]) > half.y)
            return t.Fail("position", "off the floor");
        std::string kind;
        if (!t.OneOf("kind", kind,
                     {"pine", "snowpine", "round", "autumn", "palm", "cactus", "dead", "birch"},
                     false))
            return false;
        float scale = 1;
        if (!t.Optional("scale", scale, -1e6f, 1e6f)) return false;  // outside 0.1..10: 1
    }
    return true;
}

// An absent colour passes, because the builder has a default for it; a present one needs exactly
// three numbers from 0 to 1.
bool CheckColor(JsonReader& r, const char* key) {
    float c[3];
    return !r.Has(key) || r.Numbers(key, c, 3, 3, 0.f, 1.f, true) > 0;
}

bool CheckProps(JsonReader& r, vec2 half) {
    if (!r.IsArray("props", false)) return false;
    JsonReader list = r.Child("props");
    // One limit for all three axes, height included, taken from the longer side: a 56 by 56 floor
    // allows 28 + 20 = 48 m either way, a 40 by 100 floor allows 70 m.
    const float reach = std::max(half.x, half.y) + kPropMargin;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader p = list.Element(i);
        if (!p.IsObjectHere()) return false;
        std::string text;
        if (p.Has("shape")) {
            PrimitiveShape shape;
            if (!p.Required("shape", text)) return false;
            if (!ParsePrimitiveShape(text, shape))
                return p.Fail("shape", "'" + Excerpt(text) + "' is not a shape");
        }
        if (!p.Optional("name", text)) return false;
        float v[3];
        if (p.Has("position") && !p.Numbers("position", v, 3, 3, -reach, reach, true)) return false;
        if (p.Has("rotation") && !p.Numbers("rotation", v, 3, 3, -kMaxHeading, kMaxHeading, true))
            return false;
        // The lower limit rules out zero and negative scales, so no prop is flattened or mirrored;
        // the upper one is 800, twice the longest floor side.
        if (p.Has("scale") && !p.Numbers("scale", v, 3, 3, 0.01f, 2.f * kMaxFloor, true))
            return false;
        if (!CheckColor(p, "color")) return false;
        float emissive = 0;
        if (!p.Optional("emissive", emissive, 0.f, 1.f)) return false;
        bool flag = false;
        if (!p.Optional("ground", flag) || !p.Optional("solid", flag)) return false;
    }
    return true;
}

bool CheckArena(JsonReader& r) {
    if (!r.IsObjectHere()) return false;
    // Must stay equal to the default size in BuildFloor: places are checked against this floor but
    // built on that one. The size is read before the lists because their limits derive from it.
    float size[2] = {56, 56};
    if (r.Has("size") && !r.Numbers("size", size, 2, 2, kMinFloor, kMaxFloor, true)) return false;
    const vec2 half(size[0] / 2, size[1] / 2);
    int difficulty = 0;
    if (!r.Optional("difficulty", difficulty, 0, kMaxDifficulty)) return false;
    std::string text;
    if (!r.Optional("name", text) || !r.Optional("title", text)) return false;
    if (!CheckColor(r, "ground") || !CheckColor(r, "wall")) return false;
    if (r.Has("sky")) {
        if (!r.IsArray("sky", true)) return false;
        JsonReader sky = r.Child("sky");
        if (sky.Size() != 2) return r.Fail("sky", "expected [[r, g, b], [r, g, b]]");
        float c[3];
        for (size_t i = 0; i < 2; ++i)
            if (!sky.Element(i).NumbersHere(c, 3, 3, 0.f, 1.f)) return false;
    }
    if (r.Has("sun")) {
        if (!r.IsObject("sun", true)) return false;
        JsonReader sun = r.Child("sun");
        float intensity = 0;
        if (!CheckColor(sun, "color") || !sun.Optional("intensity", intensity, 0.f, 2.f))
            return false;
    }
    // The checks run in this order and stop at the first failure, so a bad spawn point hides any
    // fault in the enemies, trees or props.
    return CheckPlaces(r, "spawnPoints", true, false, half) &&
           // An arena without enemies could never be won: refused like a broken one.
           CheckPlaces(r, "enemies", true, true, half) && CheckTrees(r, half) &&
           CheckProps(r, half);
}

// ---- building ----

Node* Prim(Node* parent, const std::string& name, PrimitiveShape shape, vec3 pos, vec3 rot,
           vec3 size, vec4 color, int segments = 0) {
    Node* n = parent->scene().CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalEulerAngles(rot);
    n->SetLocalScale(size);
    auto* r = n->AddComponent<MeshRenderer>();
    // A rounded box gets a mesh made for this size, and the node's scale applies as well; changing
    // the scale later would leave the mesh fitted to the old size. `segments` matters only for the
    // other shapes.
    r->mesh = shape == PrimitiveShape::RoundedBox ? Mesh::RoundedBoxFor(size, 0.12f)
                                                  : Mesh::Primitive(shape, segments);
    r->material()->color = color;
    return n;
}

// Shapes other than the sphere get a box, so a cylinder or cone prop collides at the corners of
// its box, outside what is drawn. The radius of 0.5 is that of a sphere one unit across, which the
// node's scale then enlarges.
void AddCollider(Node* n, PrimitiveShape shape) {
    if (shape == PrimitiveShape::Sphere)
        n->AddComponent<SphereCollider>()->SetRadius(0.5f);
    else
        n->AddComponent<BoxCollider>();  // the unit cube, scaled with the node
}

constexpr vec4 kBark{0.42f, 0.29f, 0.18f, 1};

// The tree's look; its node keeps an identity rotation (the fall turns it locally),
// so the variety of headings lives on this child.
void TreeLook(Node* look, const std::string& kind) {
    using P = PrimitiveShape;
    if (kind == "pine" || kind == "snowpine") {
        const bool snow = kind == "snowpine";
        vec4 green = snow ? vec4(0.16f, 0.36f, 0.30f, 1) : vec4(0.16f, 0.45f, 0.22f, 1);
        // Parts are placed by their centres, in metres at tree scale 1 with the floor at y 0: a
        // trunk 1.2 high sits at 0.6 so that its foot touches the floor.
        Prim(look, "Trunk", P::Cylinder, {0, 0.6f, 0}, {}, {0.4f, 1.2f, 0.4f}, kBark, 8);
        Prim(look, "Cone0", P::Cone, {0, 1.9f, 0}, {}, {2.5f, 1.9f, 2.5f}, green, 8);
        Prim(look, "Cone1", P::Cone, {0, 2.9f, 0}, {}, {1.9f, 1.7f, 1.9f}, green * 1.08f, 8);
        Prim(look, "Cone2", P::Cone, {0, 3.8f, 0}, {}, {1.2f, 1.4f, 1.2f}, green * 1.15f, 8);
        if (snow) {
            Prim(look, "Snow1", P::Cone, {0, 3.25f, 0}, {}, {1.15f, 1.0f, 1.15f},
                 {0.93f, 0.96f, 1.0f, 1}, 8);
            Prim(look, "Snow2", P::Cone, {0, 4.2f, 0}, {}, {0.7f, 0.7f, 0.7f},
                 {0.96f, 0.98f, 1.0f, 1}, 8);
        }
    } else if (kind == "round" || kind == "autumn" || kind == "birch") {
        vec4 leaf = kind == "autumn"  ? vec4(0.92f, 0.45f, 0.14f, 1)
                    : kind == "birch" ? vec4(0.55f, 0.78f, 0.32f, 1)
                                      : vec4(0.25f, 0.58f, 0.24f, 1);
        vec4 bark = kind == "birch" ? vec4(0.92f, 0.92f, 0.88f, 1) : kBark;
        Prim(look, "Trunk", P::Cylinder, {0, 1.0f, 0}, {}, {0.42f, 2.0f, 0.42f}, bark, 8);
        Prim(look, "Crown", P::Sphere, {0, 2.9f, 0}, {}, {2.6f, 2.3f, 2.6f}, leaf, 10);
        Prim(look, "Crown2", P::Sphere, {0.7f, 2.5f, 0.3f}, {}, {1.5f, 1.3f, 1.5f}, leaf * 0.9f, 8);
        if (kind == "autumn")
            Prim(look, "Crown3", P::Sphere, {-0.6f, 3.4f, -0.2f}, {}, {1.4f, 1.2f, 1.4f},
                 {0.85f, 0.25f, 0.12f, 1}, 8);
    } else if (kind == "palm") {
        Prim(look, "Trunk", P::Cylinder, {0.25f, 2.0f, 0}, {0, 0, -8}, {0.32f, 4.0f, 0.32f},
             {0.6f, 0.45f, 0.28f, 1}, 8);
        // Five fronds, 72 degrees apart, fill the circle. Each has its own pivot, so the yaw
        // swings the leaf round the trunk while the leaf keeps the same outward offset and 25
        // degree droop. The pivot stands at the leaning trunk's top: 2 m from its centre at 8
        // degrees is about (0.28, 1.98), which added to (0.25, 2.0) gives roughly (0.5, 4.0).
        for (int i = 0; i < 5; ++i) {
            Node* leafRoot = look->scene().CreateNode("Frond", look);
            leafRoot->SetLocalPosition({0.5f, 4.0f, 0});
            leafRoot->SetLocalEulerAngles({0, i * 72.f, 0});
            Prim(leafRoot, "Leaf", P::Box, {0, -0.25f, 0.9f}, {25, 0, 0}, {0.5f, 0.08f, 1.9f},
                 {0.22f, 0.6f, 0.2f, 1});
        }
        Prim(look, "Nuts", P::Sphere, {0.45f, 3.85f, 0}, {}, {0.45f, 0.35f, 0.45f},
             {0.45f, 0.3f, 0.15f, 1}, 6);
    } else if (kind == "cactus") {
        vec4 g{0.32f, 0.6f, 0.3f, 1};
        Prim(look, "Stem", P::Cylinder, {0, 1.3f, 0}, {}, {0.65f, 2.6f, 0.65f}, g, 8);
        Prim(look, "Top", P::Sphere, {0, 2.6f, 0}, {}, {0.65f, 0.5f, 0.65f}, g, 8);
        // Each arm is a cylinder laid on its side with an upright one at its outer end. This one
        // spans x -0.85 to -0.25 and so ends inside the stem, which reaches -0.325; a shorter arm
        // would leave a gap.
        Prim(look, "ArmL", P::Cylinder, {-0.55f, 1.6f, 0}, {0, 0, 90}, {0.4f, 0.6f, 0.4f}, g, 8);
        Prim(look, "ArmLUp", P::Cylinder, {-0.8f, 2.0f, 0}, {}, {0.4f, 0.9f, 0.4f}, g, 8);
        Prim(look, "ArmR", P::Cylinder, {0.5f, 1.1f, 0}, {0, 0, 90}, {0.36f, 0.5f, 0.36f}, g, 8);
        Prim(look, "ArmRUp", P::Cylinder, {0.72f, 1.45f, 0}, {}, {0.36f, 0.7f, 0.36f}, g, 8);
        Prim(look, "Flower", P::Sphere, {0, 2.88f, 0}, {}, {0.25f, 0.2f, 0.25f},
             {0.95f, 0.4f, 0.55f, 1}, 6);
    } else {  // dead
        // Also the look of any kind not named above, though CheckTrees lets only the listed names
        // through. A new kind needs both a branch here and an entry there.
        vec4 b{0.36f, 0.3f, 0.27f, 1};
        Prim(look, "Trunk", P::Cylinder, {0, 1.5f, 0}, {}, {0.4f, 3.0f, 0.4f}, b, 6);
        Prim(look, "Branch0", P::Cylinder, {0.45f, 2.4f, 0}, {0, 0, -50}, {0.2f, 1.3f, 0.2f}, b, 6);
        Prim(look, "Branch1", P::Cylinder, {-0.4f, 2.0f, 0.1f}, {0, 0, 45}, {0.18f, 1.1f, 0.18f}, b,
             6);
        Prim(look, "Branch2", P::Cylinder, {0, 3.1f, 0.3f}, {35, 0, 0}, {0.15f, 0.9f, 0.15f}, b, 6);
    }
}

// The root carries the collider, the scale and DestroyTree, while the shapes hang below "Look".
// `index` supplies both the name and the heading.
void BuildTree(Node* parent, const Json& t, int index) {
    Scene& s = parent->scene();
    std::string kind = t.value("kind", std::string("pine"));
    float scale = Num(t, "scale", 1.f);
    // An unusable scale is replaced, not clamped: 12 becomes 1, not 10. The negated comparison
    // also catches NaN; exactly 0.1 becomes 1, while exactly 10 is kept.
    if (!(scale > 0.1f) || scale > 10.f) scale = 1.f;
    Node* tree = s.CreateNode("Tree " + std::to_string(index), parent);
    tree->SetLocalPosition(Floor(t["position"]));
    tree->SetLocalScale(vec3(scale));
    Node* look = s.CreateNode("Look", tree);
    // Headings are spread by index rather than by chance, so a map looks the same on each build:
    // trees 0 to 3 get 0, 137, 274 and 51 degrees (411 - 360).
    look->SetLocalEulerAngles({0, float((index * 137) % 360), 0});
    TreeLook(look, kind);
    auto* box = tree->AddComponent<BoxCollider>();
    // One box for every kind, raised by half its height so that it starts at the floor. It is
    // narrower than most crowns (a pine's lowest cone is 2.5 wide), so the outer foliage does not
    // collide. It grows with the root: at scale 2 it is 8.4 high.
    box->SetSize({1.3f, 4.2f, 1.3f});
    box->SetCenter({0, 2.1f, 0});
    tree->AddComponent<DestroyTree>();
}

// Every field has a default: an empty object becomes a grey, solid unit cube at the arena's
// centre, its lower half sunk in the floor because the position is the prop's centre.
void BuildProp(Node* parent, const Json& p, int index) {
    PrimitiveShape shape = PrimitiveShape::Box;
    if (p.contains("shape") && p["shape"].is_string())
        ParsePrimitiveShape(p["shape"].get<std::string>(), shape);
    vec3 size = V3(p.value("scale", Json()), vec3(1));
    Node* n =
        Prim(parent, p.value("name", "Prop " + std::to_string(index)), shape,
             V3(p.value("position", Json()), vec3(0)), V3(p.value("rotation", Json()), vec3(0)),
             size, Color(p.value("color", Json()), vec4(0.6f, 0.6f, 0.6f, 1)),
             shape == PrimitiveShape::Sphere ? 10 : 0);
    n->GetComponent<MeshRenderer>()->material()->emissive =
        std::clamp(Num(p, "emissive", 0.f), 0.f, 1.f);
    // `ground` wins over `solid`: a prop with "ground" true keeps its collider even if "solid" is
    // false. The ground layer also keeps it out of the enemy sensors' overlap query.
    if (p.value("ground", false)) {
        n->tag = std::string(Quavel::Tags::Ground);
        n->layer = Quavel::GameLayers::kGround;
        AddCollider(n, shape);
    } else if (p.value("solid", true)) {
        AddCollider(n, shape);
    }
}

void BuildFloor(Node* root, const Json& map) {
    Scene& s = root->scene();
    float w = 56, d = 56;
    // The limits repeat those of CheckArena, so they have to change together.
    if (map.contains("size") && IsNumberArray(map["size"], 2)) {
        w = std::clamp(map["size"][0].get<float>(), 10.f, 400.f);
        d = std::clamp(map["size"][1].get<float>(), 10.f, 400.f);
    }
    vec4 groundColor = Color(map.value("ground", Json()), vec4(0.45f, 0.68f, 0.33f, 1));
    // The slab is 1 m thick and centred at -0.5, which puts its top at y 0, the height Floor gives
    // to everything placed on it. The skirt's top, at -1.0, meets the slab's underside.
    Node* ground =
        Prim(root, "Ground", PrimitiveShape::Box, {0, -0.5f, 0}, {}, {w, 1, d}, groundColor);
    ground->tag = std::string(Quavel::Tags::Ground);
    ground->layer = Quavel::GameLayers::kGround;
    ground->AddComponent<BoxCollider>();
    // A skirt below the floor's edge, so the arena reads as a raised board.
    Prim(root, "Skirt", PrimitiveShape::Box, {0, -1.6f, 0}, {}, {w + 1.2f, 1.2f, d + 1.2f},
         groundColor * vec4(0.55f, 0.55f, 0.55f, 1));
    vec4 wall = Color(map.value("wall", Json()), vec4(0.55f, 0.5f, 0.45f, 1));
    const float h = 1.4f, t = 1.f;
    Node* walls = s.CreateNode("Walls", root);
    struct W {
        vec3 pos, size;
    };
    // The walls stand just outside the floor, with their inner faces on its edge. The two along x
    // are longer by a wall thickness at each end, which closes the corners: on a 56 m floor they
    // are 58 long and centred at z 28.5 and -28.5, while the other two are 56 long.
    const W sides[4] = {{{0, h / 2, d / 2 + t / 2}, {w + 2 * t, h, t}},
                        {{0, h / 2, -d / 2 - t / 2}, {w + 2 * t, h, t}},
                        {{w / 2 + t / 2, h / 2, 0}, {t, h, d}},
                        {{-w / 2 - t / 2, h / 2, 0}, {t, h, d}}};
    for (int i = 0; i < 4; ++i) {
        Node* n = Prim(walls, "Wall " + std::to_string(i), PrimitiveShape::RoundedBox, sides[i].pos,
                       {}, sides[i].size, wall);
        n->AddComponent<BoxCollider>();
    }
}

}  // namespace

// Affects only arenas built afterwards. With an empty factory, enemies are still created as
// placed, tagged nodes with a route, but nothing is built on them.
void SetEnemyFactory(EnemyFactory factory) {
    Factory() = std::move(factory);
}

// Run this before BuildArena, which indexes the required lists and positions without testing that
// they exist.
std::string ValidateArena(const Json& map) {
    JsonReader r(map, "", "", JsonReader::Report::Quiet);
    return CheckArena(r) ? "" : r.fault();
}

void BuildArena(Node& mapRoot, const Json& map) {
    // Done before BuildFloor and BuildProp put nodes on the ground layer.
    Quavel::GameLayers::Register();  // the arena's layers by name, for look-ups
    Scene& s = mapRoot.scene();
    auto* m = mapRoot.AddComponent<Map>();
    // The arena stands well away from the home board: the map is cloned when the home
    // screen is entered, and the home camera must not see it (its fog ends far short).
    auto* look = mapRoot.AddComponent<Quavel::ArenaLook>();
    // The flag records that the map sets its own sky; a colour that cannot be read keeps the value
    // ArenaLook already holds.
    if (auto it = map.find("sky"); it != map.end() && it->is_array() && it->size() == 2) {
        look->hasSky = true;
        look->skyTop = Color((*it)[0], look->skyTop);
        look->skyBottom = Color((*it)[1], look->skyBottom);
    }
    // A sun object may be partial: without a colour it is white, without an intensity 0.85.
    if (auto it = map.find("sun"); it != map.end() && it->is_object()) {
        look->hasSun = true;
        look->sunColor = vec3(Color(it->value("color", Json()), vec4(1)));
        look->sunIntensity = std::clamp(Num(*it, "intensity", 0.85f), 0.f, 2.f);
    }
    // The offset sits on this one node, so the positions below stay in the arena's own frame:
    // floor place [3, 4] ends up at (3, 0, 604) relative to the map root. Map and ArenaLook stay
    // on the root itself.
    Node& root = *s.CreateNode("Arena", &mapRoot);
    root.SetLocalPosition(kArenaOffset);
    BuildFloor(&root, map);

    Node* props = s.CreateNode("Props", &root);
    if (auto it = map.find("props"); it != map.end() && it->is_array()) {
        int i = 0;
        for (auto& p : *it)
            if (p.is_object()) BuildProp(props, p, i++);
    }
    Node* trees = s.CreateNode("Trees", &root);
    if (auto it = map.find("trees"); it != map.end() && it->is_array()) {
        int i = 0;
        for (auto& t : *it) BuildTree(trees, t, i++);
    }

    Node* spawns = s.CreateNode("SpawnPoints", &root);
    int i = 0;
    // The Map's list keeps the order of the data, so an index into it matches the entry in the
    // JSON.
    for (auto& sp : map["spawnPoints"]) {
        Node* n = s.CreateNode("SpawnPoint " + std::to_string(i++), spawns);
        n->SetLocalPosition(Floor(sp["position"]));
        n->SetLocalEulerAngles({0, Num(sp, "heading", 0.f), 0});
        m->spawnPoints.emplace_back(n);
    }

    Node* enemies = s.CreateNode("Enemies", &root);
    m->enemies = enemies;
    const int difficulty = int(Num(map, "difficulty", 0.f));
    i = 0;
    for (auto& e : map["enemies"]) {
        EnemySpawn spawn;
        // Taken before the increment in the node's name below, so spawn index 0 belongs to "Enemy
        // 0".
        spawn.index = i;
        spawn.position = Floor(e["position"]);
        spawn.heading = Num(e, "heading", 0.f);
        spawn.difficulty = difficulty;
        if (e.contains("wayPoints"))
            for (auto& w : e["wayPoints"]) spawn.wayPoints.push_back(Floor(w));
        // Guarantees a first way point, which the route's placement below reads without a check.
        if (spawn.wayPoints.empty()) spawn.wayPoints.push_back(spawn.position);

        Node* enemy = s.CreateNode("Enemy " + std::to_string(i++), enemies);
        enemy->tag = std::string(Quavel::Tags::Enemy);
        enemy->SetLocalPosition(spawn.position);
        enemy->SetLocalEulerAngles({0, spawn.heading, 0});
        // Local placements only: the template may be built before its root is placed.
        const quat toEnemy = glm::inverse(Euler(0, spawn.heading, 0));
        Node* route = s.CreateNode("WayPoints", enemy);
        // Way points are in the arena's frame, but the route hangs below a turned enemy, so the
        // offset is turned back by its heading. An enemy at (10, 0, 5) heading 90 with a first way
        // point at (10, 0, 15) has the offset (0, 0, 10), which becomes (-10, 0, 0) locally.
        route->SetLocalPosition(toEnemy * (spawn.wayPoints[0] - spawn.position));
        for (size_t k = 1; k < spawn.wayPoints.size(); ++k) {
            Node* w = s.CreateNode("WayPoint " + std::to_string(k), route);
            // Measured from the first way point, where the parent node stands. The route node has
            // no rotation of its own, so the same inverse turn applies.
            w->SetLocalPosition(toEnemy * (spawn.wayPoints[k] - spawn.wayPoints[0]));
        }
        // Called last, when the enemy's tag and placement and the whole route are ready for the
        // factory to read.
        if (Factory()) Factory()(*enemy, *route, spawn);
    }
}

// Call once the engine is set up and before maps are loaded, so that they are checked and built by
// these functions. The lambda only unwraps the asset's JSON; the enemy factory is installed
// separately.
void InstallArenaBuilder() {
    Quavel::MapAsset::SetValidator(ValidateArena);
    Quavel::MapAsset::SetBuilder(
        [](Node& root, const Quavel::MapAsset& asset) { BuildArena(root, asset.data); });
}

}  // namespace content
