list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_claim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_sizes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seat_bottom_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hand_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trump_calling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/counter_calling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bottom_assignment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/burial_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_confirmation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trick_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trick_replay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_flights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coming_multi_player_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_switch.cpp)
list(APPEND QUORVAN_LIBS quorv_core_table)
