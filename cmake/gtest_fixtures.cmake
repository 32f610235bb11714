# Run by ctest before the tests: registers one test per fixture of a GoogleTest program
# (QVD_GT_EXE), run as "<program> --gtest_filter=<fixture>.*". A process per case paid the
# sanitizers' start-up and the suites' global set-up (a GL window and its shader programs
# in the drawing suites) once per case, most of a typical case's time.
# Inputs: QVD_GT_EXE, QVD_GT_SUITE (the name's prefix), QVD_GT_LABELS, QVD_GT_TIMEOUT,
# QVD_GT_ENV, QVD_GT_WORKDIR, QVD_GT_ALONE (fixtures whose cases still run one per process,
# <suite>/<fixture>.<case>, because a case leaves state behind that fails a later one).
if(NOT EXISTS "${QVD_GT_EXE}")
  add_test("${QVD_GT_SUITE}_NOT_BUILT" "${QVD_GT_EXE}")
  return()
endif()
# The list is read again only when the program is newer than the kept copy.
set(list_file "${QVD_GT_EXE}.fixtures")
if(NOT EXISTS "${list_file}" OR "${QVD_GT_EXE}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${QVD_GT_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${QVD_GT_WORKDIR}" OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    # A program that cannot list its cases fails as a test of its own, not silently.
    add_test("${QVD_GT_SUITE}_LIST_FAILED" "${QVD_GT_EXE}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${list_file}" "${out}")
else()
  file(READ "${list_file}" out)
endif()

string(REPLACE ";" "," out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(fixtures "")
set(fixture "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(fixture "${CMAKE_MATCH_1}")
    list(APPEND fixtures "${fixture}")
    set(enabled_${fixture} 0)
    set(cases_${fixture} "")
  elseif(fixture AND line MATCHES "^  ([^ ]+)")
    list(APPEND cases_${fixture} "${CMAKE_MATCH_1}")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT fixture MATCHES "(^|/)DISABLED_")
      math(EXPR enabled_${fixture} "${enabled_${fixture}} + 1")
    endif()
  endif()
endforeach()

function(qvd_gt_add name filter disabled)
  add_test("${name}" "${QVD_GT_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${QVD_GT_WORKDIR}"
                       LABELS "${QVD_GT_LABELS}" TIMEOUT "${QVD_GT_TIMEOUT}")
  if(QVD_GT_ENV)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${QVD_GT_ENV}")
  endif()
  if(disabled)
    # Switched off: listed as not run, as ctest shows a disabled test.
    set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
  endif()
endfunction()

foreach(fixture IN LISTS fixtures)
  list(FIND QVD_GT_ALONE "${fixture}" alone)
  if(alone GREATER -1)
    foreach(c IN LISTS cases_${fixture})
      set(off FALSE)
      if(c MATCHES "^DISABLED_" OR fixture MATCHES "(^|/)DISABLED_")
        set(off TRUE)
      endif()
      qvd_gt_add("${QVD_GT_SUITE}/${fixture}.${c}" "${fixture}.${c}" ${off})
    endforeach()
  else()
    set(off FALSE)
    if(enabled_${fixture} EQUAL 0)
      set(off TRUE)
    endif()
    qvd_gt_add("${QVD_GT_SUITE}/${fixture}" "${fixture}.*" ${off})
  endif()
endforeach()
