/*
 * Holds a table of configuration cases and the helpers that turn a case into real files. A test
 * walks the table, calls LayOut on an empty home folder, reads the KOLT.INI written there and
 * compares the result with the expected folder and services. The table is built once, on the first
 * call, and shared by reference, so callers must treat it as fixed.
 */
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zr::test {

// One KOLT.INI with the files around it, and what the KOLT.INI rules make of it. The host and
// the service library are both fed this table, so that they read the same file the same way.
// "{home}" in a text stands for the home folder; expected paths are relative to it.
struct KoltIniCase {
    // The three fields can all differ: section S with "Dll=sub\Zr_Publicatie.dll" is kept as S,
    // with the name Zr_Publicatie and the library Web/Services/sub/Zr_Publicatie.dll.
    struct Kept {
        const char* section;
        const char* name;
        const char* library;
    };
    const char* name;
    const char* ini;
    std::vector<const char*> files;
    std::vector<std::pair<const char*, const char*>> links;  // link -> target, inside home
    // A folder can carry a library's name, such as map.so, which shows that existing is not enough
    // to be kept.
    std::vector<const char*> folders;
    std::vector<const char*> fifos;
    // The folder as it should be resolved, without a trailing separator: "Web\Services\" becomes
    // Web/Services. It is WebServices when the key is absent, and it is expected even when no such
    // folder exists, as with Nergens.
    const char* webServicesMap;
    // The order counts: F=1 stands before A=0x1, so F comes first. In that same case B is off, C
    // is no integer, D has an empty description, E has no file and G names no Dll, so each drops
    // out for a reason of its own.
    std::vector<Kept> kept;
};

inline const std::vector<KoltIniCase>& KoltIniCases() {
    static const std::vector<KoltIniCase> cases = {
        {"defaults",
         "[WebServices]\nA=1\n[A]\nOmschrijving=a\nDll=A.so\n",
         {"WebServices/A.so"},
         {},
         {},
         {},
         "WebServices",
         {{"A", "A", "WebServices/A.so"}}},
        {"only switched-on sections with a description and an existing library, in file order",
         "[WebServices]\nF=1\nA=0x1\nB=0\nC=yes\nD=1\nE=1\nG=1\n"
         "[F]\nOmschrijving=f\nDll=F.so\n[A]\nOmschrijving=a\nDll=A.so\n"
         "[B]\nOmschrijving=b\nDll=B.so\n[C]\nOmschrijving=c\nDll=C.so\n"
         "[D]\nOmschrijving=\nDll=D.so\n[E]\nOmschrijving=e\nDll=E.so\n[G]\nOmschrijving=g\n",
         {"WebServices/A.so", "WebServices/B.so", "WebServices/C.so", "WebServices/D.so",
          "WebServices/F.so"},
         {},
         {},
         {},
         "WebServices",
         {{"F", "F", "WebServices/F.so"}, {"A", "A", "WebServices/A.so"}}},
        {"backslashes and a trailing separator",
         "[KoltServer]\nWebServicesMap=Web\\Services\\\n"
         "[WebServices]\nS=1\n[S]\nOmschrijving=s\nDll=sub\\Zr_Publicatie.dll\n",
         {"Web/Services/sub/Zr_Publicatie.dll"},
         {},
         {},
         {},
         "Web/Services",
         {{"S", "Zr_Publicatie", "Web/Services/sub/Zr_Publicatie.dll"}}},
        {"an absolute folder and an absolute library",
         "[KoltServer]\nWebServicesMap={home}/elders/lib/\n"
         "[WebServices]\nX=1\nY=1\n[X]\nOmschrijving=x\nDll=X.so\n"
         "[Y]\nOmschrijving=y\nDll={home}/ander/Y.so\n",
         {"elders/lib/X.so", "ander/Y.so"},
         {},
         {},
         {},
         "elders/lib",
         {{"X", "X", "elders/lib/X.so"}, {"Y", "Y", "ander/Y.so"}}},
        {"a regular file, symbolic links followed",
         "[WebServices]\nL=1\nM=1\nD=1\nP=1\nR=1\n"
         "[L]\nOmschrijving=l\nDll=link.so\n[M]\nOmschrijving=m\nDll=weg.so\n"
         "[D]\nOmschrijving=d\nDll=map.so\n[P]\nOmschrijving=p\nDll=pijp.so\n"
         "[R]\nOmschrijving=r\nDll=echt.so\n",
         {"WebServices/echt.so"},
         {{"WebServices/link.so", "echt.so"}, {"WebServices/weg.so", "bestaat-niet.so"}},
         {"WebServices/map.so"},
         {"WebServices/pijp.so"},
         "WebServices",
         {{"L", "link", "WebServices/link.so"}, {"R", "echt", "WebServices/echt.so"}}},
        {"names are file names without their extension",
         "[WebServices]\nA=1\nB=1\nC=1\nD=1\n"
         "[A]\nOmschrijving=a\nDll=a.b.so\n[B]\nOmschrijving=b\nDll=zonder\n"
         "[C]\nOmschrijving=c\nDll=.verborgen\n[D]\nOmschrijving=d\nDll=X.DLL\n",
         {"WebServices/a.b.so", "WebServices/zonder", "WebServices/.verborgen",
          "WebServices/X.DLL"},
         {},
         {},
         {},
         "WebServices",
         {{"A", "a.b", "WebServices/a.b.so"},
          {"B", "zonder", "WebServices/zonder"},
          {"C", ".verborgen", "WebServices/.verborgen"},
          {"D", "X", "WebServices/X.DLL"}}},
        {"a missing folder keeps nothing",
         "[KoltServer]\nWebServicesMap=Nergens\n[WebServices]\nA=1\n[A]\nOmschrijving=a\nDll=A."
         "so\n",
         {"WebServices/A.so"},
         {},
         {},
         {},
         "Nergens",
         {}},
    };
    return cases;
}

inline std::string WithHome(std::string text, const std::filesystem::path& home) {
    const std::string token = "{home}";
    // Replaces every occurrence. With /tmp/x as home, "{home}/ander/Y.so" becomes
    // "/tmp/x/ander/Y.so". The home path must not hold the token itself, because the search
    // resumes at the start of the inserted text.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), home.string());
    }
    return text;
}

// Writes KOLT.INI and the case's files, links, folders and named pipes below home.
inline void LayOut(const KoltIniCase& c, const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    // Creates the parent folders first, so the entries of a case may come in any order and at any
    // depth.
    const auto make = [&](const char* relative) {
        const fs::path path = home / relative;
        fs::create_directories(path.parent_path());
        return path;
    };
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(make("KOLT.INI"), std::ios::binary) << WithHome(c.ini, home);
    for (const char* file : c.files) std::ofstream(make(file), std::ios::binary) << "elf";
    // The target is stored as written and resolved from the link's own folder, so "echt.so" means
    // WebServices/echt.so. It need not exist, which is how weg.so becomes a dangling link.
    for (const auto& [link, target] : c.links) fs::create_symlink(target, make(link));
    for (const char* folder : c.folders) fs::create_directories(home / folder);
    // A named pipe exists but is no regular file. Opening one to read can block until a writer
    // appears, so a reader has to decide by file type.
    for (const char* fifo : c.fifos) ::mkfifo(make(fifo).c_str(), 0600);
}

}  // namespace zr::test
