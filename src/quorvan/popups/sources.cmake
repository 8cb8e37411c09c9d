list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/popups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hyperlink_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_card.cpp)
