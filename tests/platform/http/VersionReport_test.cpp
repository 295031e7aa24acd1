/*
 * Runs the version report on a temporary home folder and compares its exit code and output. One
 * test has a KOLT.INI that selects a library, the other has none, so the folder's contents decide.
 */
#include "platform/http/VersionReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "Version.h"
#include "platform/http/KoltExtension.h"

namespace zr::http {
namespace {

using test::TempFolder;

const std::string kHostLine = std::string("koltserver ") + kKoltServerVersion +
                              " (extension interface " +
                              std::to_string(KOLT_EXTENSION_ABI_VERSION) + ")\n";

TEST(VersionReport, NamesTheHostAndEachConfiguredLibraryWithTheVersionItReports) {
    TempFolder home;
    const auto library = home.Path() / "Libs" / "Zr_Publicatie.so";
    std::filesystem::create_directories(library.parent_path());
    std::filesystem::copy_file(ZR_SERVICE_LIBRARY, library);
    // No section names this file. It would not load, so the exit code 0 and the exact output below
    // show that it was left alone.
    home.Write("Libs/unused.so", "not a library");
    home.Write("KOLT.INI",
               "[KoltServer]\nWebServicesMap=Libs\n[WebServices]\nP=1\n[P]\nOmschrijving=p\n"
               "Dll=Zr_Publicatie.so\n");
    std::ostringstream out;
    EXPECT_EQ(RunVersion(home.Path(), out), 0);
    EXPECT_EQ(out.str(), kHostLine + library.string() + " " + kDllVersie + "\n");
}

TEST(VersionReport, WithoutKoltIniReportsEveryLibraryOfTheFolderAndFailsOnOneThatDoesNotLoad) {
    TempFolder home;
    const auto broken = home.Write("WebServices/broken.so", "not a library");
    std::ostringstream out;
    EXPECT_EQ(RunVersion(home.Path(), out), 1);
    // Searching backwards from position 0 can match only at the start. The loader's own wording
    // after the prefix is left open.
    EXPECT_EQ(out.str().rfind(kHostLine + broken.string() + ": cannot load ", 0), 0u) << out.str();
}

}  // namespace
}  // namespace zr::http
