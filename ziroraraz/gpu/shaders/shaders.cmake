# The built-in shaders: GLSL modules compiled to SPIR-V by glslc at build time, one
# SPIR-V blob per entry point, carried in the program as a table (shader_table.cpp).
find_program(GLSLC glslc REQUIRED)

set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/gpu/shaders)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/shaders)
file(MAKE_DIRECTORY ${_out})

# module:entry:stage
set(_entries
  draw:vs:vert draw:fs_default:frag draw:fs_bicubic:frag draw:fs_lanczos:frag draw:fs_area:frag
  draw:fs_area_upscale:frag draw:fs_lowres:frag draw:cs_nv12:comp
  transition:vs:vert transition:fs_fade:frag transition:fs_fade_to_color:frag
  transition:fs_slide:frag transition:fs_swipe:frag transition:fs_luma:frag
  effects:vs:vert effects:fs_rounded:frag effects:fs_border:frag effects:fs_shadow:frag
  effects:fs_shadow_half:frag effects:fs_shadow_blur:frag effects:fs_shadow_over:frag
  effects:fs_shape:frag effects:fs_blur_area:frag effects:fs_blur_over:frag effects:fs_half:frag
  effects:fs_look:frag effects:fs_chroma_key:frag effects:fs_color_correction:frag
  effects:fs_color_key:frag effects:fs_luma_key:frag effects:fs_sharpen:frag effects:fs_crop:frag
  effects:fs_mask:frag effects:fs_cutout:frag effects:fs_lut:frag effects:fs_scroll:frag
  effects:fs_adjust:frag
  yuv:vs_full:vert yuv:fs_rgb:frag
  preview:vs:vert preview:fs:frag)

# Texts the modules include.
set(_shared ${_dir}/effect_inputs.glsl ${_dir}/full_target_quad.glsl)

set(_incs)
set(_table "")
foreach(e ${_entries})
  string(REPLACE ":" ";" parts ${e})
  list(GET parts 0 module)
  list(GET parts 1 entry)
  list(GET parts 2 stage)
  set(inc ${_out}/${module}_${entry}.spv.inc)
  add_custom_command(
    OUTPUT ${inc}
    COMMAND ${GLSLC} -fshader-stage=${stage} -DENTRY_${entry} --target-env=vulkan1.3
            -mfmt=num -o ${inc} ${_dir}/${module}.glsl
    DEPENDS ${_dir}/${module}.glsl ${_shared}
    COMMENT "glslc ${module} ${entry}"
    VERBATIM)
  list(APPEND _incs ${inc})
  string(APPEND _table
    "constexpr std::uint32_t k_${module}_${entry}[] = {\n#include \"${inc}\"\n};\n")
  string(APPEND _rows "  {\"${module}\", \"${entry}\", k_${module}_${entry}},\n")
endforeach()

file(WRITE ${_out}/shader_table.cpp.in
  "// Made by the build from gpu/shaders/*.glsl.\n"
  "#include \"ziroraraz/gpu/shader_table.hpp\"\n\n"
  "namespace corvalith::ziroraraz {\nnamespace {\n${_table}}  // namespace\n\n"
  "std::span<const ShaderEntry> shader_entries() {\n"
  "  static const ShaderEntry entries[] = {\n${_rows}  };\n  return entries;\n}\n\n"
  "}  // namespace corvalith::ziroraraz\n")
configure_file(${_out}/shader_table.cpp.in ${_out}/shader_table.cpp COPYONLY)
set_source_files_properties(${_out}/shader_table.cpp PROPERTIES OBJECT_DEPENDS "${_incs}")
target_sources(ziroraraz PRIVATE ${_out}/shader_table.cpp)

# The effect template of users' effects starts with the same inputs as the built-in
# effects: the file's text (without its opening comment) as a string literal.
file(READ ${_dir}/effect_inputs.glsl _effect_inputs)
string(REGEX REPLACE "^(//[^\n]*\n)+" "" _effect_inputs "${_effect_inputs}")
file(CONFIGURE OUTPUT ${_out}/effect_inputs.glsl.inc CONTENT "R\"glsl(${_effect_inputs})glsl\"\n" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_dir}/effect_inputs.glsl)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gpu/wgsl/wgsl_glsl_prelude.cpp PROPERTIES INCLUDE_DIRECTORIES ${_out})
