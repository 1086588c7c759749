#include "render/normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class VertexNormals : public ::testing::Test {
protected:
    void SetUp() override {
        // A cube: corners 1..8, faces 1..6 with outward normals scaled by 256.
        const int16_t faces[7][5] = {{0},
                                     {1, 2, 3, 4, 0}, {5, 6, 7, 8, 0}, {1, 4, 8, 5, 0},
                                     {2, 3, 7, 6, 0}, {1, 2, 6, 5, 0}, {4, 3, 7, 8, 0}};
        const int16_t normals[7][3] = {{0}, {0, 0, -256}, {0, 0, 256}, {-256, 0, 0},
                                       {256, 0, 0}, {0, -256, 0}, {0, 256, 0}};
        std::memcpy(render::ShadeFaces, faces, sizeof faces);
        std::memcpy(render::ShadeNormals, normals, sizeof normals);
    }
    void TearDown() override {
        std::memset(render::ShadeFaces, 0, sizeof render::ShadeFaces);
        std::memset(render::ShadeNormals, 0, sizeof render::ShadeNormals);
    }
};

TEST_F(VertexNormals, AverageOfTheFacesAtACorner) {
    double real[3];
    int16_t fixed[3];
    render::VertexNormal(1, real);
    render::VertexNormalFixed(1, fixed);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(real[k], -1 / std::sqrt(3.0), 1e-15);
        EXPECT_EQ(fixed[k], -148);   // -256 / sqrt 3 = -147.8
    }
    render::VertexNormalFixed(7, fixed);
    EXPECT_EQ(fixed[0], 148);
}

TEST_F(VertexNormals, SumIsDividedByTheCountTruncating) {
    // Faces 4 and 6 meet at vertices 3 and 7: (256 + 0, 0 + 255) div 2 is
    // (128, 127) before the unit length.
    render::ShadeNormals[6][1] = 255;
    render::ShadeFaces[1][2] = 0;   // vertex 3 now only on faces 4 and 6
    int16_t fixed[3];
    render::VertexNormalFixed(3, fixed);
    EXPECT_EQ(fixed[0], 182);   // 0.5 / 0.7043 * 256 = 181.7
    EXPECT_EQ(fixed[1], 180);   // 127/256 / 0.7043 * 256 = 180.3
    EXPECT_EQ(fixed[2], 0);
}

TEST_F(VertexNormals, UnusedVertexOrZeroSumGivesZero) {
    double real[3] = {9, 9, 9};
    int16_t fixed[3] = {9, 9, 9};
    render::VertexNormal(42, real);
    render::VertexNormalFixed(42, fixed);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(real[k], 0.0);
        EXPECT_EQ(fixed[k], 0);
    }
    // Vertex 1 on two opposite faces only: the normals cancel.
    render::ShadeFaces[5][0] = 0;     // vertex 1 left on faces 1 and 3
    render::ShadeNormals[1][0] = 256;  // face 1 now opposite face 3
    render::ShadeNormals[1][2] = 0;
    render::VertexNormalFixed(1, fixed);
    EXPECT_EQ(fixed[0], 0);
    render::VertexNormal(1, real);
    EXPECT_EQ(real[0], 0.0);
}

}  // namespace
