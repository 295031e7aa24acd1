# The files of the open view, compiled into it: what the map page loads (Debian's Leaflet and the
# page's own script), and the templates of its pages with the OpenAPI definition.
set(ZR_LEAFLET_DIR /usr/share/javascript/leaflet CACHE PATH "Leaflet of Debian's libjs-leaflet")
if(NOT EXISTS "${ZR_LEAFLET_DIR}/leaflet.min.js")
  message(FATAL_ERROR "${ZR_LEAFLET_DIR}/leaflet.min.js not found: install libjs-leaflet (scripts/setup)")
endif()
set(open_assets ${CMAKE_CURRENT_LIST_DIR}/assets)
set(map_files
  "leaflet.js=${ZR_LEAFLET_DIR}/leaflet.min.js"
  "leaflet.css=${ZR_LEAFLET_DIR}/leaflet.css"
  "kaart.js=${open_assets}/kaart.js")
foreach(image layers.png layers-2x.png marker-icon.png marker-icon-2x.png marker-shadow.png)
  list(APPEND map_files "images/${image}=${ZR_LEAFLET_DIR}/images/${image}")
endforeach()
zr_embed(zr_open FUNCTION KaartBestand HEADER publication/open/UOpenBestanden.h
  NAMESPACE zr::open FILES ${map_files})
zr_embed(zr_open FUNCTION SjabloonBestand HEADER publication/open/UOpenBestanden.h
  NAMESPACE zr::open FILES
  "kaart.html=${open_assets}/kaart.html"
  "kaart.css=${open_assets}/kaart.css"
  "api.html=${open_assets}/api.html"
  "openapi.json=${open_assets}/openapi.json")
