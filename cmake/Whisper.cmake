# whisper.cpp: the system's own when it has one, else the source tree that
# scripts/install-deps.sh unpacked into .deps/whisper.cpp, linked statically.

# Adds the source tree as upstream builds it: whisper.cpp and ggml at upstream's Release optimisation
# (-O3) in every optimised build type, whatever the project's own; at RelWithDebInfo's -O2 the
# encoder takes more than twice as long. A Debug build keeps them unoptimised. The flags are set in
# this function's scope, which the subdirectory inherits, and so reach no target of the project's.
function(parlova_add_whisper_source source)
  foreach(language C CXX)
    set(CMAKE_${language}_FLAGS_RELEASE "-O3 -DNDEBUG")
    set(CMAKE_${language}_FLAGS_RELWITHDEBINFO "-O3 -g -DNDEBUG")
    set(CMAKE_${language}_FLAGS_MINSIZEREL "-O3 -DNDEBUG")
  endforeach()
  add_subdirectory("${source}" "${CMAKE_BINARY_DIR}/whisper.cpp" EXCLUDE_FROM_ALL SYSTEM)
endfunction()

find_package(whisper QUIET)
if(whisper_FOUND)
  if(NOT TARGET whisper AND TARGET whisper::whisper)
    add_library(whisper ALIAS whisper::whisper)
  endif()
  # Without the project's patches: there a stop or an unload waits for the encoder of the run under way.
  message(STATUS "Using the system's whisper.cpp")
  set(PARLOVA_WHISPER_BUILD "system" CACHE INTERNAL "")
else()
  set(PARLOVA_WHISPER_SOURCE "${CMAKE_SOURCE_DIR}/.deps/whisper.cpp" CACHE PATH "whisper.cpp source tree")
  if(NOT EXISTS "${PARLOVA_WHISPER_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "whisper.cpp source not found at ${PARLOVA_WHISPER_SOURCE}; run scripts/install-deps.sh")
  endif()
  set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
  set(WHISPER_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
  set(WHISPER_BUILD_TESTS OFF CACHE BOOL "" FORCE)
  set(WHISPER_BUILD_SERVER OFF CACHE BOOL "" FORCE)
  set(GGML_CCACHE OFF CACHE BOOL "" FORCE)
  # The engine is built for the processor it is built on: make run and make test run it there, and
  # the encoder is about twice as fast with the host's vector units (AVX-512 where present).
  # PARLOVA_PORTABLE builds for any x86-64 instead, for packages that run on other machines.
  if(PARLOVA_PORTABLE)
    set(GGML_NATIVE OFF CACHE BOOL "" FORCE)
    foreach(feature SSE42 AVX AVX2 BMI2 FMA F16C AVX_VNNI AVX512 AVX512_VBMI AVX512_VNNI AVX512_BF16
                    AMX_TILE AMX_INT8 AMX_BF16)
      set(GGML_${feature} OFF CACHE BOOL "" FORCE)
    endforeach()
    set(PARLOVA_WHISPER_BUILD "portable" CACHE INTERNAL "")
  else()
    set(GGML_NATIVE ON CACHE BOOL "" FORCE)
    set(PARLOVA_WHISPER_BUILD "native" CACHE INTERNAL "")
  endif()
  # The tree must carry Parlova's patches (scripts/whisper.cpp-patches), as its note of them says.
  file(GLOB whisper_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/whisper.cpp-patches/*.patch")
  set(expected_note "")
  foreach(patch ${whisper_patches})
    file(SHA256 "${patch}" checksum)
    get_filename_component(patch_name "${patch}" NAME)
    string(APPEND expected_note "${checksum}  ${patch_name}\n")
  endforeach()
  set(note_file "${PARLOVA_WHISPER_SOURCE}/PARLOVA_PATCHES")
  set(note "")
  if(EXISTS "${note_file}")
    file(READ "${note_file}" note)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${note_file}")
  endif()
  string(STRIP "${note}" note)
  string(STRIP "${expected_note}" expected_note)
  if(NOT note STREQUAL expected_note)
    message(FATAL_ERROR "whisper.cpp at ${PARLOVA_WHISPER_SOURCE} lacks Parlova's patches of it "
      "(scripts/whisper.cpp-patches), or carries others: run scripts/install-deps.sh, which unpacks "
      "and patches it anew (make test and make run do so first)")
  endif()
  parlova_add_whisper_source("${PARLOVA_WHISPER_SOURCE}")
endif()
