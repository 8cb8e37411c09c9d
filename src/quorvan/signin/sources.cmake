list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/signin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_callback_local_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/android_deep_link_intent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mobile_oauth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ios_mobile_oauth.cpp)
