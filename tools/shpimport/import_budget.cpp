/*
 * Charges memory to the current budget, rewording a refusal as an ImportError, while HeldCharge
 * totals its charges and releases them together on destruction.
 */
#include "tools/shpimport/import_budget.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "tools/shpimport/import_error.h"

namespace shpimport {

void ChargeImport(uint64_t bytes, const std::string& name, const std::string& what) {
    try {
        plat::ChargeMemory(bytes, "shpimport.read");
    } catch (const plat::RuntimeError& e) {
        if (e.Code != plat::ErrOutOfMemory) throw;
        // The shift turns bytes into MiB: 1 << 30 prints as 1024.
        throw ImportError{(name.empty() ? "" : name + ": ") + "not enough memory for " + what + " (the import may use " +
                          std::to_string(plat::CurrentBudget().Limit >> 20) + " MiB)"};
    }
}

HeldCharge::~HeldCharge() { plat::ReleaseMemory(Bytes); }

void HeldCharge::Add(uint64_t bytes, const std::string& name, const std::string& what) {
    // Charge first: if this throws, Bytes still counts only what the destructor must release.
    ChargeImport(bytes, name, what);
    Bytes += bytes;
}

}  // namespace shpimport
