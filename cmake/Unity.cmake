# Batches of files ("unity" builds): each batch is one compiler run, so the headers
# the files share (Qt's, the standard library's, the test framework's) are parsed and
# their inline code compiled once per batch rather than once per file.
#   plenwick_unity(<target> [QT_ONLY])
# puts the target's .cpp files, but those marked SKIP_UNITY_BUILD_INCLUSION, into
# batches of about PLENWICK_UNITY_BATCH files in the order of their names; the others
# are built alone. With QT_ONLY only the files that use Qt are batched: the others,
# cheap to compile, stay one object each, so that a program which links no Qt
# (PlenwickAdminMove) takes from a library the very objects it took before, and none
# with Qt or another library in them.
# Two files of one batch share a scope: file-local names (an anonymous namespace's,
# static functions) must differ between the files of one folder.

set(PLENWICK_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build")

# Whether a source or header uses Qt: it includes a Qt header, or a header of ours that does.
function(plenwick_uses_qt file result)
  get_property(known GLOBAL PROPERTY "plenwick_uses_qt:${file}" SET)
  if(NOT known)
    # Set before the includes are followed, so that a cycle of includes ends.
    set_property(GLOBAL PROPERTY "plenwick_uses_qt:${file}" OFF)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(here ${file} DIRECTORY)
    set(uses OFF)
    foreach(line IN LISTS lines)
      if(line MATCHES "<Q[A-Za-z0-9_]*[>/]")
        set(uses ON)
      elseif(line MATCHES "\"([^\"]+)\"")
        set(included ${CMAKE_MATCH_1})
        foreach(candidate ${here}/${included} ${CMAKE_SOURCE_DIR}/src/${included})
          if(EXISTS ${candidate})
            plenwick_uses_qt(${candidate} uses)
            break()
          endif()
        endforeach()
      endif()
      if(uses)
        break()
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY "plenwick_uses_qt:${file}" ${uses})
  endif()
  get_property(uses GLOBAL PROPERTY "plenwick_uses_qt:${file}")
  set(${result} ${uses} PARENT_SCOPE)
endfunction()

function(plenwick_unity target)
  cmake_parse_arguments(ARG "QT_ONLY" "" "" ${ARGN})
  if(NOT PLENWICK_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(batched "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
    get_source_file_property(alone ${source} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      continue()
    endif()
    if(ARG_QT_ONLY)
      plenwick_uses_qt(${source} uses)
      if(NOT uses)
        continue()
      endif()
    endif()
    list(APPEND batched ${source})
  endforeach()
  # Batches of even sizes: n files in ceil(n / batch) batches. One file alone is no batch.
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  math(EXPR batches "(${count} + ${PLENWICK_UNITY_BATCH} - 1) / ${PLENWICK_UNITY_BATCH}")
  set(index 0)
  foreach(source ${batched})
    math(EXPR batch "${index} * ${batches} / ${count}")
    set_source_files_properties(${source} DIRECTORY ${dir} PROPERTIES UNITY_GROUP ${batch})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the batch for the main file, so a class of a file that holds a member of
  # a type of that file's anonymous namespace looks like a header's to it.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
