/*
 * Turns a JSON model description into a list of primitive parts, then builds that list as child
 * nodes. LoadModel locates and reads the file behind the asset cache and hands the JSON to
 * ParseModel, which checks every part and picks its mesh. Both AttachModel overloads end in
 * BuildParts, so models from a path and models made in memory give the same nodes; they differ
 * only in whether the renderers hold on to the cached model.
 */
#include "platform/render/Model.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {

namespace {

// An absent key succeeds and leaves `out` untouched, so the defaults are whatever the caller put
// there. The same goes for trailing components: a colour of three numbers keeps the caller's alpha
// of 1. maxSize must not exceed 4, the size of `out`.
bool ReadVec(JsonReader& r, const char* key, int minSize, int maxSize, vec4& out) {
    if (!r.Has(key)) return true;
    const Json& j = r.json().at(key);
    if (!j.is_array() || int(j.size()) < minSize || int(j.size()) > maxSize)
        return r.Fail(key, minSize == maxSize
                               ? "expected an array of " + std::to_string(minSize) + " numbers"
                               : "expected an array of " + std::to_string(minSize) + " or " +
                                     std::to_string(maxSize) + " numbers");
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return r.Fail(key, "expected numbers");
        out[int(i)] = j[i].get<float>();
    }
    return true;
}

}  // namespace

std::shared_ptr<Model> ParseModel(const Json& json, const std::string& file) {
    JsonReader root(json, file);
    if (!json.is_object() || !json.contains("parts") || !json.at("parts").is_array()) {
        root.Fail("parts", "missing (expected an array of parts)");
        return nullptr;
    }
    const Json& parts = json.at("parts");
    if (parts.size() > kMaxModelParts) {
        // Real models have a few dozen parts; each part is a draw, so a huge list would
        // stall every frame that shows it.
        Log::Error("Render", "{}: {} parts, more than the {} a model can have; not loaded", file,
                   parts.size(), kMaxModelParts);
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->path = file;
    for (size_t i = 0; i < parts.size(); ++i) {
        // A reader per part, so that every bad part is reported, not just the first.
        JsonReader r(parts[i], file, "parts[" + std::to_string(i) + "]");
        ModelPart p;
        std::string shape;
        int segments = 0;
        float radius = -1.f;
        vec4 pos{0, 0, 0, 0}, rot{0, 0, 0, 0}, scale{1, 1, 1, 0}, color{1, 1, 1, 1};
        bool ok = r.Required("shape", shape);
        if (ok && !ParsePrimitiveShape(shape, p.shape))
            ok = r.Fail("shape", "unknown shape '" + Excerpt(shape) + "'");
        // The chain stops at the first bad field, so a part reports one problem at a time, while
        // the loop still goes on to check the parts after it.
        ok = ok && ReadVec(r, "position", 3, 3, pos) && ReadVec(r, "rotation", 3, 3, rot) &&
             ReadVec(r, "scale", 3, 3, scale) && ReadVec(r, "color", 3, 4, color) &&
             r.Optional("segments", segments) && r.Optional("radius", radius) &&
             r.Optional("emissive", p.emissive) && r.Optional("name", p.name);
        if (ok && p.name.size() > 128) ok = r.Fail("name", "longer than 128 bytes");
        if (!ok) continue;  // the reader logged the file and field; the part is skipped
        p.position = vec3(pos);
        p.rotation = vec3(rot);
        p.scale = vec3(scale);
        p.color = color;
        p.emissive = Clamp01(p.emissive);
        // The corner radius is in metres, but the mesh is a unit cube that the node stretches, so
        // the mesh has to be made for this part's scale. With scale (2, 1, 1) and radius 0.05, the
        // unit radii are 0.025, 0.05 and 0.05, which the scale turns back into 0.05 on each axis.
        // Segments of 0 become 2, and 20 becomes 8.
        if (p.shape == PrimitiveShape::RoundedBox)
            p.mesh = Mesh::RoundedBoxFor(p.scale, radius < 0 ? 0.05f : radius,
                                         segments > 0 ? std::min(segments, 8) : 2);
        else
            p.mesh = Mesh::Primitive(p.shape, std::min(segments, 64), radius);
        model->parts.push_back(std::move(p));
    }
    // Reached for an empty list as well as for one whose parts were all skipped.
    if (model->parts.empty()) {
        Log::Error("Render", "{}: no readable part", file);
        return nullptr;
    }
    return model;
}

std::shared_ptr<const Model> LoadModel(std::string_view path) {
    return AssetCache::Get().Load<Model>(
        "model:" + std::string(path), [&]() -> std::shared_ptr<Model> {
            // Looked up first so that a missing file gets its own message; the resolved name then
            // labels the model and its parse errors.
            auto file = Resources::FindFile(path);
            if (!file) {
                Log::Error("Render", "model {} not found in {}", path, Resources::Root());
                return nullptr;
            }
            auto json = Resources::LoadJson(path);
            if (!json) return nullptr;  // already logged by the loader
            return ParseModel(*json, *file);
        });
}

namespace {

void BuildParts(Node& node, const Model& model, const std::shared_ptr<const Model>& cached) {
    Scene& scene = node.scene();
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const ModelPart& p = model.parts[i];
        // The index counts the parts that were kept, not the entries in the file: if parts[0] was
        // skipped, an unnamed parts[1] is numbered 0.
        std::string name =
            p.name.empty() ? std::string(PrimitiveShapeName(p.shape)) + std::to_string(i) : p.name;
        Node* child = scene.CreateNode(name, &node);
        child->layer = node.layer;
        child->SetLocalPosition(p.position);
        child->SetLocalRotation(Euler(p.rotation));
        child->SetLocalScale(p.scale);
        auto* r = child->AddComponent<MeshRenderer>();
        r->mesh = p.mesh;
        r->model = cached;
        Material* m = r->material();
        m->color = p.color;
        m->emissive = p.emissive;
        m->name = name;
    }
}

}  // namespace

// Without a cached handle the renderers share only the meshes, so `model` need not outlive this
// call.
bool AttachModel(Node& node, const Model& model) {
    BuildParts(node, model, nullptr);
    return true;
}

bool AttachModel(Node& node, std::string_view path) {
    auto model = LoadModel(path);
    if (!model) return false;
    BuildParts(node, *model, model);
    return true;
}

}  // namespace platform
