(function () {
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
