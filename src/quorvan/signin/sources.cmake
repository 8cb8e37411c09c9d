list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/signin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redirect_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sign_in_outcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivy_callbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_callback_local_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loopback_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_google.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apple_signin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/android_deep_link_intent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mobile_oauth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deep_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ios_mobile_oauth.cpp)
list(APPEND QUORVAN_LIBS quorv_core_oauth)
