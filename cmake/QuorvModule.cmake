# quorv_add_module(<target> PACKAGE <dotted.package> SOURCES ... [LIBS ...] [TEST_ONLY])
#
# Builds one pybind11 extension module named after <target>. It lands in place in the
# package folder (QuorvCode/ or QuorvCode/services/ ...), so the checkout runs as it is,
# and is installed there by `pip install .`. TEST_ONLY modules land in the test module dir.
function(quorv_add_module target)
  cmake_parse_arguments(ARG "TEST_ONLY" "PACKAGE" "SOURCES;LIBS" ${ARGN})
  pybind11_add_module(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE quorv_warnings ${ARG_LIBS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  if(ARG_TEST_ONLY)
    set(out_dir "${QUORV_TEST_MODULE_DIR}")
  else()
    string(REPLACE "." "/" package_path "${ARG_PACKAGE}")
    install(TARGETS ${target} LIBRARY DESTINATION "${package_path}")
    if(SKBUILD)
      return()  # a wheel build installs the module; the checkout stays untouched
    endif()
    set(out_dir "${PROJECT_SOURCE_DIR}/${package_path}")
  endif()
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${out_dir}"
    LIBRARY_OUTPUT_DIRECTORY_RELEASE "${out_dir}"
    LIBRARY_OUTPUT_DIRECTORY_DEBUG "${out_dir}")
endfunction()
