#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "worker/UBexParser.h"

namespace zr {

class TObjPerceeladres;
class TObjBouwverg;
class TObjPublicatieVerzoek;

// The request worker: owns the XML builder and the data module of one call.
class TZaroWorker {
  public:
    virtual ~TZaroWorker();  // frees the data module, then the parser

    virtual TXMLItem& AddPerceeladresgegevens(TXMLItem& parent) = 0;
    virtual TXMLItem& AddVergunningGegevens(TXMLItem& parent) = 0;
    virtual void Init() = 0;

    virtual std::string_view ClassName() const { return "TZaroWorker"; }
    void Log(int level, std::string_view text) const;

    // The file name, without folder, of the library module this code is linked into.
    static std::string GetDllNaam();

    TBexParser* Parser() { return FParser.get(); }
    TdmZaro* Datamodule() { return FDatamodule.get(); }

  protected:
    TXMLItem* FDocument = nullptr;
    TXMLItem* FVerwerkingscode = nullptr;
    std::unique_ptr<TBexParser> FParser;
    std::unique_ptr<TdmZaro> FDatamodule;
    TObjPerceeladres* FPerceeladres = nullptr;   // not owned
    TObjBouwverg* FVergunning = nullptr;         // not owned
    TObjPublicatieVerzoek* FAanvraag = nullptr;  // not owned
};

}  // namespace zr
