# Run by CPack once the packages' files are staged: the manual pages and the
# changelogs compressed, as Debian ships them (gzip -9n: no name or time
# inside, so the same file gives the same bytes).
file(GLOB_RECURSE _files "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(_file IN LISTS _files)
    if(_file MATCHES "/share/man/man[1-9]/[^/]+$|/share/doc/[^/]+/changelog$"
       AND NOT _file MATCHES "\\.gz$")
        execute_process(COMMAND gzip -9nf "${_file}" RESULT_VARIABLE _status)
        if(NOT _status EQUAL 0)
            message(FATAL_ERROR "gzip ${_file} failed")
        endif()
    endif()
endforeach()
