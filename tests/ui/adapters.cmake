# The Qt adapters of the platform ports (tamselgp_qtports, no Widgets), on real pseudo-terminals.
if(NOT WIN32)
  tamselgp_test(ui_adapter_tests LABEL integration SOURCES adapters_test.cpp LIBS tamselgp_qtports Qt6::Test)
endif()
