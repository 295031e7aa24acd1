/*
 * Finds an operation by its exact, case-sensitive name; the pointer leads into the operations
 * vector, so changing that vector can invalidate it.
 */
#include "platform/soap/SoapInterface.h"

namespace zr::soap {

const Operation* InterfaceInfo::Find(std::string_view operationName) const {
    for (const Operation& operation : operations) {
        if (operation.name == operationName) return &operation;
    }
    return nullptr;
}

}  // namespace zr::soap
