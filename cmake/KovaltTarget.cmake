# Warnings for our own code; third-party headers come in as system includes. They are errors in the
# test build; in optimised builds GCC 12 reports false overflows and uninitialised values inside
# libstdc++ and nlohmann::json, so there they stay warnings.
function(kovalt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    $<$<CONFIG:Debug>:-Werror -Wno-error=deprecated-declarations>)
endfunction()

# A library made of every source below a folder; new files are picked up on the next build.
function(kovalt_library target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  kovalt_warnings(${target})
  kovalt_unity(${target})
endfunction()

# Unity build: each group of up to KOVALT_UNITY_BATCH sources of one folder (a feature's page folders
# count as the feature's) is compiled as one
# translation unit. Most of a test file's compile time goes into code generation for the same
# templates and inline functions (JSON codecs, coroutines, gtest) that its neighbours emit too;
# a shared unit emits them once. The wrappers include sources by their path below the source
# tree, so ccache still hits across clones.
option(KOVALT_UNITY "Compile each folder's sources in groups" ON)
set(KOVALT_UNITY_BATCH 8 CACHE STRING "Sources per unity group")

# The group key of a source or header below the source tree: its folder, with a feature's page
# folders counted as the feature's (splitting a feature into pages adds no units).
function(kovalt_unity_folder relative out)
  get_filename_component(folder "${relative}" DIRECTORY)
  # The kit's folders share one group too, but for its charts.
  if(relative MATCHES "^app/kit/charts/")
    set(folder "app/kit/charts")
  else()
    string(REGEX REPLACE "^app/([a-z]+)/[a-z]+(/.*)?$" "app/\\1" folder "${folder}")
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

function(kovalt_unity target)
  if(NOT KOVALT_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(absolute)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # Sources with their own definitions keep their own unit.
    get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
    if(path MATCHES "\\.cpp$" AND NOT definitions)
      list(APPEND absolute "${path}")
    endif()
  endforeach()
  list(SORT absolute)
  set(keys)
  foreach(path IN LISTS absolute)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
    kovalt_unity_folder("${relative}" folder_key)
    if(NOT DEFINED count_${folder_key})
      set(count_${folder_key} 0)
    endif()
    math(EXPR batch "${count_${folder_key}} / ${KOVALT_UNITY_BATCH}")
    math(EXPR count_${folder_key} "${count_${folder_key}} + 1")
    set(key "${folder_key}_${batch}")
    if(NOT key IN_LIST keys)
      list(APPEND keys "${key}")
      set(content_${key} "// Generated: one unit for several sources.\n")
      set(size_${key} 0)
    endif()
    string(APPEND content_${key} "#include \"${relative}\"\n")
    file(SIZE "${path}" size)
    math(EXPR size_${key} "${size_${key}} + ${size}")
    string(MAKE_C_IDENTIFIER "${relative}" source_id)
    set(unit_of_${source_id} "${key}")
    if(NOT DEFINED folder_unit_${folder_key})
      set(folder_unit_${folder_key} "${key}")
    endif()
    set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  # A header's moc output is compiled in the unit of its source of the same name, or else in the
  # first unit of its folder. AUTOMOC would otherwise compile every moc output of the target in
  # one unit of its own, which parses again the headers that the units have parsed already and
  # is the last job of the target on a machine of few cores; AUTOMOC leaves an included output
  # out of that unit. A header that gains its macro after configuring is still compiled there.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      if(NOT path MATCHES "\\.h$")
        continue()
      endif()
      file(STRINGS "${path}" macros LIMIT_COUNT 1
        REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_GADGET_EXPORT|Q_NAMESPACE|Q_NAMESPACE_EXPORT)([^A-Za-z0-9_]|$)")
      if(NOT macros)
        continue()
      endif()
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      string(REGEX REPLACE "\\.h$" "" stem "${relative}")
      string(MAKE_C_IDENTIFIER "${stem}.cpp" source_id)
      kovalt_unity_folder("${relative}" folder_key)
      if(DEFINED unit_of_${source_id})
        set(key "${unit_of_${source_id}}")
      elseif(DEFINED folder_unit_${folder_key})
        set(key "${folder_unit_${folder_key}}")
      else()
        continue()
      endif()
      get_filename_component(dir "${stem}" DIRECTORY)
      get_filename_component(name "${stem}" NAME)
      string(APPEND content_${key} "#include \"${dir}/moc_${name}.cpp\"\n")
    endforeach()
  endif()
  # The largest units first: Ninja starts ready jobs in the order they are listed, and a large unit
  # started last keeps one core busy alone at the end of the build while the other waits.
  set(sized)
  foreach(key IN LISTS keys)
    string(LENGTH "${size_${key}}" digits)
    math(EXPR padding "12 - ${digits}")
    string(REPEAT "0" ${padding} zeros)
    list(APPEND sized "${zeros}${size_${key}}:${key}")
  endforeach()
  list(SORT sized ORDER DESCENDING)
  list(TRANSFORM sized REPLACE "^[0-9]+:" "")
  foreach(key IN LISTS sized)
    set(wrapper "${binary_dir}/unity/${target}/${key}.cpp")
    set(old "")
    if(EXISTS "${wrapper}")
      file(READ "${wrapper}" old)
    endif()
    if(NOT old STREQUAL content_${key})
      file(WRITE "${wrapper}" "${content_${key}}")
    endif()
    target_sources(${target} PRIVATE "${wrapper}")
  endforeach()
  # A fixture in an anonymous namespace becomes a base of gtest's classes in an included file.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
