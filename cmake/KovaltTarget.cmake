# Warnings for our own code; third-party headers come in as system includes.
function(kovalt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-error=deprecated-declarations)
endfunction()

# A library made of every source below a folder; new files are picked up on the next build.
function(kovalt_library target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  kovalt_warnings(${target})
endfunction()
