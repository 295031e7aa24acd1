#pragma once

#include <string>
#include <vector>

namespace zr {

// A table or view of the permit database with the columns the service reads of it.
struct TCatalogusObject {
    std::string naam;  // upper case, as the statements name it
    std::vector<std::string> kolommen;
};

// Every table and view the service reads, in name order: what `koltserver --check` looks for
// in a database before the service is let loose on it.
const std::vector<TCatalogusObject>& Catalogus();

}  // namespace zr
