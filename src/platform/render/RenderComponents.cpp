// Registration and small helpers of the render components (MeshRenderer,
// DirectionalLight, BlobShadow, RenderableComponent): each registers itself with the
// scene's RenderSystem when first enabled; the system skips the disabled ones and
// forgets the destroyed ones by itself.
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderable.h"
#include "platform/scene/Node.h"

namespace platform {

// The copy has its own values but shares the texture, so recolouring it leaves the source material
// alone.
std::shared_ptr<Material> Material::Clone(const Material& o) {
    auto m = std::make_shared<Material>();
    m->name = o.name;
    m->color = o.color;
    m->mainTexture = o.mainTexture;
    m->mainTextureOffset = o.mainTextureOffset;
    m->mainTextureScale = o.mainTextureScale;
    m->emissive = o.emissive;
    m->blend = o.blend;
    m->doubleSided = o.doubleSided;
    m->unlit = o.unlit;
    return m;
}

MeshRenderer::MeshRenderer() {
    materials.push_back(std::make_shared<Material>());
}

// Fills an empty or null first slot with a default material, so the result is never null. The
// material may be shared with other renderers, and a change made through this pointer then shows
// on them too.
Material* MeshRenderer::material() {
    if (materials.empty() || !materials[0]) {
        if (materials.empty()) materials.emplace_back();
        materials[0] = std::make_shared<Material>();
    }
    return materials[0].get();
}

// A sphere around the mesh's box, scaled by the longest matrix column so that uneven scale cannot
// make it too small. A 1 x 1 x 1 box has radius 0.866; with scale (1, 2, 1) that becomes 1.73.
void MeshRenderer::GetWorldBounds(vec3& centre, float& radius) const {
    if (!mesh) {
        centre = node().position();
        radius = 0;
        return;
    }
    // Recomputed when the node has moved or the box differs. Comparing the box's values also
    // covers a swapped or edited mesh.
    if (!boundsKnown_ || boundsTransform_ != node().transformVersion() ||
        boundsMin_ != mesh->boundsMin || boundsMax_ != mesh->boundsMax) {
        const glm::mat4& m = node().localToWorld();
        vec3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
        float r = glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f;
        float s =
            std::max({glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))});
        boundsCentre_ = vec3(m * vec4(c, 1));
        boundsRadius_ = r * s;
        boundsKnown_ = true;
        boundsMin_ = mesh->boundsMin;
        boundsMax_ = mesh->boundsMax;
        boundsTransform_ = node().transformVersion();
    }
    centre = boundsCentre_;
    radius = boundsRadius_;
}

// registered_ is not reset on disabling, because the render system appends without looking for
// duplicates; a second registration would draw the mesh twice.
void MeshRenderer::OnEnable() {
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

Lighting DirectionalLight::ToLighting() const {
    Lighting l;
    l.direction = glm::normalize(node().forward());
    l.color = color;
    l.intensity = intensity;
    l.ambientSky = ambientSky;
    l.ambientGround = ambientGround;
    l.ambientIntensity = ambientIntensity;
    return l;
}

void DirectionalLight::OnEnable() {
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

void BlobShadow::OnEnable() {
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

// The fallback for components that cannot count cheaply: it builds the whole geometry and keeps
// only its size. An override must return exactly what AppendGeometry will write for the same view.
uint32_t RenderableComponent::VertexCount(const CameraView& view) {
    static thread_local std::vector<DynamicVertex> scratch;
    scratch.clear();
    DynamicBatch how;
    AppendGeometry(view, scratch, how);
    return uint32_t(scratch.size());
}

vec3 RenderableComponent::SortPosition() const {
    return node().position();
}

void RenderableComponent::OnEnable() {
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

}  // namespace platform
