/*
 * Checks an installation and passes what it finds, line by line, to the regel callback. Controleer
 * goes from KOLT.INI and its service entry to the start settings, the database logon, the data
 * model version, the catalogue and the publication settings. Without a service or a logon it
 * stops, because the later steps need them; other failures only turn the result false, so that one
 * run shows as many problems as it can. StartProblemen works from a loaded configuration alone.
 */
#include "service/UControle.h"

#include <exception>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "data/UCatalogus.h"
#include "data/UModule.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/db/Dataset.h"
#include "service/PublicAddress.h"

namespace zr {

namespace {

constexpr std::string_view kSectie = "RuVo-Publicatielijst";

// Tells whether the database accepts a statement. Callers add "where 1 = 0", so no rows come back
// and only the names and the right to read are tested. The text of the exception is dropped; the
// caller words its own line.
bool Leest(db::Connection& connection, const std::string& sql) {
    db::Dataset dataset("TblControle");
    dataset.Attach(&connection);
    try {
        dataset.Open(sql);
        dataset.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Serves both as a select list and as the list in a message: "A" and "B" give "A, B", and an empty
// vector gives an empty text.
std::string CommaSeparated(const std::vector<std::string>& namen) {
    std::string text;
    for (const std::string& naam : namen) {
        if (!text.empty()) text += ", ";
        text += naam;
    }
    return text;
}

// Every table and view of the catalogue with every column; one line per object that fails.
bool ControleerCatalogus(db::Connection& connection, const ControleRegel& regel) {
    bool alles = true;
    for (const TCatalogusObject& object : Catalogus()) {
        const std::string naam(object.naam);
        // One statement tests all columns of the object at once, so the extra statements below run
        // only for an object that fails.
        if (Leest(connection,
                  "select " + CommaSeparated(object.kolommen) + " from " + naam + " where 1 = 0")) {
            continue;
        }
        alles = false;
        // Tells the two causes apart: if even "select *" fails, the object itself is out of reach
        // and trying its columns would say nothing more.
        if (!Leest(connection, "select * from " + naam + " where 1 = 0")) {
            regel(false, "table or view " + naam +
                             " is missing or the database user may not read it: grant select "
                             "on it, or point Database at the permit database");
            continue;
        }
        // The object can be read, so each column is tried by itself to name the ones that fail.
        std::vector<std::string> ontbrekend;
        for (const std::string& kolom : object.kolommen) {
            if (!Leest(connection, "select " + kolom + " from " + naam + " where 1 = 0")) {
                ontbrekend.push_back(kolom);
            }
        }
        regel(false, naam + " lacks the column(s) " + CommaSeparated(ontbrekend) +
                         ": the permit database is of another data model version");
    }
    if (alles) {
        regel(true, std::to_string(Catalogus().size()) +
                        " tables and views with every column the service reads");
    }
    return alles;
}

// "B, O, M, H, W": the letters with a comma and a blank between them.
std::string Opsomming(std::string_view letters) {
    std::string tekst;
    for (const char letter : letters) {
        if (!tekst.empty()) tekst += ", ";
        tekst += letter;
    }
    return tekst;
}

// Passes when Modules holds at least one character and nothing but module letters and blanks.
// Reading the settings may throw; Controleer catches that and reports it.
bool ControleerInstellingen(TdmZaro& dm, const ControleRegel& regel) {
    const std::string modules =
        UpperCase(Trim(dm.LeesInitialisatieKolom(kSectie, "Modules", "DVSTRING")));
    // Every permitted character is taken out, and what is left is not permitted. With the letters
    // B, O, M, H and W, "B O" leaves nothing and passes, while "BOX" leaves "X" and fails.
    std::string rest = modules;
    for (const char letter : ModuleLetters() + " ") {
        rest = ReplaceAll(rest, std::string(1, letter), "");
    }
    // An empty setting also leaves an empty rest, so it has to be tested separately.
    const bool ok = !modules.empty() && rest.empty();
    if (ok) {
        // Categorieen cannot fail this check: an empty value is shown as "(all)".
        const std::string categorieen =
            Trim(dm.LeesInitialisatieKolom(kSectie, "Categorieen", "DVSTRING"));
        regel(true, "settings " + std::string(kSectie) + ": Modules=" + modules +
                        ", Categorieen=" + (categorieen.empty() ? "(all)" : categorieen));
    } else {
        regel(false,
              "settings " + std::string(kSectie) + ": Modules='" + modules +
                  "' is empty or holds other characters than " + Opsomming(ModuleLetters()) +
                  ", so every list answers 701: set DVSTRING of item Modules in TBINITIALISATIE");
    }
    return ok;
}

// The log and the proxy settings, which every call uses without checking them again.
bool ControleerStart(const TkvtConfiguratie& configuratie, const ControleRegel& regel) {
    const std::vector<std::string> problemen = StartProblemen(configuratie);
    for (const std::string& probleem : problemen) regel(false, probleem);
    if (!problemen.empty()) return false;
    regel(true, configuratie.LogLevel == 0 ? std::string("no log ([Log] Level=0)")
                                           : "log " + configuratie.LogBestand + " at level " +
                                                 std::to_string(configuratie.LogLevel));
    return true;
}

}  // namespace

std::vector<std::string> StartProblemen(const TkvtConfiguratie& configuratie) {
    std::vector<std::string> problemen;
    if (std::string probleem =
            TktvLog::StartProblem(configuratie.LogBestand, configuratie.LogLevel);
        !probleem.empty()) {
        problemen.push_back(std::move(probleem));
    }
    // Built only to collect the entries it could not read; no address is resolved with it.
    const TPublicAddressRule regel(configuratie.TrustedProxies, configuratie.PublicUrl);
    for (const std::string& probleem : regel.Problems()) {
        problemen.push_back(std::string(kKoltIni) + " [KoltServer] " + probleem +
                            "; it is left out");
    }
    return problemen;
}

bool Controleer(const std::filesystem::path& home, const std::string& dllNaam,
                const ControleRegel& regel) {
    Configuratie::SetProgrammaMap(home);
    bool geladen = false;
    const auto configuratie = TkvtConfiguratie::Laden(home, kKoltIni, geladen);
    // A configuration that did not load and one without a matching service both end as nullptr,
    // and so in the same line. Past this test configuratie can be dereferenced.
    const TWebService* service =
        geladen && configuratie ? configuratie->KiesWebService(dllNaam) : nullptr;
    if (service == nullptr) {
        regel(false, "no service of " + (home / kKoltIni).string() + " names " + dllNaam +
                         " in its Dll key with an Omschrijving");
        return false;
    }
    regel(true, "service [" + service->Section + "] " + service->Omschrijving +
                    " (Driver=" + service->Driver + ")");
    // A failure here does not end the check: the database steps do not depend on the log or proxy
    // settings, and alles carries the false to the end.
    bool alles = ControleerStart(*configuratie, regel);

    TdmZaro dm;
    // Every later step reads through this data module, so a failed logon ends the check. When the
    // module gives no cause, the line names the keys to look at in the service's own section.
    if (!dm.InitDatamodule(*service)) {
        // The check writes no log: the cause line the log would get is the one to read here.
        regel(false,
              "cannot log on to the database: " +
                  (dm.Oorzaak().empty() ? "check Driver, Host, Port, Instance, Database, "
                                          "User and Password in [" +
                                              service->Section + "] and that the database runs"
                                        : dm.Oorzaak()));
        return false;
    }
    regel(true, "logged on to the database");

    try {
        if (dm.MinimaleDatabaseVersie("3.1.2", "3.1")) {
            regel(true, "data model " + dm.LeesDatabaseVersie());
        } else {
            // An older data model does not end the check either; the catalogue lines that follow
            // show which objects or columns are missing.
            alles = false;
            regel(false, "the database reports data model '" + dm.LeesDatabaseVersie() +
                             "', older than 3.1.2: every call answers 204");
        }
    } catch (const std::exception& e) {
        alles = false;
        regel(false, std::string("the data model version cannot be read (VWADM_DATABASE_INFO): ") +
                         e.what());
    }
    // The call stands to the left of && so that it runs even when alles is already false. The
    // other way round, an earlier failure would skip the catalogue and its lines.
    alles = ControleerCatalogus(dm.Connection(), regel) && alles;
    try {
        // The same order as above, for the same reason. If the call throws, the assignment never
        // happens, so the handler sets alles to false itself.
        alles = ControleerInstellingen(dm, regel) && alles;
    } catch (const std::exception& e) {
        alles = false;
        regel(false, std::string("the settings table TBINITIALISATIE cannot be read: ") + e.what());
    }
    return alles;
}

}  // namespace zr
