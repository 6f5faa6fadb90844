# Run by CPack once the packages' files are staged: the manual pages
# compressed, as Debian ships them (gzip -9n: no name or time inside, so the
# same page gives the same bytes).
file(GLOB_RECURSE _files "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(_page IN LISTS _files)
    if(_page MATCHES "/share/man/man[1-9]/[^/]+$" AND NOT _page MATCHES "\\.gz$")
        execute_process(COMMAND gzip -9nf "${_page}" RESULT_VARIABLE _status)
        if(NOT _status EQUAL 0)
            message(FATAL_ERROR "gzip ${_page} failed")
        endif()
    endif()
endforeach()
