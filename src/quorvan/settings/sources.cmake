list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trick_history_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_apply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_chooser.cpp)
