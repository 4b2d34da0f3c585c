# QCustomPlot for the Windows compile: the host's header alone, copied to a
# folder of its own (it lies in the host's /usr/include, which must not be
# searched for Windows). KESTRIN_QCUSTOMPLOT_HEADER is set by cross_build.sh.
set(folder ${CMAKE_BINARY_DIR}/qcustomplot-include)
configure_file(${KESTRIN_QCUSTOMPLOT_HEADER} ${folder}/qcustomplot.h COPYONLY)
if(NOT TARGET QCustomPlot::QCustomPlot)
    add_library(QCustomPlot::QCustomPlot INTERFACE IMPORTED)
    set_target_properties(QCustomPlot::QCustomPlot PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${folder}
        INTERFACE_LINK_LIBRARIES "Qt5::Widgets;Qt5::PrintSupport")
endif()
