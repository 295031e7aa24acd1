#include "publication/open/UOpenSelectie.h"

#include <string>

#include "publication/open/UOpenAanroep.h"

namespace zr::open {

namespace {

std::string Weigering(int code) {
    switch (code) {
        case 300:
            return "the period cannot be read";
        case 711:
            return "the period starts before the first day that is published";
        default:
            return "the publication service cannot serve the list now";
    }
}

}  // namespace

TSelectie Selecteer(TOpenAanroep& aanroep, const TDatumFilter& periode, const TFilters& filters,
                    const TCrsProjectie& projectie) {
    TSelectie selectie;
    if (!periode.van) {
        if (const int code = aanroep.Model().ControleerDienst().verwerkingscode; code != 0) {
            selectie.verwerkingscode = code;
            selectie.probleem = Probleem(HttpStatus(code), Weigering(code), code);
            return selectie;
        }
    }
    selectie.van = periode.van ? *periode.van : aanroep.Ondergrens();
    selectie.totMet = periode.totMet ? *periode.totMet : Vandaag();
    if (const int code = aanroep.Model()
                             .ControleerLijst(DagTekst(selectie.van), DagTekst(selectie.totMet))
                             .verwerkingscode;
        code != 0) {
        selectie.verwerkingscode = code;
        selectie.probleem = Probleem(HttpStatus(code), Weigering(code), code);
        return selectie;
    }
    std::vector<TItem> items = Groepeer(aanroep.Model().Lijst(filters.modules), filters.categorieen,
                                        aanroep.Model().Stelsel(), projectie.Rd());
    if (filters.bbox) {
        for (TItem& item : items) {
            if (InBox(item, *filters.bbox, projectie)) selectie.items.push_back(std::move(item));
        }
    } else {
        selectie.items = std::move(items);
    }
    return selectie;
}

}  // namespace zr::open
