# Writes the tray icon PNG as a byte array: cmake -DIN=<png> -DOUT=<cpp> -P embed_icon.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Generated from icons/tray-icon.png.\n#include <cstddef>\n#include <cstdint>\nnamespace qv::tray {\nextern const uint8_t kTrayIconPng[] = {${bytes}};\nextern const size_t kTrayIconPngSize = ${size};\n}\n")
