/*
 * Generates the built-in solids, centred on the origin and at most one unit across, and manages
 * the CPU side of a mesh's vertices. Mesh::Primitive and Mesh::RoundedBox settle the parameters,
 * look them up in the current engine context's cache and, on a miss, run a Make function, which
 * feeds triangles to a Builder; its Finish settles their winding and bounds. The new mesh gets a
 * remake function and then drops its vertices, in that order, and Vertices() regenerates them on
 * demand. GPU names are not deleted here: the destructor queues them in gpu::Pending().
 */
#include "platform/render/Mesh.h"

#include "platform/core/Engine.h"
#include "platform/render/GpuRelease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace platform {

namespace gpu {
PendingRelease& Pending() {
    // Deliberately never destroyed (see GpuRelease.h).
    static PendingRelease* p = new PendingRelease;
    return *p;
}
}  // namespace gpu

namespace {

constexpr float kPi = 3.14159265358979f;

struct ShapeInfo {
    PrimitiveShape shape;
    const char* name;
};
// Read in both directions, name to shape and shape to name; a shape left out can be neither parsed
// nor named.
constexpr ShapeInfo kShapes[] = {
    {PrimitiveShape::Box, "box"},           {PrimitiveShape::RoundedBox, "roundedBox"},
    {PrimitiveShape::Cylinder, "cylinder"}, {PrimitiveShape::Cone, "cone"},
    {PrimitiveShape::Sphere, "sphere"},     {PrimitiveShape::Wedge, "wedge"},
    {PrimitiveShape::Torus, "torus"},       {PrimitiveShape::Plane, "plane"},
};

// Builds a triangle soup (three vertices per triangle, so every face keeps its own
// texture coordinates), then turns every triangle to face away from the solid's
// inside, given as a function of the triangle's centre.
class Builder {
public:
    // The corners may come in either order, since Finish settles the winding.
    void Tri(vec3 a, vec3 b, vec3 c, vec2 ua, vec2 ub, vec2 uc) {
        tris_.push_back({{{a, ua}, {b, ub}, {c, uc}}});
    }
    // The corners must follow the outline, because the quad is split along the diagonal from a to
    // c.
    void Quad(vec3 a, vec3 b, vec3 c, vec3 d, vec2 ua, vec2 ub, vec2 uc, vec2 ud) {
        Tri(a, b, c, ua, ub, uc);
        Tri(a, c, d, ua, uc, ud);
    }
    // insideNear maps a triangle's centre to a point on the inner side of that triangle. A
    // constant point does for a convex solid; a torus needs one that varies.
    std::shared_ptr<Mesh> Finish(const std::string& name,
                                 const std::function<vec3(vec3)>& insideNear) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        // Sized up front: grown by push_back, the vector would keep up to twice the
        // memory the mesh needs.
        m->vertices.reserve(tris_.size() * 3);
        for (auto& t : tris_) {
            vec3 n = glm::cross(t[1].position - t[0].position, t[2].position - t[0].position);
            // The cross product's length is twice the area, so this drops triangles whose doubled
            // area is below 1e-7. They have no usable normal to orient by.
            if (glm::dot(n, n) < 1e-14f) continue;  // degenerate (corner of a rounded grid)
            vec3 centre = (t[0].position + t[1].position + t[2].position) / 3.f;
            // The normal must point the same way as the step from the inside point to the centre.
            // A negative dot product means it faces inwards, and swapping two corners, texture
            // coordinates included, reverses it.
            if (glm::dot(n, centre - insideNear(centre)) < 0) std::swap(t[1], t[2]);
            for (auto& v : t) m->vertices.push_back(v);
        }
        m->vertices.shrink_to_fit();  // degenerate triangles were left out
        m->RecalculateBounds();
        return m;
    }

private:
    std::vector<std::array<MeshVertex, 3>> tris_;
};

std::function<vec3(vec3)> Fixed(vec3 p) {
    return [p](vec3) { return p; };
}

std::shared_ptr<Mesh> MakeBox() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis) {
        // The two axes that span the face; for axis 1 (y) they are 2 (z) and 0 (x).
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float s : {-0.5f, 0.5f}) {
            vec3 p[4];
            const float cu[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int k = 0; k < 4; ++k) {
                p[k][axis] = s;
                p[k][u] = cu[k];
                p[k][v] = cv[k];
            }
            b.Quad(p[0], p[1], p[2], p[3], {0, 0}, {1, 0}, {1, 1}, {0, 1});
        }
    }
    return b.Finish("box", Fixed(vec3(0)));
}

// Each face is a grid on the unit cube whose points are then pulled onto the rounded surface. The
// radii are fractions of the unit box per axis, at most 0.5, or the clamp in `round` would have
// its bounds crossed.
std::shared_ptr<Mesh> MakeRoundedBox(vec3 r, int corner) {
    corner = std::max(1, corner);
    Builder b;
    // Grid coordinates along one axis: the corner arc, then the flat span, then the
    // other corner arc.
    auto axisCoords = [&](float radius) {
        // With radius 0.1 and corner 2 this gives -0.5, -0.45, -0.4, 0.4, 0.45, 0.5. At radius 0.5
        // the two middle values coincide, and the empty cells between them are dropped by Finish.
        std::vector<float> t;
        for (int i = 0; i <= corner; ++i) t.push_back(-0.5f + radius * float(i) / float(corner));
        for (int i = 0; i <= corner; ++i) t.push_back(0.5f - radius * float(corner - i) / corner);
        return t;
    };
    auto round = [&](vec3 p) {
        // q is the nearest point of the inner box, and d the offset from it measured in radii, so
        // unequal radii give an ellipsoidal corner. With r = 0.1, the edge point (0.5, 0.5, 0) has
        // q = (0.4, 0.4, 0) and d = (1, 1, 0), and moves to about (0.471, 0.471, 0). Points on a
        // flat part have d of length 1 and stay put.
        vec3 q = glm::clamp(p, -0.5f + r, 0.5f - r);
        vec3 d = (p - q) / glm::max(r, vec3(1e-6f));
        float len = glm::length(d);
        if (len < 1e-6f) return p;
        return q + (d / len) * r;
    };
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        std::vector<float> tu = axisCoords(r[u]), tv = axisCoords(r[v]);
        for (float s : {-0.5f, 0.5f}) {
            for (size_t i = 0; i + 1 < tu.size(); ++i) {
                for (size_t j = 0; j + 1 < tv.size(); ++j) {
                    vec3 p[4];
                    vec2 uv[4];
                    const size_t ii[4] = {i, i + 1, i + 1, i}, jj[4] = {j, j, j + 1, j + 1};
                    for (int k = 0; k < 4; ++k) {
                        vec3 q;
                        q[axis] = s;
                        q[u] = tu[ii[k]];
                        q[v] = tv[jj[k]];
                        p[k] = round(q);
                        // Taken from the grid before rounding, so the picture spans 0..1 across
                        // the whole face, corners included.
                        uv[k] = {tu[ii[k]] + 0.5f, tv[jj[k]] + 0.5f};
                    }
                    b.Quad(p[0], p[1], p[2], p[3], uv[0], uv[1], uv[2], uv[3]);
                }
            }
        }
    }
    return b.Finish("roundedBox", Fixed(vec3(0)));
}

// Angle 0 points along +z and grows towards +x.
vec3 Ring(float angle, float radius, float y) {
    return {std::sin(angle) * radius, y, std::cos(angle) * radius};
}

std::shared_ptr<Mesh> MakeCylinder(int seg) {
    Builder b;
    for (int k = 0; k < seg; ++k) {
        float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg;
        // The last segment ends at u = 1 rather than wrapping to 0, which would squeeze the whole
        // picture backwards into it.
        float u0 = float(k) / seg, u1 = float(k + 1) / seg;
        b.Quad(Ring(a0, 0.5f, -0.5f), Ring(a1, 0.5f, -0.5f), Ring(a1, 0.5f, 0.5f),
               Ring(a0, 0.5f, 0.5f), {u0, 0}, {u1, 0}, {u1, 1}, {u0, 1});
        for (float y : {-0.5f, 0.5f}) {
            vec3 p0 = Ring(a0, 0.5f, y), p1 = Ring(a1, 0.5f, y);
            // The caps show a disc cut from the picture, centred on (0.5, 0.5).
            b.Tri({0, y, 0}, p0, p1, {0.5f, 0.5f}, {p0.x + 0.5f, p0.z + 0.5f},
                  {p1.x + 0.5f, p1.z + 0.5f});
        }
    }
    return b.Finish("cylinder", Fixed(vec3(0)));
}

std::shared_ptr<Mesh> MakeCone(int seg) {
    Builder b;
    for (int k = 0; k < seg; ++k) {
        float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg;
        vec3 p0 = Ring(a0, 0.5f, -0.5f), p1 = Ring(a1, 0.5f, -0.5f);
        b.Tri(p0, p1, {0, 0.5f, 0}, {float(k) / seg, 0}, {float(k + 1) / seg, 0},
              {(k + 0.5f) / seg, 1});
        b.Tri({0, -0.5f, 0}, p0, p1, {0.5f, 0.5f}, {p0.x + 0.5f, p0.z + 0.5f},
              {p1.x + 0.5f, p1.z + 0.5f});
    }
    // A cone's centroid lies a quarter of its height above the base: -0.5 + 0.25.
    return b.Finish("cone", Fixed(vec3(0, -0.25f, 0)));
}

std::shared_ptr<Mesh> MakeSphere(int seg) {
    Builder b;
    // 12 segments give 6 rings. At least two are needed, or there would be only the poles and no
    // volume.
    int rings = std::max(2, seg / 2);
    auto at = [&](int k, int ring) {
        float lat = kPi * float(ring) / rings;  // 0 at the top
        return Ring(2 * kPi * k / seg, 0.5f * std::sin(lat), 0.5f * std::cos(lat));
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int k = 0; k < seg; ++k) {
            vec2 uv[4] = {{float(k) / seg, 1 - float(ring) / rings},
                          {float(k + 1) / seg, 1 - float(ring) / rings},
                          {float(k + 1) / seg, 1 - float(ring + 1) / rings},
                          {float(k) / seg, 1 - float(ring + 1) / rings}};
            // At the poles two corners of the quad meet in one point, so one of its triangles is
            // degenerate and Finish drops it.
            b.Quad(at(k, ring), at(k + 1, ring), at(k + 1, ring + 1), at(k, ring + 1), uv[0], uv[1],
                   uv[2], uv[3]);
        }
    }
    return b.Finish("sphere", Fixed(vec3(0)));
}

std::shared_ptr<Mesh> MakeWedge() {
    Builder b;
    const vec3 lbb{-0.5f, -0.5f, -0.5f}, rbb{0.5f, -0.5f, -0.5f};  // bottom back
    const vec3 lbf{-0.5f, -0.5f, 0.5f}, rbf{0.5f, -0.5f, 0.5f};    // bottom front
    const vec3 ltb{-0.5f, 0.5f, -0.5f}, rtb{0.5f, 0.5f, -0.5f};    // top back
    const vec2 a{0, 0}, c{1, 0}, d{1, 1}, e{0, 1};
    b.Quad(lbb, rbb, rbf, lbf, a, c, d, e);  // bottom
    b.Quad(lbb, rbb, rtb, ltb, a, c, d, e);  // back
    b.Quad(ltb, rtb, rbf, lbf, e, d, c, a);  // slope
    b.Tri(lbb, lbf, ltb, a, c, e);           // left
    b.Tri(rbb, rbf, rtb, c, a, d);           // right
    // The solid's centroid: the origin lies on the slope itself.
    return b.Finish("wedge", Fixed(vec3(0, -1.f / 6, -1.f / 6)));
}

// The outer radius stays 0.5 whatever the tube: 0.15 gives a centre line of radius 0.35 and a hole
// of radius 0.2. At the upper limit, 0.25, the hole just closes; a thicker tube would cross the
// axis.
std::shared_ptr<Mesh> MakeTorus(int seg, float tube) {
    tube = Clamp(tube, 0.01f, 0.25f);
    const float major = 0.5f - tube;
    const int tubeSeg = std::max(6, seg / 2);
    Builder b;
    auto at = [&](int i, int j) {
        float a = 2 * kPi * i / seg, phi = 2 * kPi * j / tubeSeg;
        vec3 radial{std::sin(a), 0, std::cos(a)};
        return radial * (major + tube * std::cos(phi)) + vec3(0, tube * std::sin(phi), 0);
    };
    for (int i = 0; i < seg; ++i) {
        for (int j = 0; j < tubeSeg; ++j) {
            vec2 uv[4] = {{float(i) / seg, float(j) / tubeSeg},
                          {float(i + 1) / seg, float(j) / tubeSeg},
                          {float(i + 1) / seg, float(j + 1) / tubeSeg},
                          {float(i) / seg, float(j + 1) / tubeSeg}};
            b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), uv[0], uv[1], uv[2],
                   uv[3]);
        }
    }
    // Inside is the tube's centre line nearest to the triangle.
    return b.Finish("torus", [major](vec3 p) {
        vec2 xz{p.x, p.z};
        float len = glm::length(xz);
        if (len < 1e-6f) return vec3(0);
        xz *= major / len;
        return vec3(xz.x, 0, xz.y);
    });
}

std::shared_ptr<Mesh> MakePlane() {
    Builder b;
    b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 0}, {1, 0},
           {1, 1}, {0, 1});
    // The inside point is one unit below each triangle's centre, so the plane faces +y.
    return b.Finish("plane", [](vec3 p) { return p - vec3(0, 1, 0); });
}

// The primitive for settled parameters (see Mesh::Primitive); never a rounded box.
std::shared_ptr<Mesh> MakePrimitive(PrimitiveShape shape, int segments, float radius) {
    switch (shape) {
        case PrimitiveShape::Box:
            return MakeBox();
        case PrimitiveShape::Cylinder:
            return MakeCylinder(segments);
        case PrimitiveShape::Cone:
            return MakeCone(segments);
        case PrimitiveShape::Sphere:
            return MakeSphere(segments);
        case PrimitiveShape::Wedge:
            return MakeWedge();
        case PrimitiveShape::Torus:
            return MakeTorus(segments, radius);
        case PrimitiveShape::Plane:
        case PrimitiveShape::RoundedBox:
            break;
    }
    // Reached by break, so a value outside the enum also yields a mesh rather than null.
    return MakePlane();
}

// The cached primitives (shape, segments and quantised radii), in the current engine
// context: dropped with it, their GPU buffers then queued for release.
struct PrimitiveCache {
    // Primitive fills the key as shape, segments, radius, 0, 0, and RoundedBox as shape, corner
    // segments and three radii. They quantise radii differently, but the shape in front keeps
    // their keys apart.
    std::map<std::tuple<int, int, int, int, int>, std::shared_ptr<const Mesh>> byKey;
};
std::map<std::tuple<int, int, int, int, int>, std::shared_ptr<const Mesh>>& Cache() {
    return Engine::Current().Get<PrimitiveCache>().byKey;
}

int Quantise(float v) {
    return int(std::lround(v * 10000.f));
}

}  // namespace

// The match is exact, case included; when it fails, `out` is left untouched.
bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& out) {
    for (auto& s : kShapes) {
        if (name == s.name) {
            out = s.shape;
            return true;
        }
    }
    return false;
}

const char* PrimitiveShapeName(PrimitiveShape shape) {
    for (auto& s : kShapes)
        if (s.shape == shape) return s.name;
    return "?";
}

Mesh::~Mesh() {
    // A mesh may die while no GL context is current, so its names are only queued. Zero means
    // there is nothing to release.
    auto& p = gpu::Pending();
    if (gpuVbo) p.buffers.push_back(gpuVbo);
    if (gpuVao) p.vertexArrays.push_back(gpuVao);
}

// Meshes are made mutable (make_shared<Mesh>) and shared as const; with a remake the
// CPU vertices are only a cache of the triangles, so these two may change them.
const std::vector<MeshVertex>& Mesh::Vertices() const {
    // releasedVertices_ tells a mesh whose vertices were dropped from one that is simply empty,
    // which is left alone. Bounds are not recomputed, so remake must produce the same triangles as
    // before.
    if (vertices.empty() && releasedVertices_ > 0 && remake) {
        auto& v = const_cast<Mesh*>(this)->vertices;
        remake(v);
        v.shrink_to_fit();
    }
    return vertices;
}

void Mesh::ReleaseVertices() const {
    // Without a remake the vertices could not be recovered, so they are kept.
    if (!remake || vertices.empty()) return;
    releasedVertices_ = vertices.size();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    // References obtained from Vertices() no longer see the triangles after this.
    std::vector<MeshVertex>().swap(const_cast<Mesh*>(this)->vertices);
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = vec3(0);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform) {
    // A mirroring transform would turn every triangle inside out; swap to keep winding.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
    // Goes through Vertices(), since a cached primitive normally holds no CPU vertices.
    const std::vector<MeshVertex>& from = other.Vertices();
    for (size_t i = 0; i + 2 < from.size(); i += 3) {
        // Corner order is 0, 1, 2, or 0, 2, 1 when mirrored.
        for (size_t k :
             {size_t(0), mirrored ? size_t(2) : size_t(1), mirrored ? size_t(1) : size_t(2)}) {
            const MeshVertex& v = from[i + k];
            vertices.push_back({vec3(transform * vec4(v.position, 1)), v.uv});
        }
    }
    RecalculateBounds();
    ++version;
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveShape shape, int segments, float radius) {
    switch (shape) {
        case PrimitiveShape::Box:
        case PrimitiveShape::Wedge:
        case PrimitiveShape::Plane:
            // Parameters the shape ignores are zeroed, so that every such request finds the same
            // cache entry.
            segments = 0, radius = 0;
            break;
        case PrimitiveShape::RoundedBox:
            return RoundedBox(vec3(radius < 0 ? 0.1f : radius), segments > 0 ? segments : 2);
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Cone:
            // Too few segments to enclose a volume select the default: 2 becomes 16, while 3 is
            // kept.
            segments = segments > 2 ? segments : 16, radius = 0;
            break;
        case PrimitiveShape::Sphere:
            segments = segments > 3 ? segments : 12, radius = 0;
            break;
        case PrimitiveShape::Torus:
            segments = segments > 2 ? segments : 16;
            // Negative asks for the default; zero is a real request, which MakeTorus raises to its
            // minimum.
            radius = radius < 0 ? 0.15f : radius;
            break;
    }
    auto key = std::make_tuple(int(shape), segments, Quantise(radius), 0, 0);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m = MakePrimitive(shape, segments, radius);
    // Captures only the numbers: holding the mesh itself would be a reference cycle and keep it
    // alive for ever.
    m->remake = [shape, segments, radius](std::vector<MeshVertex>& v) {
        v = std::move(MakePrimitive(shape, segments, radius)->vertices);
    };
    m->ReleaseVertices();
    cache[key] = m;
    return m;
}

std::shared_ptr<const Mesh> Mesh::RoundedBox(vec3 unitRadii, int cornerSegments) {
    unitRadii = glm::clamp(unitRadii, vec3(0.f), vec3(0.5f));
    // Quantised so that nearly equal boxes share one mesh (and one draw batch).
    auto q = [](float v) { return int(std::lround(v * 200.f)); };
    auto key = std::make_tuple(int(PrimitiveShape::RoundedBox), cornerSegments, q(unitRadii.x),
                               q(unitRadii.y), q(unitRadii.z));
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Built from the key rather than the arguments, so the mesh does not depend on which caller
    // came first: 0.102 becomes 20, then 0.1.
    vec3 r{std::get<2>(key) / 200.f, std::get<3>(key) / 200.f, std::get<4>(key) / 200.f};
    std::shared_ptr<const Mesh> m;
    // A radius below 0.0025 quantises to zero, and one such axis makes the whole box plain. It is
    // stored under this key too, so the next request finds it directly.
    if (r.x <= 0 || r.y <= 0 || r.z <= 0) {
        m = Primitive(PrimitiveShape::Box);
    } else {
        std::shared_ptr<Mesh> made = MakeRoundedBox(r, cornerSegments);
        made->remake = [r, cornerSegments](std::vector<MeshVertex>& v) {
            v = std::move(MakeRoundedBox(r, cornerSegments)->vertices);
        };
        made->ReleaseVertices();
        m = std::move(made);
    }
    cache[key] = m;
    return m;
}

// Divides the radius by each side, so that scaling the unit mesh by `size` makes the corners round
// again. Size (2, 1, 4) with radius 0.2 gives (0.1, 0.2, 0.05).
std::shared_ptr<const Mesh> Mesh::RoundedBoxFor(vec3 size, float radius, int cornerSegments) {
    // The floor keeps the division below finite for a flat box, and a negative size counts by its
    // magnitude.
    vec3 s = glm::max(glm::abs(size), vec3(1e-4f));
    // At most half the shortest side, which keeps every unit radius within 0.5.
    float r = std::min({std::max(radius, 0.f), s.x * 0.5f, s.y * 0.5f, s.z * 0.5f});
    return RoundedBox(vec3(r) / s, cornerSegments);
}

}  // namespace platform
