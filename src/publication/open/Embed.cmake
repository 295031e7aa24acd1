# Writes OUTPUT, a C++ source that holds the bytes of each file of FILES ("name=path;...") and
# LeafletBestand(name) to look them up. Run with cmake -P at build time.
set(body "")
set(lookup "")
set(index 0)
foreach(entry ${FILES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "constexpr unsigned char k${index}[] = {${bytes}};\n")
  if(name MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  else()
    set(type "image/png")
  endif()
  string(APPEND lookup "    if (naam == \"${name}\") return TBestand{\"${type}\", Bytes(k${index}, sizeof k${index})};\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from Debian's libjs-leaflet by Embed.cmake; do not edit.
#include \"publication/open/ULeaflet.h\"

namespace zr::open {
namespace {
${body}
std::string_view Bytes(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
}  // namespace

std::optional<TBestand> LeafletBestand(std::string_view naam) {
${lookup}    return std::nullopt;
}

}  // namespace zr::open
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
