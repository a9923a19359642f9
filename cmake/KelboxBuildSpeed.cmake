# Build speed: a compiler cache when one is installed, and unity builds of
# the area libraries and test programs. Neither changes what is built.

# ccache as the compiler launcher, unless the caller chose a launcher.
option(KELBOX_CCACHE "Compile through ccache when it is installed" ON)
if(KELBOX_CCACHE)
  find_program(KELBOX_CCACHE_PROGRAM ccache)
  mark_as_advanced(KELBOX_CCACHE_PROGRAM)
  if(KELBOX_CCACHE_PROGRAM)
    foreach(lang C CXX)
      if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${KELBOX_CCACHE_PROGRAM})
      endif()
    endforeach()
  endif()
endif()

# A unity build compiles several .cpp files of a target as one, so the Qt
# and standard headers that every file includes are parsed once per batch
# instead of once per file; most of a file's compile time goes there. A file
# that cannot share a batch (a name of its own defined again in another file
# of the target) gets SKIP_UNITY_BUILD_INCLUSION.
option(KELBOX_UNITY_BUILD "Compile the libraries and tests in batches of files" OFF)
set(KELBOX_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# kelbox_unity(<target>...)
function(kelbox_unity)
  if(KELBOX_UNITY_BUILD)
    set_target_properties(${ARGN} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELBOX_UNITY_BATCH_SIZE})
  endif()
endfunction()
