# Qt 5 for the Windows compile: the host's Qt 5 headers, moc and rcc, and
# nothing to link. Every source of the program compiles for Windows against
# it; no program can be linked with it. Set by cross_build.sh:
#   KESTRIN_QT_CMAKE_DIR     the host's Qt5 package folder (its version)
#   KESTRIN_QT_HEADERS       the folder that holds QtCore/, QtWidgets/, ...
#   KESTRIN_QT_MKSPECS       the folder of Qt's mkspecs
#   KESTRIN_QT_MOC, KESTRIN_QT_RCC   the host's moc and rcc
include(${CMAKE_CURRENT_LIST_DIR}/Qt5ConfigVersion.cmake)
set(Qt5_VERSION ${PACKAGE_VERSION})
string(REPLACE "." ";" version_parts ${PACKAGE_VERSION})
list(GET version_parts 0 Qt5Core_VERSION_MAJOR)
list(GET version_parts 1 Qt5Core_VERSION_MINOR)
set(Qt5Core_VERSION ${PACKAGE_VERSION})

if(NOT TARGET Qt5::moc)
    add_executable(Qt5::moc IMPORTED)
    set_target_properties(Qt5::moc PROPERTIES IMPORTED_LOCATION ${KESTRIN_QT_MOC})
    add_executable(Qt5::rcc IMPORTED)
    set_target_properties(Qt5::rcc PROPERTIES IMPORTED_LOCATION ${KESTRIN_QT_RCC})
endif()

# kestrin_qt_module(<module> <dependencies...>)
function(kestrin_qt_module module)
    if(TARGET Qt5::${module})
        return()
    endif()
    string(TOUPPER ${module} upper)
    add_library(Qt5::${module} INTERFACE IMPORTED)
    set_target_properties(Qt5::${module} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${KESTRIN_QT_HEADERS};${KESTRIN_QT_HEADERS}/Qt${module}"
        INTERFACE_COMPILE_DEFINITIONS QT_${upper}_LIB
        INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

# What Qt's win32-g++ mkspec gives every Windows build.
kestrin_qt_module(Core)
set_property(TARGET Qt5::Core APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${KESTRIN_QT_MKSPECS}/win32-g++)
set_property(TARGET Qt5::Core APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
    UNICODE _UNICODE WIN32 MINGW_HAS_SECURE_API=1 $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
set_target_properties(Qt5::Core PROPERTIES INTERFACE_QT_MAJOR_VERSION 5)

set(dependencies_Gui Qt5::Core)
set(dependencies_Widgets Qt5::Gui)
set(dependencies_Multimedia Qt5::Network Qt5::Gui)
set(dependencies_Network Qt5::Core)
set(dependencies_PrintSupport Qt5::Widgets)
set(dependencies_DBus Qt5::Core)
set(dependencies_Svg Qt5::Widgets)
set(dependencies_Test Qt5::Core)
foreach(module Gui Network Widgets Multimedia PrintSupport DBus Svg Test)
    kestrin_qt_module(${module} ${dependencies_${module}})
endforeach()

foreach(component IN LISTS Qt5_FIND_COMPONENTS)
    if(TARGET Qt5::${component})
        set(Qt5${component}_FOUND TRUE)
    else()
        set(Qt5_FOUND FALSE)
        set(Qt5_NOT_FOUND_MESSAGE "no stand-in for Qt5${component}")
    endif()
endforeach()
