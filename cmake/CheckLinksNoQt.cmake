# The check that PlenwickAdminMove, run as root by pkexec, links only the C and C++
# runtimes (and a sanitizer's): no Qt, no other library. Run by CTest as the test
# "admin_move_links":
#   cmake -DPROGRAM=<PlenwickAdminMove> -P cmake/CheckLinksNoQt.cmake
# Its objects come from libraries whose other files use Qt; those libraries build
# their Qt-free files one object each (cmake/Unity.cmake), which this keeps true.
execute_process(COMMAND readelf --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dynamic}")
set(others "")
foreach(entry ${needed})
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|libstdc\\+\\+|libgcc_s|libasan|libubsan|libtsan)\\.so")
    list(APPEND others ${library})
  endif()
endforeach()
if(others)
  message(FATAL_ERROR "${PROGRAM} links ${others}")
endif()
