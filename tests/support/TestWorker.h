#pragma once

// A publication worker set up on a test database, for the worker, list and detail tests.
// The worker-facing helpers are inline: the support library sits below the worker layer on the
// link line, so code here that calls the worker must be compiled into the test itself.

#include <memory>
#include <string>

#include "support/TestHome.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr::test {

// A worker constructed for "Zr_Publicatie.dll" (or the given library name) after Init.
inline std::unique_ptr<TPublicatieZaroWorker> MaakWorker(std::string dllNaam = kTestDll) {
    auto worker = std::make_unique<TPublicatieZaroWorker>(std::move(dllNaam));
    worker->Init();
    return worker;
}

}  // namespace zr::test
