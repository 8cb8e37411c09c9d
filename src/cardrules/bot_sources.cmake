# The bots' part of QuorvCode.cardrules: the Python face of src/core/bots.
target_sources(cardrules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bot_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_evaluator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_follow_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_round_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deck_shuffle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_names.cpp)
target_link_libraries(cardrules PRIVATE quorv_core_bots)
