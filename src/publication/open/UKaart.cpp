// The map page: the items of a chosen period as markers on a Leaflet map, with filters and
// paging through the items API. Leaflet and the page's script are served from here.

#include <exception>
#include <string>

#include "data/UCategorie.h"
#include "data/UModule.h"
#include "publication/open/ULeaflet.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenTekst.h"

namespace zr::open {

namespace {

constexpr const char* kScript = R"js((function () {
  'use strict';
  var PAGINA = 1000;
  var kaartElement = document.getElementById('kaart');
  var status = document.getElementById('status');
  var vorige = document.getElementById('vorige');
  var volgende = document.getElementById('volgende');
  var kaart = L.map(kaartElement, {center: [52.15, 5.39], zoom: 8});
  // Leaflet shows an attribution as HTML; the setting is a text, so it goes in escaped.
  function alsTekst(tekst) {
    var element = document.createElement('span');
    element.textContent = tekst;
    return element.innerHTML;
  }
  if (kaartElement.dataset.tegels) {
    L.tileLayer(kaartElement.dataset.tegels,
                {maxZoom: 19, attribution: alsTekst(kaartElement.dataset.bron || '')}).addTo(kaart);
  }
  var laag = L.featureGroup().addTo(kaart);
  var pagina = {};

  function dag(datum) { return datum.toISOString().slice(0, 10); }
  function aangevinkt(naam) {
    return Array.prototype.filter.call(document.querySelectorAll('input[name=' + naam + ']'),
      function (vak) { return vak.checked; }).map(function (vak) { return vak.value; });
  }
  function regel(ouder, tag, tekst) {
    var element = document.createElement(tag);
    element.textContent = tekst;
    ouder.appendChild(element);
  }
  function popup(p) {
    var inhoud = document.createElement('div');
    regel(inhoud, 'strong', p.omschrijving || p.soort || '');
    regel(inhoud, 'div', [p.straat, p.huisnummer + p.huisletter, p.plaats].join(' ').trim());
    regel(inhoud, 'div', p.soort + ' (' + p.categorieen.join(', ') + ')');
    var link = document.createElement('a');
    link.href = p.url;
    link.textContent = 'Details';
    inhoud.appendChild(link);
    return inhoud;
  }
  function klaar(toestand) { document.body.dataset.status = toestand; }

  function laad(url) {
    klaar('laden');
    status.textContent = 'Laden…';
    fetch(url, {headers: {Accept: 'application/geo+json'}}).then(function (antwoord) {
      return antwoord.json().then(function (document) { return {ok: antwoord.ok, d: document}; });
    }).then(function (a) {
      if (!a.ok) {
        status.textContent = a.d.detail || a.d.title;
        klaar('fout');
        return;
      }
      laag.clearLayers();
      a.d.features.forEach(function (f) {
        if (!f.geometry) return;
        var c = f.geometry.coordinates;
        L.marker([c[1], c[0]], {title: f.properties.omschrijving}).bindPopup(popup(f.properties)).addTo(laag);
      });
      pagina = {};
      a.d.links.forEach(function (l) { pagina[l.rel] = l.href; });
      vorige.disabled = !pagina.prev;
      volgende.disabled = !pagina.next;
      var eerste = a.d.numberReturned ? offset(url) + 1 : 0;
      status.textContent = eerste + '–' + (offset(url) + a.d.numberReturned) + ' van ' + a.d.numberMatched;
      if (laag.getLayers().length) kaart.fitBounds(laag.getBounds(), {maxZoom: 15, padding: [20, 20]});
      document.body.dataset.markers = laag.getLayers().length;
      klaar('klaar');
    }).catch(function (fout) {
      status.textContent = 'De bekendmakingen konden niet worden geladen.';
      klaar('fout');
    });
  }
  function offset(url) { return Number(new URL(url, location.href).searchParams.get('offset') || 0); }

  function zoek() {
    var van = document.getElementById('van').value;
    var tot = document.getElementById('tot').value;
    var url = new URL(kaartElement.dataset.items, location.href);
    url.searchParams.set('datetime', (van || '..') + '/' + (tot || '..'));
    url.searchParams.set('limit', PAGINA);
    var modules = aangevinkt('module');
    var categorieen = aangevinkt('categorie');
    if (modules.length < 5) url.searchParams.set('module', modules.join(',') || 'X');
    if (categorieen.length < 4) url.searchParams.set('categorie', categorieen.join(',') || 'X');
    laad(url.toString());
  }

  var vraag = new URLSearchParams(location.search);
  var vandaag = new Date();
  document.getElementById('tot').value = vraag.get('tot') || dag(vandaag);
  document.getElementById('van').value =
      vraag.get('van') || dag(new Date(vandaag.getTime() - 6 * 86400000));
  ['module', 'categorie'].forEach(function (naam) {
    if (!vraag.get(naam)) return;
    var gekozen = vraag.get(naam).split(',');
    document.querySelectorAll('input[name=' + naam + ']').forEach(function (vak) {
      vak.checked = gekozen.indexOf(vak.value) >= 0;
    });
  });
  document.getElementById('filters').addEventListener('submit', function (e) { e.preventDefault(); zoek(); });
  // The pages' links name the public address; they are followed on the origin the page came
  // from, as its data is, so that a page reached under another host name still pages.
  function hier(url) {
    var adres = new URL(url, location.href);
    return adres.pathname + adres.search;
  }
  vorige.addEventListener('click', function () { if (pagina.prev) laad(hier(pagina.prev)); });
  volgende.addEventListener('click', function () { if (pagina.next) laad(hier(pagina.next)); });
  zoek();
})();
)js";

std::string Vakjes(const char* naam, const std::vector<std::pair<char, std::string_view>>& keuzes) {
    std::string uit;
    for (const auto& [letter, titel] : keuzes) {
        uit += "<label><input type=\"checkbox\" name=\"" + std::string(naam) + "\" value=\"" +
               std::string(1, letter) + "\" checked> " + std::string(titel) + "</label> ";
    }
    return uit;
}

// The filters' letters and captions, in the order the list walks them.
std::vector<std::pair<char, std::string_view>> ModuleKeuzes() {
    std::vector<std::pair<char, std::string_view>> keuzes;
    for (const TModule& module : Modules()) keuzes.emplace_back(module.letter, module.kortNaam);
    return keuzes;
}

std::vector<std::pair<char, std::string_view>> CategorieKeuzes() {
    std::vector<std::pair<char, std::string_view>> keuzes;
    for (const TCategorie& categorie : Categorieen())
        keuzes.emplace_back(categorie.letter, categorie.kortNaam);
    return keuzes;
}

}  // namespace

TOpenAntwoord TOpenDienst::Kaart(const TOpenVerzoek& verzoek, std::string_view rest) {
    if (rest == "/kaart.js") return TOpenAntwoord{200, "text/javascript; charset=utf-8", kScript};
    if (!rest.empty() && rest != "/") {
        const auto bestand = LeafletBestand(rest.substr(1));
        if (!bestand) return Probleem(404, "no such file");
        return TOpenAntwoord{200, std::string(bestand->contentType), std::string(bestand->inhoud)};
    }
    WeigerOnbekend(LeesQuery(verzoek.query), {"van", "tot", "module", "categorie"});
    // Without its settings the page still works: markers on a plain background.
    std::string tegels;
    std::string bron;
    try {
        TOpenAanroep aanroep(dllNaam_, verzoek.Database());
        if (aanroep.Model().ControleerDienst().Gelukt()) {
            tegels = aanroep.Tegels();
            bron = aanroep.TegelsBron();
        }
    } catch (const std::exception&) {
        tegels.clear();
    }
    // Relative to the page itself, so that it works under every prefix a proxy or the library's
    // name puts in front: "kaart/leaflet.js" from ".../kaart", "leaflet.js" from ".../kaart/".
    const std::string eigen = rest.empty() ? "kaart/" : "";
    const std::string api = rest.empty() ? "" : "../";
    std::string pagina =
        "<!DOCTYPE html>\n<html lang=\"nl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Bekendmakingen op de kaart</title>"
        "<link rel=\"icon\" href=\"data:,\">"
        "<link rel=\"stylesheet\" href=\"" +
        eigen +
        "leaflet.css\">"
        "<style>html,body{height:100%;margin:0;font-family:sans-serif}"
        "body{display:flex;flex-direction:column}"
        "form{padding:.5em;display:flex;flex-wrap:wrap;gap:.5em 1em;align-items:center}"
        "#kaart{flex:1;background:#e8eef2}</style></head><body>"
        "<form id=\"filters\"><label>Van <input type=\"date\" id=\"van\"></label>"
        "<label>Tot en met <input type=\"date\" id=\"tot\"></label><span>" +
        Vakjes("module", ModuleKeuzes()) + "</span><span>" +
        Vakjes("categorie", CategorieKeuzes()) +
        "</span><button type=\"submit\">Toon</button>"
        "<button type=\"button\" id=\"vorige\" disabled>Vorige</button>"
        "<button type=\"button\" id=\"volgende\" disabled>Volgende</button>"
        "<span id=\"status\" role=\"status\"></span></form>"
        "<div id=\"kaart\" data-items=\"" +
        api + "open/v1/collections/publicaties/items\" data-tegels=\"" + HtmlTekst(tegels) +
        "\" data-bron=\"" + HtmlTekst(bron) +
        "\"></div>"
        "<script src=\"" +
        eigen +
        "leaflet.js\"></script>"
        "<script src=\"" +
        eigen + "kaart.js\"></script></body></html>\n";
    return TOpenAntwoord{200, "text/html; charset=utf-8", std::move(pagina)};
}

}  // namespace zr::open
