# Writes a C++ source with one embedded web-file table: every file under ROOT,
# sorted by path in byte order, with its times, MIME type and SHA-256; the bytes
# are pulled in by the assembler (.incbin), so the table compiles in no time
# whatever the files weigh. Run as: cmake -DROOT=dir -DNAME=ui -DOUT=file.cpp -P
# With -DSHARED=dir -DSHARED_PREFIX=fonts/ the files of a folder that both
# tables carry (the web fonts) join the table under that prefix.
if(NOT ROOT OR NOT NAME OR NOT OUT)
  message(FATAL_ERROR "embed_assets.cmake needs ROOT, NAME and OUT")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
set(shared_files "")
if(SHARED)
  file(GLOB_RECURSE shared_files LIST_DIRECTORIES false RELATIVE "${SHARED}" "${SHARED}/*")
  foreach(rel IN LISTS shared_files)
    if(EXISTS "${ROOT}/${SHARED_PREFIX}${rel}")
      message(FATAL_ERROR "${NAME}/${SHARED_PREFIX}${rel} would hide the shared file of the same name")
    endif()
    list(APPEND files "${SHARED_PREFIX}${rel}")
  endforeach()
endif()
list(SORT files COMPARE STRING)

set(mime_js "text/javascript")
set(mime_woff2 "font/woff2")
set(mime_mp3 "audio/mpeg")
set(mime_html "text/html")
set(mime_css "text/css")
set(mime_png "image/png")
set(mime_ico "image/x-icon")
set(mime_svg "image/svg+xml")
set(mime_json "application/json")
set(mime_txt "text/plain; charset=utf-8")
set(mime_webm "video/webm")
set(mime_webp "image/webp")

set(asm "")
set(decls "")
set(rows "")
set(index 0)
foreach(rel IN LISTS files)
  if(rel MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "a web file's name can't hold a quote, a backslash or a line break: ${rel}")
  endif()
  set(path "${ROOT}/${rel}")
  if(SHARED AND NOT EXISTS "${path}")
    string(LENGTH "${SHARED_PREFIX}" cut)
    string(SUBSTRING "${rel}" ${cut} -1 inner)
    set(path "${SHARED}/${inner}")
  endif()
  file(SIZE "${path}" size)
  file(SHA256 "${path}" digest)
  file(TIMESTAMP "${path}" modified "%s" UTC)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," digest_bytes "${digest}")
  get_filename_component(ext "${rel}" LAST_EXT)
  string(TOLOWER "${ext}" ext)
  string(SUBSTRING "${ext}" 1 -1 ext)
  if(DEFINED mime_${ext})
    set(mime "${mime_${ext}}")
  else()
    set(mime "application/octet-stream")
  endif()
  set(sym "corvalith_${NAME}_${index}")
  string(APPEND asm "    \"${sym}:\\n .incbin \\\"${path}\\\"\\n\"\n")
  string(APPEND decls "extern \"C\" const unsigned char ${sym}[];\n")
  # The file system keeps no creation time that survives a checkout: both
  # times are the modification time.
  string(APPEND rows "    {\"${rel}\", ${modified}, ${modified}, \"${mime}\", {${digest_bytes}}, {${sym}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from the folder ${NAME}/ when the program is built; do not edit.
#include \"server/pages/embedded_assets.hpp\"

__asm__(\".section .rodata.corvalith_${NAME},\\\"a\\\"\\n\"
    \".balign 16\\n\"
${asm}    \".previous\\n\");

${decls}
namespace corvalith::server {

namespace {
const AssetEntry kEntries[] = {
${rows}    {\"\", 0, 0, \"\", {}, {}},  // keeps an empty folder compiling; not part of the table
};
}  // namespace

std::span<const AssetEntry> ${NAME}_asset_table() { return {kEntries, std::size(kEntries) - 1}; }

}  // namespace corvalith::server
")

# Rewritten only when it changes, so an unchanged folder rebuilds nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
