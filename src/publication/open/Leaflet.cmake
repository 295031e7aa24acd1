# Debian's Leaflet, compiled into the open view so the map page is served by the library itself.
set(ZR_LEAFLET_DIR /usr/share/javascript/leaflet CACHE PATH "Leaflet of Debian's libjs-leaflet")
set(leaflet_files
  "leaflet.js=${ZR_LEAFLET_DIR}/leaflet.min.js"
  "leaflet.css=${ZR_LEAFLET_DIR}/leaflet.css")
foreach(image layers.png layers-2x.png marker-icon.png marker-icon-2x.png marker-shadow.png)
  list(APPEND leaflet_files "images/${image}=${ZR_LEAFLET_DIR}/images/${image}")
endforeach()
set(leaflet_inputs)
foreach(entry ${leaflet_files})
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} not found: install libjs-leaflet (scripts/setup)")
  endif()
  list(APPEND leaflet_inputs "${path}")
endforeach()
set(leaflet_cpp ${CMAKE_BINARY_DIR}/generated/LeafletBestanden.cpp)
string(REPLACE ";" "\\;" leaflet_arg "${leaflet_files}")
add_custom_command(OUTPUT ${leaflet_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${leaflet_cpp} "-DFILES=${leaflet_arg}"
    -P ${CMAKE_CURRENT_LIST_DIR}/Embed.cmake
  DEPENDS ${leaflet_inputs} ${CMAKE_CURRENT_LIST_DIR}/Embed.cmake
  COMMENT "Compiling Leaflet into the map page")
target_sources(zr_open PRIVATE ${leaflet_cpp})
