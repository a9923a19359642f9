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

# A unity build compiles several .cpp files of a library as one, so the Qt
# and standard headers that every file includes are parsed once per batch
# instead of once per file; most of a file's compile time goes there. The
# test programs are batched as well (see kelbox_test).
option(KELBOX_UNITY_BUILD "Compile the area libraries in batches of files" ON)
set(KELBOX_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
# Files that define a name of their own (in an anonymous namespace) that
# another file of the same library defines too, or that keep a type from their
# anonymous namespace in a class of the library's namespace, or that name a
# variable like a Qt keyword macro (slots, emit) and include no Qt header,
# compile alone. A new file shifts the batches; when it brings two such files
# together ("redefinition of" an anonymous-namespace name), list one here.
set(KELBOX_UNITY_ALONE
  platform/rtl/DateParse.cpp
  platform/graphics/GdiObjects.cpp
  platform/graphics/Jpeg.cpp
  platform/graphics/Shapes.cpp
  platform/controls/Dialogs.cpp
  platform/controls/DialogsFind.cpp
  platform/controls/RichEditParaFormat.cpp
  platform/controls/StdEdits.cpp
  platform/data/SqlDataSet.cpp
  engines/kelexp/ExpParser.cpp
  content/BarcodeEncoders.cpp
  grid/cellmodel/KelColumn.cpp
  grid/data/FormulaLex.cpp
  grid/data/GridGroup.cpp
  grid/data/GridSort.cpp
  grid/data/GridStreamRead.cpp
  grid/data/KelGridMove.cpp
  grid/interaction/InnerPanelMouse.cpp
  grid/interaction/KelGridFillHandle.cpp
  grid/interaction/KelGridKeys.cpp
)

# kelbox_unity(<target>): call in the directory that made the target.
function(kelbox_unity target)
  if(NOT KELBOX_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELBOX_UNITY_BATCH_SIZE})
  list(TRANSFORM KELBOX_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
