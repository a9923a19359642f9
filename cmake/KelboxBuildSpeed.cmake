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
  content/gif/GIFPainter.cpp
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

# Precompiled headers: even in batches, most of a compile is spent parsing
# the same Qt and standard headers again for every batch. Each library and
# test program parses them once into a precompiled header. The libraries from
# the windows layer up share one (they have the same flags and Qt modules),
# and so do the test programs with widgets; the lower layers and the test
# programs without widgets have their own, since they link fewer Qt modules.
#
# GCC 12 loses the system-header mark of the standard library's inlined
# code when it comes from a precompiled header, and then reports its false
# alarms on std::string (-Wstringop-overflow, -Wstringop-overread,
# -Warray-bounds: GCC bugs 105651, 105329) in our files, which would fail
# the build with warnings as errors: with it the headers are parsed in each
# batch as before.
set(kelbox_pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(kelbox_pch_default OFF)
endif()
option(KELBOX_PCH "Precompile the Qt and standard headers" ${kelbox_pch_default})
set(KELBOX_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map>
  <memory> <optional> <string> <string_view> <unordered_map> <utility> <vector>)
set(KELBOX_PCH_CORE
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QHash>
  <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QVariant>)
set(KELBOX_PCH_GUI
  <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QGuiApplication>
  <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QRegion>
  <QtGui/QTextBlock> <QtGui/QTextCursor> <QtGui/QTextDocument>)
set(KELBOX_PCH_WIDGETS <QtWidgets/QApplication> <QtWidgets/QScrollBar> <QtWidgets/QWidget>)

# Every file sees Qt's headers through the precompiled header, so Qt's
# lower-case keyword macros (slots, signals, emit, foreach, forever) would
# turn our variables of those names into syntax errors: the code uses
# Q_SLOTS, Q_SIGNALS and Q_EMIT instead, in every build alike.
add_compile_definitions(QT_NO_KEYWORDS)

# kelbox_pch(<target> <CORE|GUI|WIDGETS> [HOST <property>] [EXTRA <header>...])
# Gives <target> the precompiled headers up to the given Qt module. With HOST,
# the first target to ask makes the header and the later ones reuse it; the
# name is kept in the global property <property>.
function(kelbox_pch target level)
  if(NOT KELBOX_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "HOST" "EXTRA" ${ARGN})
  set(headers ${KELBOX_PCH_STD} ${KELBOX_PCH_CORE})
  if(level STREQUAL "GUI" OR level STREQUAL "WIDGETS")
    list(APPEND headers ${KELBOX_PCH_GUI})
  endif()
  if(level STREQUAL "WIDGETS")
    list(APPEND headers ${KELBOX_PCH_WIDGETS})
  endif()
  list(APPEND headers ${P_EXTRA})
  if(P_HOST)
    get_property(host GLOBAL PROPERTY ${P_HOST})
    if(host)
      target_precompile_headers(${target} REUSE_FROM ${host})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
      set_property(GLOBAL PROPERTY ${P_HOST} ${target})
    endif()
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# ccache caches compiles that use a precompiled header only when told that
# the header's defines and time stamps need not be part of the key; clang
# must also leave the time stamp out of the header it makes.
if(KELBOX_PCH)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER
          env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
          ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()
