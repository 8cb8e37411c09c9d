list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/online.cpp
  ${CMAKE_CURRENT_LIST_DIR}/online_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_turns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_entrance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/turn_hands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/join_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_in_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bottom_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presence_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/private_round.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trick_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seat_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_results.cpp)
list(APPEND QUORVAN_LIBS quorv_path_ids)
