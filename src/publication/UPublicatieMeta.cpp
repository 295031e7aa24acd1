// Writers of the meta settings of the list response: every value comes from the publication
// section of the settings table and falls back to a built-in default, so a database without
// these rows still yields a complete block. The rules themselves are TMetaSchrijver's, which
// the detail's meta block applies to its settings read at once.

#include "publication/UMetaRegels.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

void TPublicatieZaroWorker::MetaTekst(TXMLItem& ouder, std::string_view item,
                                      std::string_view standaard, std::string_view element) {
    const TDatamoduleBron bron(*FDatamodule);
    TMetaSchrijver(*FParser, ouder, bron).Tekst(item, standaard, element);
}

void TPublicatieZaroWorker::MetaGetal(TXMLItem& ouder, std::string_view item, double standaard,
                                      std::string_view element) {
    const TDatamoduleBron bron(*FDatamodule);
    TMetaSchrijver(*FParser, ouder, bron).Getal(item, standaard, element);
}

void TPublicatieZaroWorker::MetaMeerInfo(TXMLItem& ouder) {
    const TDatamoduleBron bron(*FDatamodule);
    TMetaSchrijver(*FParser, ouder, bron).MeerInfo();
}

void TPublicatieZaroWorker::MetaKeuze(TXMLItem& ouder, std::string_view item,
                                      std::initializer_list<std::string_view> toegestaan,
                                      std::string_view standaard, std::string_view element) {
    const TDatamoduleBron bron(*FDatamodule);
    TMetaSchrijver(*FParser, ouder, bron).Keuze(item, toegestaan, standaard, element);
}

void TPublicatieZaroWorker::MetaVlag(TXMLItem& ouder, std::string_view item,
                                     std::string_view element) {
    const TDatamoduleBron bron(*FDatamodule);
    TMetaSchrijver(*FParser, ouder, bron).Vlag(item, element);
}

}  // namespace zr
