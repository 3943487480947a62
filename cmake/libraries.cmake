# The program's libraries, one per source folder, in the order they depend
# on each other. Included by the top-level CMakeLists.txt and by the fuzzing
# project (fuzz/CMakeLists.txt), which builds the same libraries with its own
# instrumentation.
get_filename_component(VANTEL_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

configure_file(${VANTEL_ROOT}/cmake/vantel_version.h.in ${CMAKE_BINARY_DIR}/generated/vantel_version.h
               @ONLY)
add_library(vantel_version INTERFACE)
target_include_directories(vantel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# One static library per source folder; every .cpp in the folder belongs to it.
function(vantel_folder_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${VANTEL_ROOT}/${folder}/*.cpp")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${VANTEL_ROOT})
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_include_directories(${name} PUBLIC ${VANTEL_ROOT})
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

find_package(Threads REQUIRED)

vantel_folder_library(vantel_base base Threads::Threads)
vantel_folder_library(vantel_board engine/board vantel_base)
vantel_folder_library(vantel_game engine/game vantel_board vantel_base)
vantel_folder_library(vantel_eval engine/eval vantel_board vantel_game)
vantel_folder_library(vantel_search engine/search vantel_eval vantel_board vantel_game)
vantel_folder_library(vantel_book engine/book vantel_search vantel_eval vantel_board vantel_game)
vantel_folder_library(vantel_engine engine vantel_book vantel_search vantel_eval vantel_board vantel_game)
# Move values and game review, on top of the search.
vantel_folder_library(vantel_analysis engine/analysis vantel_engine)
vantel_folder_library(vantel_records records vantel_engine)
vantel_folder_library(vantel_platform_api platform vantel_base)
vantel_folder_library(vantel_ui ui vantel_records vantel_analysis vantel_engine vantel_platform_api vantel_version)
vantel_folder_library(vantel_headless platform/headless vantel_platform_api)
# The development tools of the program: learned weights and gradient
# learning, solving sampled positions, the learning pass, the self-play
# tournament and the file-system game. The window program and vantel-cli
# link this library; the user interface itself does not depend on it.
vantel_folder_library(vantel_devtools tools/devtools vantel_ui vantel_records vantel_engine)
if(DEFINED VANTEL_INSTALL_DATA_RELATIVE)
  target_compile_definitions(vantel_base PRIVATE
                             VANTEL_INSTALL_DATA_RELATIVE="${VANTEL_INSTALL_DATA_RELATIVE}")
endif()

