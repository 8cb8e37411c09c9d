list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/round.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/human_player.cpp)
