// Mesh: triangles with positions and texture coordinates, uploaded by the renderer on
// first draw (again whenever `version` changes). A triangle list: three vertices per
// triangle, none shared (every face keeps its own texture coordinates), so there is no
// index list and the renderer draws the vertices in order.
//
// Cached primitives keep no CPU copy of their vertices: built once for their bounds,
// they are released, and made again (`remake`) for an upload or when Vertices() is
// asked for; the renderer releases them again after its upload. Nothing else reads
// them: physics has its own shapes, and fitting code reads the bounds. Meshes without
// a remake (built by hand, Append) keep theirs.
//
// Shading is flat: the renderer lights each triangle by its own plane, so meshes
// carry no normals and low-poly shapes keep their crisp facets.
//
// Winding: for a triangle (a, b, c) the cross product (b - a) x (c - a) points out of
// the solid. Primitives follow it; hand-made meshes must too, or they are culled
// (or set Material::doubleSided).
//
// Primitives fit the unit cube [-0.5, 0.5]^3 centred on the origin, so a node's scale
// is the primitive's size in metres:
//   Box         1 x 1 x 1
//   RoundedBox  box with rounded edges; corner radii per axis in unit-cube space
//               (RoundedBoxFor turns a size and a radius in metres into them);
//               `segments` steps per rounded edge (default 2; 1 is a chamfer)
//   Cylinder    axis y, diameter 1, height 1, capped; `segments` around (default 16)
//   Cone        axis y, base of diameter 1 at y = -0.5, apex at y = +0.5 (default 16)
//   Sphere      diameter 1; `segments` around (default 12), half as many rings
//   Wedge       a ramp: full height at the back (z = -0.5), sloping down to an edge
//               at the bottom of the front (z = +0.5); width along x
//   Torus       ring lying in the xz plane (hole along y), outer diameter 1, tube
//               radius `radius` (default 0.15), `segments` around (default 16)
//   Plane       flat square in the xz plane facing +y (ground, decals), 1 x 1
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MeshVertex {
    vec3 position;
    vec2 uv;
};

enum class PrimitiveShape { Box, RoundedBox, Cylinder, Cone, Sphere, Wedge, Torus, Plane };

// "box", "roundedBox", "cylinder", "cone", "sphere", "wedge", "torus", "plane";
// false for any other name.
bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& out);
const char* PrimitiveShapeName(PrimitiveShape shape);

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<MeshVertex> vertices;  // three per triangle (empty while released)
    uint32_t version = 1;              // bump after editing, then RecalculateBounds()

    vec3 boundsMin{0.f};
    vec3 boundsMax{0.f};
    void RecalculateBounds();
    size_t triangleCount() const {
        return (vertices.empty() ? releasedVertices_ : vertices.size()) / 3;
    }

    // Appends another mesh moved by `transform` (builds one mesh out of parts).
    void Append(const Mesh& other, const glm::mat4& transform);

    // Makes the vertices again into an empty vector (see above).
    std::function<void(std::vector<MeshVertex>& vertices)> remake;
    // The vertices, made again first if they were released.
    const std::vector<MeshVertex>& Vertices() const;
    // Frees the CPU copy of a mesh with a remake (no-op for the others). Like Texture's
    // pair, it changes no triangle, only whether this process holds a copy, hence const.
    void ReleaseVertices() const;

    // Cached shared primitives. `segments` 0 and `radius` < 0 take the defaults above;
    // `radius` is the torus tube radius (other shapes ignore it).
    static std::shared_ptr<const Mesh> Primitive(PrimitiveShape shape, int segments = 0,
                                                 float radius = -1.f);
    // Rounded box with corner radii per axis in unit-cube space (each 0..0.5).
    static std::shared_ptr<const Mesh> RoundedBox(vec3 unitRadii, int cornerSegments = 2);
    // The rounded box that, scaled by `size`, has round corners of `radius` metres.
    static std::shared_ptr<const Mesh> RoundedBoxFor(vec3 size, float radius,
                                                     int cornerSegments = 2);

    // Renderer-owned GPU handles (0: not uploaded yet).
    mutable unsigned gpuVao = 0, gpuVbo = 0;
    mutable uint32_t gpuVersion = 0;

private:
    mutable size_t releasedVertices_ = 0;  // how many there are while released
};

}  // namespace platform
