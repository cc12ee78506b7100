# Precompiled headers: two small targets each compile one header set once,
# and every other target that builds on Qt reuses one of them, chosen by what
# it links (Qt Widgets or not). A test is one executable per test file, so a
# header compiled per target would cost more than it saves.
#
# GCC takes a precompiled header only where the compiler options match and the
# macros it reads are defined alike. The Qt Test headers stay out of both
# sets: <QtTest/qtestcase.h> (also behind <QSignalSpy>) reads
# QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, which Qt Test defines as
# each target's own folders. -Winvalid-pch (CMake's PCH_WARN_INVALID) turns a
# header that does not fit into a warning.
#
# Only GCC: clang rejects a header built with other -D options outright.

set(TARVEX_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# tarvex_pch_closure(<target> <out-var>)
# Every target that <target> links, directly or through its dependencies.
function(tarvex_pch_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # Qt's imported targets wrap some links in $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET "${link}")
        list(APPEND queue "${link}")
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# tarvex_pch_targets(<dir> <out-var>): the targets of <dir> and below.
function(tarvex_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvex_pch_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tarvex_pch_skip_empty_moc_collection(<target>)
# AUTOMOC compiles one collection file per target with the moc output of the
# target's headers. Where every Q_OBJECT sits in a source that includes its
# own .moc, as in each test, that file is empty, and loading the precompiled
# header for it costs about a second per target. AUTOMOC looks at the headers
# listed and at the header beside each source.
function(tarvex_pch_skip_empty_moc_collection target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(headers)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      list(APPEND headers ${source})
    elseif(source MATCHES "\\.(cpp|cc|cxx)$")
      string(REGEX REPLACE "\\.[^.]+$" ".h" header ${source})
      list(APPEND headers ${header})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    if(NOT IS_ABSOLUTE ${header})
      set(header ${source_dir}/${header})
    endif()
    if(EXISTS ${header})
      file(STRINGS ${header} moc_macros REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(moc_macros)
        return()
      endif()
    endif()
  endforeach()
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tarvex_precompile_headers()
# Called once, after every target is defined.
function(tarvex_precompile_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(sets core widgets)
  set(core_links Qt6::Core)
  set(widgets_links Qt6::Widgets)
  # Each set also unoptimised, for the tests (TARVEX_UNOPTIMISED): GCC takes
  # no header built with another optimisation level.
  foreach(set IN LISTS sets)
    foreach(variant "" "_O0")
      set(pch tarvex_pch_${set}${variant})
      add_library(${pch} OBJECT ${TARVEX_PCH_DIR}/empty.cpp)
      target_link_libraries(${pch} PRIVATE ${${set}_links})
      target_precompile_headers(${pch} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${TARVEX_PCH_DIR}/${set}.h>")
      if(variant)
        target_compile_options(${pch} PRIVATE -O0)
        set_target_properties(${pch} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endforeach()

  tarvex_pch_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^tarvex_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    # A target without Qt is compiled without -fPIC and could not use the header.
    tarvex_pch_closure(${target} closure)
    if(NOT "Qt6::Core" IN_LIST closure)
      continue()
    endif()
    set(set core)
    if("Qt6::Widgets" IN_LIST closure)
      set(set widgets)
    endif()
    get_target_property(unoptimised ${target} TARVEX_UNOPTIMISED)
    if(unoptimised)
      string(APPEND set "_O0")
    endif()
    target_precompile_headers(${target} REUSE_FROM tarvex_pch_${set})
    tarvex_pch_skip_empty_moc_collection(${target})
  endforeach()
endfunction()
