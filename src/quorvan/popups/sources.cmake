list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/popups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/held_presses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warning_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hyperlink_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_processing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_invite_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mute_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/join_request_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_popups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ad_reward.cpp)
