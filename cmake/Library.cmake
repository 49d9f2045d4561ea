# One static library per source folder:
#   plenwick_library(<folder> [QT_FREE] [LINKED_WITHOUT_QT] [PUBLIC <libs>…] [PRIVATE <libs>…])
# builds src/<folder>/*.cpp (but main.cpp) as plenwick_<folder>.
# Its headers are exported as "<folder>/<File>.h" through an include folder of its
# own that holds a link to each header and nothing else, so a file can include only
# headers of the libraries it links. A QT_FREE library builds without moc. Its files are
# built in batches (cmake/Unity.cmake); of a library that a program linking no Qt
# takes objects from (LINKED_WITHOUT_QT), only the files that use Qt are.
function(plenwick_library folder)
  cmake_parse_arguments(ARG "QT_FREE;LINKED_WITHOUT_QT" "" "PUBLIC;PRIVATE" ${ARGN})
  set(target plenwick_${folder})
  set(dir ${CMAKE_SOURCE_DIR}/src/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # A folder's main.cpp is a program's entry, built beside the library, not into it.
  list(REMOVE_ITEM sources ${dir}/main.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${target} STATIC ${sources} ${headers})

  set(include ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${include})
  file(MAKE_DIRECTORY ${include}/${folder})
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${include}/${folder}/${file} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${include})

  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_QT_FREE)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
  if(ARG_LINKED_WITHOUT_QT)
    plenwick_unity(${target} QT_ONLY)
  else()
    plenwick_unity(${target})
  endif()
endfunction()
