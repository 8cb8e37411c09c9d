list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dashboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dashboard_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/friend_panel_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dashboard_opening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dashboard_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_upload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leaderboard_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_deletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/password_change.cpp
  ${CMAKE_CURRENT_LIST_DIR}/password_set.cpp)
