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
endfunction()
