#pragma once

#include <filesystem>
#include <vector>

namespace zr::http {

// The service libraries of a home folder: those of the services <home>/KOLT.INI keeps, in
// [WebServices] order; when it keeps none (or there is no KOLT.INI), every ".so" file of its
// WebServicesMap folder (WebServices without KOLT.INI) in name order. Empty when there is none.
// Throws std::runtime_error when KOLT.INI cannot be read.
std::vector<std::filesystem::path> HomeLibraries(const std::filesystem::path& home);

}  // namespace zr::http
