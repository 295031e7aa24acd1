#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DateTime.h"
#include "worker/UZaroWorker2.h"

namespace zr {

class TObjContactadres;
class TDetailGegevens;
struct TBezwaarBeroep;
struct TToetsing;
struct TAdvies;
struct TToestemming;

// The worker behind both SOAP operations. Set-up and checks are defined in worker/, the list
// members in publication/list/, the detail members in publication/detail/, and what both share
// (meta writers, the location writer) in publication/.
class TPublicatieZaroWorker : public TZaroWorker2 {
  public:
    explicit TPublicatieZaroWorker(std::string dllNaam = GetDllNaam())
        : TZaroWorker2(std::move(dllNaam)) {}
    std::string_view ClassName() const override { return "TPublicatieZaroWorker"; }

    // ---- set-up and checks (worker/)
    void Init() override;
    void StartDocument();
    void SetFout(std::uint8_t status);
    bool ControleerInit();
    bool ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet);
    bool ControleerDetailInvoer(std::string_view sleutel, std::string_view module);
    bool ControleerModules();
    bool ControleerCategorieen();
    DateTime DatumOndergrens();
    bool AanvragerPubliceren();
    std::string CoordinatenSysteem();
    std::string HuisnummerTekst(const std::string& waarde) const;
    std::string PostcodeTekst() const;

    // ---- shared output (publication/)
    TXMLItem& AddPerceeladresgegevens(TXMLItem& parent) override;
    void MetaTekst(TXMLItem& ouder, std::string_view item, std::string_view standaard,
                   std::string_view element);
    void MetaGetal(TXMLItem& ouder, std::string_view item, double standaard,
                   std::string_view element);
    void MetaMeerInfo(TXMLItem& ouder);
    // The stored text (as stored) when it equals one of `toegestaan` ignoring case, else
    // `standaard`.
    void MetaKeuze(TXMLItem& ouder, std::string_view item,
                   std::initializer_list<std::string_view> toegestaan, std::string_view standaard,
                   std::string_view element);
    // "true" only when the logical value is exactly "T", else "false".
    void MetaVlag(TXMLItem& ouder, std::string_view item, std::string_view element);

    // ---- list (publication/list/)
    std::string zr_getpublicatie_lijst(std::string_view vanaf, std::string_view totmet);
    void KoppelAanvraag(TObjPublicatieVerzoek& entry);
    void SchrijfLijstMeta();
    void MetaGemeentes(TXMLItem& ouder);
    void MetaGemeente(TXMLItem& ouder, const std::string& code);
    TXMLItem& AddIndeling(TXMLItem& aanvraag);
    TXMLItem& AddVergunningGegevens(TXMLItem& parent) override;

    // ---- detail (publication/detail/)
    std::string zr_getpublicatie_detail(std::string_view sleutel, std::string_view module);
    void SchrijfDetail(long long sleutel, char module);
    void SchrijfDetailMeta();
    // Adds `naam` when `altijd` or the contact exists; with a contact, its ten fields named
    // `prefix` + suffix (the postcode without blanks).
    void SchrijfContact(const TObjContactadres* contact, std::string_view prefix, bool altijd,
                        std::string_view naam);
    void SchrijfVergunningGegevens(const TObjBouwverg& vergunning);
    void SchrijfBezwaarBeroep(const TBezwaarBeroep* record);
    void SchrijfToetsing(const std::vector<TToetsing>& lijst);
    void SchrijfAdviezen(const std::vector<TAdvies>& lijst);
    void SchrijfToestemmingen(const std::vector<TToestemming>& lijst);

    // Read access for tests and the writers.
    const std::string& Modules() const { return FModules; }
    const std::string& Categorieen() const { return FCategorieen; }
    const std::string& Stelsel() const { return FStelsel; }
    DateTime DatumVanaf() const { return FDatumVanaf; }
    DateTime DatumTotMet() const { return FDatumTotMet; }

  protected:
    TXMLItem* FAanvragen = nullptr;
    std::string FModules;
    std::string FStelsel = "R";
    std::string FCategorieen;
    DateTime FDatumVanaf;
    DateTime FDatumTotMet;
    bool FLijst = false;
    bool FGeenNummer0 = false;
    bool FGeenNummer9999 = false;
};

}  // namespace zr
