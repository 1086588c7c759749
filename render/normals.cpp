/*
 * Averages the stored normals of the faces around a vertex and scales the result to length 1. Both
 * public routines get the average from AveragedNormal and differ only in the output format.
 */
#include "render/normals.h"

#include <cmath>

namespace render {

int16_t ShadeFaces[7][5];
int16_t ShadeNormals[7][3];

namespace {

// The averaged normal before normalisation, and its length; false when no
// face uses the vertex or the length is 0.
bool AveragedNormal(int16_t vertex, double n[3], double& length) {
    int16_t sum[3] = {0, 0, 0};
    int32_t count = 0;
    for (int face = 1; face <= 6; ++face) {
        const int16_t* corners = ShadeFaces[face];
        if (corners[0] != vertex && corners[1] != vertex && corners[2] != vertex && corners[3] != vertex)
            continue;
        ++count;
        for (int k = 0; k < 3; ++k) sum[k] = static_cast<int16_t>(sum[k] + ShadeNormals[face][k]);
    }
    if (count == 0) return false;
    // The division is in integers and truncates: a sum of 256 over three faces gives 85. A sum
    // smaller in size than count becomes 0, so length can be 0 even then.
    for (int k = 0; k < 3; ++k) n[k] = double(sum[k] / count) / 256.0;
    length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return length != 0.0;
}

}  // namespace

void VertexNormal(int16_t vertex, double out[3]) {
    double n[3], length;
    if (!AveragedNormal(vertex, n, length)) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = n[k] / length;
}

void VertexNormalFixed(int16_t vertex, int16_t out[3]) {
    double n[3], length;
    if (!AveragedNormal(vertex, n, length)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // A component of 0.577 gives 147.8, stored as 148.
    for (int k = 0; k < 3; ++k) out[k] = static_cast<int16_t>(std::nearbyint(n[k] / length * 256.0));
}

}  // namespace render
