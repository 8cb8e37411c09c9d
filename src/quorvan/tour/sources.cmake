list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tour_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tour_controller.cpp)
