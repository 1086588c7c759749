/*
 * Fills AngleTable for whole degrees; its entries are zero until BuildAngleTable has run.
 */
#include "render/angles.h"

#include <cmath>

namespace render {

SinCos AngleTable[361];

double DegToRad(double d) {
    constexpr long double PiOver180 = 3.14159265358979323846264338327950288L / 180.0L;
    return static_cast<double>(static_cast<long double>(d) * PiOver180);
}

void BuildAngleTable() {
    for (int i = 0; i <= 360; ++i) {
        double r = DegToRad(double(i));
        // At 30 degrees this stores 8192; the extreme, 16384 at 90, still fits int16_t.
        AngleTable[i].Sin = static_cast<int16_t>(std::nearbyint(std::sin(r) * 16384.0));
        AngleTable[i].Cos = static_cast<int16_t>(std::nearbyint(std::cos(r) * 16384.0));
    }
}

}  // namespace render
