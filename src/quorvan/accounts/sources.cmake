list(APPEND QUORVAN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outcomes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verify_code_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/email_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/password_reset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provider_starters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_links.cpp)
list(APPEND QUORVAN_LIBS quorv_core_accountform)
