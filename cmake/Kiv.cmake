# Build helpers shared by every folder.
#
# The libraries stand in one tower, each linking only the one below it (and, through it,
# the rest below):
#
#     host <- foundation <- platform <- ui <- picture <- paint <- studio <- app
#
# An upward reference therefore fails to link. What a lower layer needs of a higher one is
# a service table in the lower library, filled in by the higher one at start-up.

# kiv_library(NAME BELOW) makes kiv_NAME from the .cpp files of the calling folder
# (tests/ excluded), linked PUBLIC to kiv_BELOW. Sources are globbed so that adding a file
# needs no edit here; CONFIGURE_DEPENDS re-globs on every build. A folder with no sources
# yet is an interface library, so the tower has no gap.
function(kiv_library name below)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(kiv_${name} STATIC ${srcs})
    target_include_directories(kiv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(below)
      target_link_libraries(kiv_${name} PUBLIC kiv_${below})
    endif()
  else()
    add_library(kiv_${name} INTERFACE)
    target_include_directories(kiv_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(below)
      target_link_libraries(kiv_${name} INTERFACE kiv_${below})
    endif()
  endif()
endfunction()

# The whole tower, for the program, the benchmarks and the fuzz targets.
function(kiv_link_all target)
  target_link_libraries(${target} PRIVATE kiv_app)
endfunction()

# GL back ends, chosen per executable: the program draws through libGL in an SDL window;
# tests draw through OSMesa, offscreen, with no X server. OSMesa must come before GLU so
# that its gl* entry points win over libGL's, which GLU pulls in.
add_library(kiv_gl_window INTERFACE)
target_link_libraries(kiv_gl_window INTERFACE GL GLU)
add_library(kiv_gl_offscreen INTERFACE)
target_link_libraries(kiv_gl_offscreen INTERFACE OSMesa GLU)

# Tests beside a library: DIR/tests/*_test.cpp (label unit), *_tsan_test.cpp (label
# unit-tsan: run with the unit tests and again under ThreadSanitizer), *_gltest.cpp (label
# gl, offscreen Mesa context), *_wintest.cpp (label window, needs an X server: Xvfb). Each
# kind of a folder becomes one test program, linked with that folder's library (and so the
# ones below it) and the test support of host/testing only; every test case is one CTest test.
function(kiv_add_tests dir)
  string(REPLACE "/" "_" stem ${dir})
  set(base ${PROJECT_SOURCE_DIR}/${dir}/tests)
  file(GLOB unit_srcs CONFIGURE_DEPENDS ${base}/*_test.cpp)
  file(GLOB tsan_srcs CONFIGURE_DEPENDS ${base}/*_tsan_test.cpp)
  file(GLOB gl_srcs CONFIGURE_DEPENDS ${base}/*_gltest.cpp)
  file(GLOB window_srcs CONFIGURE_DEPENDS ${base}/*_wintest.cpp)
  if(tsan_srcs)
    list(REMOVE_ITEM unit_srcs ${tsan_srcs})
  endif()
  if(KIV_ONLY_TSAN)
    set(kinds tsan)
  elseif(KIV_ONLY_UNIT)
    set(kinds unit tsan)
  else()
    set(kinds unit tsan gl window)
  endif()
  foreach(kind ${kinds})
    set(srcs ${${kind}_srcs})
    if(NOT srcs)
      continue()
    endif()
    set(exe ${stem}_${kind}_tests)
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE kiv_${stem} kiv_host_testing)
    if(stem STREQUAL host)
      # The host's own tests see the libraries it wraps; no other folder's do.
      target_link_libraries(${exe} PRIVATE kiv_host_private)
    endif()
    if(kind STREQUAL window)
      target_link_libraries(${exe} PRIVATE kiv_gl_window)
    else()
      target_link_libraries(${exe} PRIVATE kiv_gl_offscreen)
    endif()
    target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      KIV_TEST_SOURCE_DIR="${base}"
      KIV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      KIV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # One label per test: gtest_discover_tests splits a list value into separate
    # properties. ctest -L takes a regex, so "unit-tsan" is picked by -L unit and -L tsan.
    set(label ${kind})
    if(kind STREQUAL tsan)
      set(label unit-tsan)
    endif()
    gtest_discover_tests(${exe}
      TEST_PREFIX "${stem}."
      PROPERTIES LABELS ${label}
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
