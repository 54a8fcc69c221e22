// Primitive meshes: each fits the unit cube and winds every triangle outwards (a
// triangle wound the wrong way is culled and leaves a hole in the model).
#include "RenderTestUtil.h"
#include "platform/render/Mesh.h"

using namespace platform;

namespace {
struct ShapeCase {
    PrimitiveShape shape;
    int segments;
    vec3 lo, hi;  // expected bounds
    vec3 inside;  // a point inside the solid every face must turn away from
};
}  // namespace

TEST(Mesh, PrimitivesFitTheUnitCubeAndFaceOutwards) {
    const vec3 lo{-0.5f}, hi{0.5f};
    const ShapeCase cases[] = {
        {PrimitiveShape::Box, 0, lo, hi, vec3(0)},
        {PrimitiveShape::RoundedBox, 2, lo, hi, vec3(0)},
        {PrimitiveShape::Cylinder, 8, lo, hi, vec3(0)},
        {PrimitiveShape::Cone, 16, lo, hi, vec3(0, -0.25f, 0)},
        {PrimitiveShape::Sphere, 12, lo, hi, vec3(0)},
        {PrimitiveShape::Wedge, 0, lo, hi, vec3(0, -0.2f, -0.2f)},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(PrimitiveShapeName(c.shape));
        auto m = Mesh::Primitive(c.shape, c.segments);
        ASSERT_TRUE(m);
        ASSERT_GT(m->triangleCount(), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->boundsMin[i], c.lo[i], 0.02f) << "axis " << i;
            EXPECT_NEAR(m->boundsMax[i], c.hi[i], 0.02f) << "axis " << i;
        }
        int inward = 0;
        const std::vector<MeshVertex>& v = m->Vertices();
        ASSERT_EQ(v.size(), m->triangleCount() * 3);
        for (size_t t = 0; t + 2 < v.size(); t += 3) {
            vec3 a = v[t].position, b = v[t + 1].position, d = v[t + 2].position;
            vec3 n = glm::cross(b - a, d - a);
            if (glm::dot(n, (a + b + d) / 3.f - c.inside) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // The same request answers the same shared mesh (one batch for all its users).
    EXPECT_EQ(Mesh::Primitive(PrimitiveShape::Cylinder, 8),
              Mesh::Primitive(PrimitiveShape::Cylinder, 8));
    EXPECT_NE(Mesh::Primitive(PrimitiveShape::Cylinder, 8),
              Mesh::Primitive(PrimitiveShape::Cylinder, 9));
    // The wedge is full height at the back and comes to an edge at the front.
    float backTop = -1, frontTop = -1;
    for (auto& v : Mesh::Primitive(PrimitiveShape::Wedge)->Vertices()) {
        if (v.position.z < -0.49f) backTop = std::max(backTop, v.position.y);
        if (v.position.z > 0.49f) frontTop = std::max(frontTop, v.position.y);
    }
    EXPECT_FLOAT_EQ(backTop, 0.5f);
    EXPECT_FLOAT_EQ(frontTop, -0.5f);
}

TEST(Mesh, TorusAndRoundedBoxFollowTheirRadii) {
    auto torus = Mesh::Primitive(PrimitiveShape::Torus, 16, 0.1f);
    EXPECT_NEAR(torus->boundsMax.x, 0.5f, 0.01f);
    EXPECT_NEAR(torus->boundsMax.y, 0.1f, 0.01f);
    for (auto& v : torus->Vertices()) {
        // Every point lies on the tube: 0.1 from the ring of radius 0.4.
        vec2 xz{v.position.x, v.position.z};
        float fromRing = glm::length(vec2(glm::length(xz) - 0.4f, v.position.y));
        EXPECT_NEAR(fromRing, 0.1f, 1e-4f);
    }
    // A 2 x 0.4 x 1 rounded box with 0.1 m corners: scaled to its size, the corners
    // are round (the same radius on every axis), and the faces stay flat and full.
    const vec3 size{2.f, 0.4f, 1.f};
    auto rb = Mesh::RoundedBoxFor(size, 0.1f, 2);
    for (auto& v : rb->Vertices()) {
        vec3 p = v.position * size;
        vec3 inner = glm::clamp(p, -size * 0.5f + 0.1f, size * 0.5f - 0.1f);
        float d = glm::length(p - inner);
        EXPECT_NEAR(d, 0.1f, 0.011f);  // quantised radii
    }
    EXPECT_NEAR(rb->boundsMax.y * size.y, 0.2f, 1e-4f);
    // A radius larger than the box is cut to half its smallest side.
    auto capped = Mesh::RoundedBoxFor({1, 0.2f, 1}, 5.f);
    EXPECT_NEAR(capped->boundsMax.y, 0.5f, 1e-4f);
}

// Cached primitives hold no CPU copy of their vertices between uses: released once
// built, made again (the same triangles) whenever they are asked for, and still read by
// Append, which builds one mesh out of parts.
TEST(Mesh, ACachedPrimitiveReleasesItsVerticesAndMakesTheSameOnesAgain) {
    struct Case {
        const char* what;
        std::shared_ptr<const Mesh> mesh;
    };
    const Case cases[] = {
        {"cylinder", Mesh::Primitive(PrimitiveShape::Cylinder, 7)},
        {"torus", Mesh::Primitive(PrimitiveShape::Torus, 9, 0.12f)},
        {"rounded box", Mesh::RoundedBoxFor({1.f, 0.3f, 0.6f}, 0.07f, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Mesh& m = *c.mesh;
        ASSERT_TRUE(m.remake);
        const std::vector<MeshVertex> first = m.Vertices();
        ASSERT_FALSE(first.empty());
        const size_t triangles = m.triangleCount();
        EXPECT_EQ(triangles * 3, first.size());

        m.ReleaseVertices();
        EXPECT_TRUE(m.vertices.empty());
        EXPECT_EQ(m.triangleCount(), triangles) << "a released mesh still counts its triangles";
        const std::vector<MeshVertex>& again = m.Vertices();
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again[i].position, first[i].position) << "vertex " << i;
            EXPECT_EQ(again[i].uv, first[i].uv) << "vertex " << i;
        }

        // Appended while released, moved and mirrored: the same triangles, moved, wound
        // the other way round so that they still face outwards.
        m.ReleaseVertices();
        Mesh merged;
        const glm::mat4 mirror =
            glm::scale(glm::translate(glm::mat4(1.f), vec3(2, 0, 0)), vec3(-1, 1, 1));
        merged.Append(m, mirror);
        ASSERT_EQ(merged.vertices.size(), first.size());
        EXPECT_EQ(merged.triangleCount(), triangles);
        for (size_t t = 0; t + 2 < first.size(); t += 3) {
            const vec3 moved = vec3(mirror * vec4(first[t + 1].position, 1.f));
            EXPECT_EQ(merged.vertices[t + 2].position, moved) << "triangle " << t / 3;
        }
        EXPECT_NEAR(merged.boundsMin.x, 2.f - m.boundsMax.x, 1e-5f);
    }
}
