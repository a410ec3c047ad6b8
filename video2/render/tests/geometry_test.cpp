// Compositing tree nodes, quads and polygon clipping.
#include "video2/render/compositingnode.h"
#include "video2/render/polyclip.h"
#include "video2/render/quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace geometry_test {

constexpr double kPi = 3.14159265358979323846;

struct Visits {
    std::vector<int32_t> ids;
};

void Record(HvCompositingNode* node, void* context, intptr_t) {
    static_cast<Visits*>(context)->ids.push_back(node->trackId);
}

// root -> A (top), B (bottom); B -> C.
class Tree : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HvCompositingNode_Init(&root, -1, 0), S_OK);
        HvCompositingNode a, b, c;
        HvCompositingNode_Init(&a, 1, HVNODE_F_LAYER2D);
        HvCompositingNode_Init(&b, 2, HVNODE_F_LAYER2D);
        HvCompositingNode_Init(&c, 3, HVNODE_F_LAYER3D);
        HvCompositingNode_Append(&b, &c);
        HvCompositingNode_Append(&root, &a);
        HvCompositingNode_Append(&root, &b);
    }
    void TearDown() override { HvCompositingNode_Destroy(&root, nullptr); }
    HvCompositingNode root;
};

TEST_F(Tree, WalkVisitsChildrenBeforeParentsBottomLayersFirst) {
    Visits v;
    uint32_t counter = 0;
    HvCompositingNode_Walk(&root, Record, &v, 0, 0, &counter);
    EXPECT_EQ(v.ids, (std::vector<int32_t>{3, 2, 1, -1}));
    EXPECT_EQ(HvCompositingNode_Child(HvCompositingNode_Child(&root, 1), 0)->visit, 0u);
    EXPECT_EQ(HvCompositingNode_Child(&root, 1)->visit, 1u);
    EXPECT_EQ(HvCompositingNode_Child(&root, 0)->visit, 2u);
    EXPECT_EQ(root.visit, 3u);
    Visits skipped;
    root.visit = 99;
    HvCompositingNode_Walk(&root, Record, &skipped, 0, 1, &counter);
    EXPECT_EQ(skipped.ids, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(root.visit, 99u) << "a skipped root gets no number";
    EXPECT_EQ(HvCompositingNode_CountDescendants(&root), 3);
}

TEST_F(Tree, CopiesAreDeepAndCarryNoRecords) {
    HvCompositingNode_Child(&root, 0)->record = reinterpret_cast<HvTrackRenderRecord*>(&root);
    HvCompositingNode copy;
    ASSERT_EQ(HvCompositingNode_Copy(&copy, &root), S_OK);
    EXPECT_EQ(HvCompositingNode_CountDescendants(&copy), 3);
    EXPECT_NE(copy.children, root.children);
    EXPECT_EQ(HvCompositingNode_Child(&copy, 0)->record, nullptr);
    EXPECT_EQ(HvCompositingNode_Child(HvCompositingNode_Child(&copy, 1), 0)->trackId, 3);
    HvCompositingNode_Child(&root, 0)->record = nullptr;
    HvCompositingNode_Destroy(&copy, nullptr);
    const auto pred = [](HvCompositingNode* n, intptr_t id, intptr_t) { return n->trackId == id ? 1 : 0; };
    EXPECT_EQ(HvCompositingNode_Find(&root, pred, 3, 0)->trackId, 3);
    EXPECT_EQ(HvCompositingNode_Find(&root, pred, 7, 0), nullptr);
}

TEST(CompositingNode, Is3DByParentOrLayerFlags) {
    const struct {
        uint32_t flags;
        int is3D;
    } cases[] = {{1, 0}, {2, 1}, {8, 1}, {9, 0}, {4, 0}};
    for (const auto& c : cases) {
        HvCompositingNode n{};
        n.flags = c.flags;
        EXPECT_EQ(HvCompositingNode_Is3D(&n), c.is3D) << c.flags;
    }
}

tHVQUAD Box(float l, float t, float r, float b) {
    tHVQUAD q{};
    q.corners[0] = {l, t, 0, 1};
    q.corners[1] = {r, t, 0, 1};
    q.corners[2] = {r, b, 0, 1};
    q.corners[3] = {l, b, 0, 1};
    q.centre = {(l + r) / 2, (t + b) / 2, 0, 1};
    return q;
}

TEST(Quad, RotationsAccumulateAndZeroLeavesTheQuad) {
    tHVQUAD q = Box(0, 0, 4, 2);
    q.rotation = 0.25;
    tHVQUAD same;
    HvQuad_Rotate(&same, &q, 0.0, nullptr);
    EXPECT_EQ(same.rotation, 0.25);
    tHVQUAD twice = Box(0, 0, 4, 2), once = twice;
    HvQuad_Rotate(&twice, &twice, kPi / 2, nullptr);
    HvQuad_Rotate(&twice, &twice, kPi / 2, nullptr);
    HvQuad_Rotate(&once, &once, kPi, nullptr);
    EXPECT_NEAR(twice.rotation, kPi, 1e-12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(twice.corners[i].x, once.corners[i].x, 1e-4);
        EXPECT_NEAR(twice.corners[i].y, once.corners[i].y, 1e-4);
    }
    EXPECT_NEAR(once.corners[0].x, 4, 1e-4) << "corner 0 turned half way about the centre";
}

TEST(Quad, WidthBoundsAndInterpolation) {
    tHVQUAD mirrored = Box(4, 0, 0, 2);
    EXPECT_FLOAT_EQ(HvQuad_GetWidth(&mirrored), 4.0f);
    tHVQUAD distant = Box(2000000, 2000000, 2000001, 2000001), bounds;
    HvQuad_GetBounds(&bounds, &distant);
    EXPECT_EQ(bounds.corners[0].x, 1000000.0f) << "the near bound starts at 1,000,000";
    tHVQUAD a = Box(-1, -1, 1, 1), b = a, mid;
    HvQuad_Rotate(&b, &b, kPi / 2, nullptr);
    HvQuad_Interpolate(&mid, &a, &b, 0.5);
    EXPECT_NEAR(mid.rotation, kPi / 4, 1e-9);
    EXPECT_NEAR(std::hypot(mid.corners[0].x, mid.corners[0].y), std::sqrt(2.0), 1e-4) << "turned, not sheared";
    tHVQUAD fit = Box(0, 0, 4, 2);
    HvQuad_FitAspect(&fit, 2.0);
    EXPECT_FLOAT_EQ(HvQuad_GetWidth(&fit), 4.0f);
    EXPECT_FLOAT_EQ(HvQuad_GetHeight(&fit), 2.0f);
}

struct Keys {
    std::vector<tHVQUAD> quads;
    std::vector<int64_t> times;
};

TEST(Quad, KeyframesPassThroughTheirCentres) {
    Keys k;
    k.quads = {Box(0, 0, 2, 2), Box(10, 0, 12, 2), Box(10, 10, 12, 12)};
    k.times = {0, 100, 200};
    HvQuadKeyframeSource src{[](void* c) { return int(static_cast<Keys*>(c)->quads.size()); },
                             [](void* c, int i, tHVQUAD* q, int64_t* t) {
                                 *q = static_cast<Keys*>(c)->quads[i];
                                 *t = static_cast<Keys*>(c)->times[i];
                             },
                             nullptr, &k};
    tHVQUAD out;
    HvQuad_EvaluateKeyframes(&out, nullptr, nullptr, nullptr, src, 100);
    EXPECT_NEAR(out.centre.x, 11, 1e-4);
    EXPECT_NEAR(out.centre.y, 1, 1e-4);
    HvQuad_EvaluateKeyframes(&out, nullptr, nullptr, nullptr, src, -50);
    EXPECT_NEAR(out.corners[0].x, 0, 1e-4) << "before the first keyframe: the first quad";
    float vx = 0, vy = 0, vz = 0;
    HvQuad_EvaluateKeyframes(&out, &vx, &vy, &vz, src, 150);
    EXPECT_GT(vy, 0) << "moving down toward the last keyframe";
}

HV3DPOLY Quad(float l, float t, float r, float b) {
    HV3DPOLY p{};
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const float v[7] = {xs[i], ys[i], 1, 1, us[i], vs[i], 1};
        for (int k = 0; k < 7; ++k) p.v[i][k] = v[k];
    }
    p.count = 4;
    return p;
}

TEST(PolyClip, InsideCrossingAndOutside) {
    HV3DPOLY outline = Quad(0, 0, 10, 10);
    HvClipPlane planes[4];
    ASSERT_EQ(HvPoly_EdgePlanes(planes, &outline), 4);
    HV3DPOLY inside = Quad(2, 2, 8, 8), copy = inside;
    EXPECT_TRUE(HvPoly_Clip(&inside, planes, 4));
    ASSERT_EQ(inside.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inside.v[i][0], copy.v[i][0]);
    HV3DPOLY crossing = Quad(5, 2, 15, 8);
    EXPECT_TRUE(HvPoly_Clip(&crossing, planes, 4));
    EXPECT_EQ(crossing.count, 4);
    bool halfway = false;
    for (int i = 0; i < crossing.count; ++i) halfway |= std::fabs(crossing.v[i][4] - 0.5f) < 1e-5f;
    EXPECT_TRUE(halfway) << "the texture coordinate at the cut is interpolated";
    HV3DPOLY corner = Quad(-5, -5, 5, 5);
    HvPoly_Clip(&corner, planes, 4);
    HV3DPOLY triangle{};
    const float tri[3][2] = {{5, -5}, {15, 5}, {5, 15}};
    for (int i = 0; i < 3; ++i) triangle.v[i][0] = tri[i][0], triangle.v[i][1] = tri[i][1];
    triangle.count = 3;
    EXPECT_TRUE(HvPoly_Clip(&triangle, planes, 4));
    EXPECT_EQ(triangle.count, 6) << "a triangle with its three corners cut off";
    HV3DPOLY outside = Quad(20, 20, 30, 30);
    EXPECT_FALSE(HvPoly_Clip(&outside, planes, 4));
    EXPECT_EQ(outside.count, 0);
}

} // namespace geometry_test
