list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/splash_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablora_app.cpp)
