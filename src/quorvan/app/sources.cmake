list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/records_intake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guest_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refused_profile_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unsent_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_sync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signin_wiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/life_cycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/back_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stop_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/end_of_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablora_app.cpp)
list(APPEND QUORVAN_LIBS quorv_core_launch)
