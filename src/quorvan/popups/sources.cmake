list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/popups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warning_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hyperlink_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_card.cpp)
