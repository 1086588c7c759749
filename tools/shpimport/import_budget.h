// import_budget.h — the memory one import may use.  Everything that grows
// with the input (the file, its parsed form, the pictures, the triangles of
// every instance) is charged to the current plat::Budget before it is
// made; shpimport runs the whole import under a budget of ImportBudget.
#pragma once
#include <cstdint>
#include <string>

namespace shpimport {

constexpr uint64_t ImportBudget = uint64_t(1) << 30;   // 1 GiB

// Charges bytes to the current budget; past its limit raises ImportError
// "NAME: not enough memory for WHAT (the import may use N MiB)" (without
// "NAME: " when name is empty).
void ChargeImport(uint64_t bytes, const std::string& name, const std::string& what);

// A charge given back when the value goes: what a reader holds only while
// it reads (the parser's copy of a file).
struct HeldCharge {
    uint64_t Bytes = 0;
    HeldCharge() = default;
    ~HeldCharge();
    HeldCharge(const HeldCharge&) = delete;
    HeldCharge& operator=(const HeldCharge&) = delete;
    void Add(uint64_t bytes, const std::string& name, const std::string& what);
};

}  // namespace shpimport
