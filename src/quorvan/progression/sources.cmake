list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/progression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/experience.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anticall_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assign_switch.cpp)
list(APPEND QUORVAN_LIBS quorv_core_progression)
