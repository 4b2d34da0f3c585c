# hidapi for the Windows compile: the host's header folder alone
# (KESTRIN_HIDAPI_HEADERS, set by cross_build.sh), under the target name
# hidapi's own CMake package gives.
if(NOT TARGET hidapi::hidapi)
    add_library(hidapi::hidapi INTERFACE IMPORTED)
    set_target_properties(hidapi::hidapi PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${KESTRIN_HIDAPI_HEADERS})
endif()
