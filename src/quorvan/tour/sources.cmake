list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tour_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tour_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_player_tour.cpp)
list(APPEND QUORVAN_LIBS quorv_core_tour)
