# Qt adapters of the platform ports; paths relative to src/ui. Included into the tamselgp_ui library,
# which links Qt6::Core, Qt6::SerialPort and tamselgp_platform.
set(TAMSELGP_UI_ADAPTER_SOURCES
  qt_clock.cpp
  qt_clock.h
  qt_port_catalog.cpp
  qt_port_catalog.h
  qt_serial_port.cpp
  qt_serial_port.h
  qt_sleeper.cpp
  qt_sleeper.h
)
if(WIN32)
  list(APPEND TAMSELGP_UI_ADAPTER_SOURCES qt_port_catalog_windows.cpp)
else()
  list(APPEND TAMSELGP_UI_ADAPTER_SOURCES qt_port_catalog_linux.cpp)
endif()
