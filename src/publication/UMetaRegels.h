#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "worker/UXmlBouwer.h"

namespace zr {

class TdmZaro;

// Where the meta writers take a setting of the publication section from.
class TMetaBron {
  public:
    virtual ~TMetaBron() = default;
    virtual std::string Tekst(std::string_view item) const = 0;            // DVSTRING
    virtual std::string Logic(std::string_view item) const = 0;            // D1LOGIC as text
    virtual std::optional<double> Getal(std::string_view item) const = 0;  // nullopt without row
};

// The settings read one lookup at a time through the data module.
class TDatamoduleBron : public TMetaBron {
  public:
    explicit TDatamoduleBron(TdmZaro& datamodule) : datamodule_(datamodule) {}
    std::string Tekst(std::string_view item) const override;
    std::string Logic(std::string_view item) const override;
    std::optional<double> Getal(std::string_view item) const override;

  private:
    TdmZaro& datamodule_;
};

// The rules of the list's and the detail's meta blocks, each adding one element under `ouder`
// from a setting, with a built-in default when the setting is not usable.
class TMetaSchrijver {
  public:
    TMetaSchrijver(TXmlBouwer& parser, TXMLItem& ouder, const TMetaBron& bron)
        : parser_(parser), ouder_(ouder), bron_(bron) {}

    // Only the empty text falls back: blanks are a stored value and leave the element empty.
    void Tekst(std::string_view item, std::string_view standaard, std::string_view element);
    // "true" only for exactly "T".
    void Vlag(std::string_view item, std::string_view element);
    // The stored text as stored when it is one of `toegestaan` ignoring case, else the default.
    void Keuze(std::string_view item, std::initializer_list<std::string_view> toegestaan,
               std::string_view standaard, std::string_view element);
    // A missing row or a stored 0 counts as not set.
    void Getal(std::string_view item, double standaard, std::string_view element);
    // The configured HTML fragment with its placeholders filled in, as a CDATA section.
    void MeerInfo();

  private:
    TXmlBouwer& parser_;
    TXMLItem& ouder_;
    const TMetaBron& bron_;
};

}  // namespace zr
