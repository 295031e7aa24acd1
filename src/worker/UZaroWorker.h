#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "worker/UXmlBouwer.h"

namespace zr {

// The request worker: owns the XML builder and the data module of one call. The data module is
// declared last, so it is released first, while the builder still exists.
class TZaroWorker {
  public:
    virtual ~TZaroWorker() = default;

    virtual void Init() = 0;

    virtual std::string_view ClassName() const { return "TZaroWorker"; }
    void Log(int level, std::string_view text) const;
    // Log for a text that carries request data: escaped so that it stays on its line.
    void LogData(int level, std::string_view text) const;

    // The file name, without folder, of the library module this code is linked into.
    static std::string GetDllNaam();

    TXmlBouwer* Parser() { return FParser.get(); }
    // The processing code the answer carries so far; empty before its envelope exists.
    std::string VerwerkingscodeTekst() const {
        return FVerwerkingscode ? FVerwerkingscode->Text() : "";
    }
    TdmZaro* Datamodule() { return FDatamodule.get(); }

  protected:
    TXMLItem* FDocument = nullptr;
    TXMLItem* FVerwerkingscode = nullptr;
    std::unique_ptr<TXmlBouwer> FParser;
    std::unique_ptr<TdmZaro> FDatamodule;
};

}  // namespace zr
