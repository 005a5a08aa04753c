# Source collection by naming rule, so that adding a module needs no list edit.
#
# vx_module_sources(OUT folder):
#   folder/*.cpp except *Mac.cpp                      both builds
#   folder/*Mac.cpp                                   native (Mac form) only
#   win/adapt/XWin.cpp where folder/X.h or folder/XMac.cpp exists
#                                                     Windows build only
function(vx_module_sources out folder)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(shared ${all})
  list(FILTER shared EXCLUDE REGEX "Mac\\.cpp$")
  if(WIN32)
    file(GLOB winforms CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/win/adapt/*Win.cpp)
    foreach(f ${winforms})
      get_filename_component(stem ${f} NAME_WE)
      string(REGEX REPLACE "Win$" "" stem ${stem})
      if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${stem}.h OR EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${stem}Mac.cpp)
        list(APPEND shared ${f})
      endif()
    endforeach()
  else()
    set(macforms ${all})
    list(FILTER macforms INCLUDE REGEX "Mac\\.cpp$")
    list(APPEND shared ${macforms})
  endif()
  set(${out} ${shared} PARENT_SCOPE)
endfunction()

# vx_test_suite(name folder libs...): one test executable per subsystem.
#   tests/folder/*Test.cpp, with *MacTest.cpp native only and *WinTest.cpp
#   Windows only. Under Wine each executable is one CTest entry.
function(vx_test_suite name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*Test.cpp)
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "MacTest\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "WinTest\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} vxtestsupport GTest::gtest GTest::gtest_main)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# vx_host_program(path SOURCES files... [DEPENDS files...] [FLAGS flags...]
# [LIBS libraries...]): in the Windows build, a program for the build machine
# compiled with its own C++ compiler (the toolchain's makes Windows programs).
# path is the program to make; DEPENDS names further inputs such as headers;
# LIBS come after the sources on the command line.
function(vx_host_program path)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;FLAGS;LIBS")
  find_program(VX_HOST_CXX NAMES c++ g++ REQUIRED)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(name ${path} NAME)
  add_custom_command(OUTPUT ${path}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${VX_HOST_CXX} -std=c++20 ${arg_FLAGS} -o ${path} ${arg_SOURCES} ${arg_LIBS}
    DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
    COMMENT "Compiling ${name} for the host"
    VERBATIM)
endfunction()
