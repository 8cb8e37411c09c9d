list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_player_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_player_screen.cpp)
