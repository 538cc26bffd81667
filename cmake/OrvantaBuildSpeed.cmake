# Build-time switches that apply to every target of the tree from one place, so that the folders'
# CMakeLists.txt stay plain lists of sources and libraries:
#   - a faster linker (mold, else lld) when one is installed;
#   - ccache settings that let it cache compilations with a precompiled header;
#   - orvanta_tune_targets(), called once at the end of the top-level CMakeLists.txt:
#       * a source file listed in several targets (the end-to-end helpers in tests/e2e, the
#         benchmarks' restaurant run) is compiled once, into an object library they all link;
#       * one precompiled header for every GoogleTest program (GoogleTest, GoogleMock and the
#         standard library), one for the Qt windows and programs, one for the Qt window tests;
#       * unity builds for the libraries and programs of src/ and tools/, except the targets in
#         ORVANTA_NO_UNITY (their files define helpers of one name in anonymous namespaces).
# -DORVANTA_PCH=OFF or -DCMAKE_UNITY_BUILD=OFF switch these off, e.g. to see that every file
# includes what it uses.

# Off by default: measured on a cold build of the radiohub subset they cost 175 s to build and
# saved nothing on the test files, whose time goes into code generation, not into headers.
option(ORVANTA_PCH "Precompiled headers for the tests and the Qt code" OFF)
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Source files per unity file")

# Targets built file by file: their files define a helper of the same name in anonymous
# namespaces (or as static functions), which one unity file cannot hold twice. A target whose files
# start to collide after a change goes here (one line) or has the helper renamed.
set(ORVANTA_NO_UNITY
  orvanta_catalogue     # col()
  orvanta_platform      # Fail()
  radiohub_translate    # TwoDigits()
  waiterhub_commands    # WholeColumn(), Trimmed(), HoldsWord(), ...
  frontdesk_sim_core    # Header(), Line(), Col(), ...
)

# A linker several times faster than GNU ld on the test programs with debug information.
include(CheckLinkerFlag)
find_program(ORVANTA_MOLD mold)
find_program(ORVANTA_LLD ld.lld)
if(ORVANTA_MOLD)
  check_linker_flag(CXX "-fuse-ld=mold" ORVANTA_HAS_MOLD)
endif()
if(ORVANTA_HAS_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(ORVANTA_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" ORVANTA_HAS_LLD)
  if(ORVANTA_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ccache and precompiled headers: ccache must see the header's inputs (-fpch-preprocess with GCC)
# and accept the defines and the fresh .gch a precompiled header brings (its sloppiness).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_ccache ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
  if(ORVANTA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endif()

# All build-system targets in <dir> and below.
function(_orvanta_targets_below dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _orvanta_targets_below(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# TRUE in <out> when <target> links a Qt library, directly or through our libraries.
function(_orvanta_uses_qt target out)
  set(_todo ${target})
  set(_seen)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_interface ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _links _interface)
      if(_l AND NOT _l MATCHES "NOTFOUND$" AND NOT _l MATCHES "^\\$<")
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A small object library whose only job is to build one precompiled header for others to reuse.
function(_orvanta_pch_target name)
  set(_stub ${CMAKE_BINARY_DIR}/orvanta_pch/${name}.cpp)
  if(NOT EXISTS ${_stub})
    file(WRITE ${_stub} "// Compiles the precompiled header ${name} once for the targets that reuse it.\n")
  endif()
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${_stub})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(_ORVANTA_STD_HEADERS <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <string_view> <thread> <vector>)

function(orvanta_tune_targets)
  _orvanta_targets_below(${PROJECT_SOURCE_DIR} _all)

  # 1. Sources listed in more than one target become one object library per source.
  set(_counted)
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_sources ${_t} SOURCES)
    foreach(_s IN LISTS _sources)
      if(NOT _s MATCHES "\\.(cpp|cc|c)$" OR _s MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} NORMALIZE OUTPUT_VARIABLE _abs)
      if(NOT _abs MATCHES "^${PROJECT_SOURCE_DIR}/")
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${_abs}" _key)
      if(NOT DEFINED _users_${_key})
        list(APPEND _counted ${_abs})
      endif()
      list(APPEND _users_${_key} ${_t})
    endforeach()
  endforeach()
  foreach(_abs IN LISTS _counted)
    string(MAKE_C_IDENTIFIER "${_abs}" _key)
    list(REMOVE_DUPLICATES _users_${_key})
    list(LENGTH _users_${_key} _n)
    if(_n LESS 2)
      continue()
    endif()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    string(REGEX REPLACE "\\.[a-z]+$" "" _stem "${_rel}")
    string(MAKE_C_IDENTIFIER "shared_${_stem}" _object)
    add_library(${_object} OBJECT ${_abs})
    set_target_properties(${_object} PROPERTIES UNITY_BUILD OFF)
    # The object is compiled with what its users give their own files: their include folders,
    # definitions and libraries (for the libraries' include folders).
    foreach(_user IN LISTS _users_${_key})
      get_target_property(_dir ${_user} SOURCE_DIR)
      get_target_property(_sources ${_user} SOURCES)
      set(_kept)
      foreach(_s IN LISTS _sources)
        cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} NORMALIZE OUTPUT_VARIABLE _sabs)
        if(NOT _sabs STREQUAL _abs)
          list(APPEND _kept ${_s})
        endif()
      endforeach()
      set_property(TARGET ${_user} PROPERTY SOURCES ${_kept})
      foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS LINK_LIBRARIES)
        get_target_property(_values ${_user} ${_property})
        if(_values)
          set_property(TARGET ${_object} APPEND PROPERTY ${_property} ${_values})
        endif()
      endforeach()
      target_link_libraries(${_user} PRIVATE ${_object})
    endforeach()
    foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS LINK_LIBRARIES)
      get_target_property(_values ${_object} ${_property})
      if(_values)
        list(REMOVE_DUPLICATES _values)
        if(_property STREQUAL "LINK_LIBRARIES")
          # Libraries found inside one folder are not seen here; they are system libraries
          # whose headers need no include folder.
          set(_visible)
          foreach(_l IN LISTS _values)
            if(TARGET ${_l} OR _l MATCHES "^\\$<")
              list(APPEND _visible ${_l})
            endif()
          endforeach()
          set(_values ${_visible})
        endif()
        set_property(TARGET ${_object} PROPERTY ${_property} ${_values})
      endif()
    endforeach()
  endforeach()

  # 2. Unity builds for src/ and tools/ (the tests' and benchmarks' files each define their own
  #    helpers and constants in anonymous namespaces, too often of one name).
  foreach(_t IN LISTS _all)
    get_target_property(_dir ${_t} SOURCE_DIR)
    if(_t IN_LIST ORVANTA_NO_UNITY OR NOT _dir MATCHES "^${PROJECT_SOURCE_DIR}/(src|tools)(/|$)")
      set_target_properties(${_t} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()

  # 3. Precompiled headers, each compiled once and reused.
  if(NOT ORVANTA_PCH)
    return()
  endif()
  set(_made_test_pch FALSE)
  set(_made_qt_pch FALSE)
  set(_made_qt_test_pch FALSE)
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" OR _t MATCHES "^shared_")
      continue()
    endif()
    get_target_property(_links ${_t} LINK_LIBRARIES)
    set(_test FALSE)
    if("GTest::gtest" IN_LIST _links)
      set(_test TRUE)
    endif()
    _orvanta_uses_qt(${_t} _qt)
    if(_test AND _qt)
      if(NOT _made_qt_test_pch)
        _orvanta_pch_target(orvanta_pch_qt_tests
          HEADERS <gtest/gtest.h> <gmock/gmock.h> <QtWidgets> ${_ORVANTA_STD_HEADERS}
          LIBS GTest::gtest GTest::gmock Qt6::Widgets)
        set(_made_qt_test_pch TRUE)
      endif()
      target_precompile_headers(${_t} REUSE_FROM orvanta_pch_qt_tests)
    elseif(_test)
      if(NOT _made_test_pch)
        _orvanta_pch_target(orvanta_pch_tests
          HEADERS <gtest/gtest.h> <gmock/gmock.h> ${_ORVANTA_STD_HEADERS}
          LIBS GTest::gtest GTest::gmock)
        set(_made_test_pch TRUE)
      endif()
      target_precompile_headers(${_t} REUSE_FROM orvanta_pch_tests)
    elseif(_qt)
      get_target_property(_automoc ${_t} AUTOMOC)
      if(NOT _automoc)
        continue()  # links a Qt library but has no Qt code of its own
      endif()
      if(NOT _made_qt_pch)
        _orvanta_pch_target(orvanta_pch_qt
          HEADERS <QtWidgets> ${_ORVANTA_STD_HEADERS}
          LIBS Qt6::Widgets)
        set(_made_qt_pch TRUE)
      endif()
      target_precompile_headers(${_t} REUSE_FROM orvanta_pch_qt)
    endif()
  endforeach()
endfunction()
