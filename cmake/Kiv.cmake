# Build helpers shared by every folder.
#
# kiv_library(NAME DIR) makes the static library kiv_NAME from the .cpp files of the
# calling folder (tests/ excluded). Sources are globbed so that adding a file needs no
# edit here; CONFIGURE_DEPENDS re-globs on every build.

set_property(GLOBAL PROPERTY KIV_LIBRARIES "")

function(kiv_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(kiv_${name} STATIC ${srcs})
  target_include_directories(kiv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KIV_LIBRARIES kiv_${name})
endfunction()

# Every library may call every other (the upward calls of the subsystems); static
# libraries in a cycle are repeated on the link line until all symbols resolve.
function(kiv_link_cycle)
  get_property(libs GLOBAL PROPERTY KIV_LIBRARIES)
  foreach(lib ${libs})
    foreach(other ${libs})
      if(NOT lib STREQUAL other)
        target_link_libraries(${lib} PUBLIC ${other})
      endif()
    endforeach()
    set_property(TARGET ${lib} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endforeach()
endfunction()

# All engine libraries, for executables.
function(kiv_link_all target)
  get_property(libs GLOBAL PROPERTY KIV_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${libs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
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
# gl, offscreen Mesa context), *_wintest.cpp (label window, needs an X server: Xvfb). Each kind of a folder
# becomes one test program; every test case is one CTest test.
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
    kiv_link_all(${exe})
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
