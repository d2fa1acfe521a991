# tazre_library(<name> [TEST_CODE] [NO_UNITY] [SOURCES <files...>] [EXCLUDE <files...>] DEPS <targets...>)
#
# Builds every .cpp below the calling folder into one static library (or only
# SOURCES when given, relative to the folder; EXCLUDE leaves files out).
# Files named *_main.cpp are programs, not library code, and are left out.
# Headers are included from the repository root ("base/interface.h").
# TEST_CODE compiles the library as test code (TAZRE_TEST_CODE_OPTIONS)
# instead of with the engine's coverage instrumentation.  With TAZRE_UNITY
# the sources are compiled in batches, except in a NO_UNITY library and
# except files that define a script library (TAZRE_HLL_LIBRARY).
#
# Every library made here joins the global list TAZRE_LIBRARIES, from which the
# top-level CMakeLists.txt derives TAZRE_ALL_LIBS for tests, tools, fuzz
# targets and benchmarks.
function(tazre_library name)
  cmake_parse_arguments(ARG "TEST_CODE;NO_UNITY" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TAZRE_LIBRARIES ${name})
  if(ARG_SOURCES)
    set(sources)
    foreach(src ${ARG_SOURCES})
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
    foreach(src ${ARG_EXCLUDE})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_TEST_CODE)
      target_compile_options(${name} PRIVATE ${TAZRE_TEST_CODE_OPTIONS})
    else()
      target_compile_options(${name} PRIVATE ${TAZRE_COVERAGE_OPTIONS})
    endif()
    if(TAZRE_PCH)
      target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/stdpch.h)
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(TAZRE_UNITY AND NOT ARG_NO_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAZRE_UNITY_BATCH_SIZE})
      foreach(src ${sources})
        file(STRINGS ${src} library_rows REGEX "^TAZRE_HLL_LIBRARY\\(" LIMIT_COUNT 1)
        if(library_rows)
          set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
