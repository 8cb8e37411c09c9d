list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seat_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calling_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_player_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_player_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_bindings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_player_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_player_screen.cpp)
