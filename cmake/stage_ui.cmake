# Stages the web interface's files: ui/ as it stands (without its developers'
# README), plus the module files of the pinned web libraries under
# assets/vendor/<name>-<version>/, each with its licence. Preact's hooks import
# "preact" by its bare name, which a browser can't resolve without a bundler or
# an import map: the copy imports the file beside it instead.
# Run as: cmake -DUI=ui -DLIBS=node_modules -DOUT=dir -P stage_ui.cmake
if(NOT UI OR NOT LIBS OR NOT OUT)
  message(FATAL_ERROR "stage_ui.cmake needs UI, LIBS and OUT")
endif()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# file(COPY) keeps the files' times, which the embedded table carries.
file(COPY "${UI}/" DESTINATION "${OUT}" PATTERN "README.md" EXCLUDE)

function(version_of package out)
  file(READ "${LIBS}/${package}/package.json" manifest)
  string(JSON version GET "${manifest}" version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# A module file copied under a plain .js name; `from` is replaced by `to` and
# must be found.
function(stage_module source target from to)
  file(READ "${source}" text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
  if(from)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${source} no longer holds ${from}: the staging of the web libraries needs a look")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
  endif()
  file(WRITE "${target}" "${text}")
endfunction()

version_of(preact preact_version)
version_of(htm htm_version)
set(preact_dir "${OUT}/assets/vendor/preact-${preact_version}")
set(htm_dir "${OUT}/assets/vendor/htm-${htm_version}")
file(MAKE_DIRECTORY "${preact_dir}" "${htm_dir}")
stage_module("${LIBS}/preact/dist/preact.mjs" "${preact_dir}/preact.js" "" "")
stage_module("${LIBS}/preact/hooks/dist/hooks.mjs" "${preact_dir}/hooks.js" "from\"preact\"" "from\"./preact.js\"")
stage_module("${LIBS}/htm/dist/htm.mjs" "${htm_dir}/htm.js" "" "")
file(COPY_FILE "${LIBS}/preact/LICENSE" "${preact_dir}/LICENSE.txt")
file(COPY_FILE "${LIBS}/htm/LICENSE" "${htm_dir}/LICENSE.txt")

# One module that names the libraries at their versions, so the interface's own
# files import them without knowing where they sit. Outside assets/: its text
# changes with the versions, so it can't be cached for good.
file(WRITE "${OUT}/libraries.js"
"// Made when the program is built; do not edit.
export * from \"./assets/vendor/preact-${preact_version}/preact.js\";
export * from \"./assets/vendor/preact-${preact_version}/hooks.js\";
export { default as htm } from \"./assets/vendor/htm-${htm_version}/htm.js\";
")

# The page asks for the libraries' files at once, not after reading libraries.js.
set(preloads "")
foreach(file "preact-${preact_version}/preact.js" "preact-${preact_version}/hooks.js" "htm-${htm_version}/htm.js")
  string(APPEND preloads "<link rel=\"modulepreload\" href=\"assets/vendor/${file}\">\n")
endforeach()
file(READ "${OUT}/index.html" page)
string(FIND "${page}" "<!-- web libraries -->\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "ui/index.html has lost its <!-- web libraries --> line, where their preloads go")
endif()
string(REPLACE "<!-- web libraries -->\n" "${preloads}" page "${page}")
file(WRITE "${OUT}/index.html" "${page}")
