# The version of the host's Qt 5, whose headers stand in for Qt for Windows.
include(${KESTRIN_QT_CMAKE_DIR}/Qt5ConfigVersion.cmake)
