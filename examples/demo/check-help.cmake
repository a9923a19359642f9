# The demo's --help (and -h) exits 0 and lists every option, the user's
# options before the self-checks the tests run; an unknown option exits 2.
# Run as: cmake -DDEMO=<kelbox_demo> -P check-help.cmake

# Fails when one of the options stands on the wrong side of the self-check
# heading: wrong is LESS for options that belong below it, GREATER for those
# above it.
function(where wrong options)
  foreach(option ${options})
    string(FIND "${out}" "  ${option} " at)
    if(at EQUAL -1)
      string(FIND "${out}" "  ${option}\n" at)
    endif()
    if(at ${wrong} heading)
      message(FATAL_ERROR "kelbox_demo ${flag} lists ${option} on the wrong side of the self-check heading:\n${out}")
    endif()
  endforeach()
endfunction()

foreach(flag --help -h)
  execute_process(COMMAND ${DEMO} ${flag} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kelbox_demo ${flag} exited with ${rc}")
  endif()
  foreach(option FILE.kld --save-as --print-pdf --export --picture --screenshot --check-screenshot --edit-check --database --database-check --designer-open-check --report --form --help)
    string(REGEX MATCH "  ${option}[ \n]" found "${out}")
    if(NOT found)
      message(FATAL_ERROR "kelbox_demo ${flag} does not list ${option}:\n${out}")
    endif()
  endforeach()
  # every self-check stands below the heading, every user's option above it
  string(FIND "${out}" "self-checks" heading)
  if(heading EQUAL -1)
    message(FATAL_ERROR "kelbox_demo ${flag} has no self-check heading:\n${out}")
  endif()
  where(LESS "--check-screenshot;--edit-check;--database-check;--format-check;--designer-check;--designer-png;--designer-open-check")
  where(GREATER "--save-as;--print-pdf;--export;--picture;--import;--preview-png;--screenshot;--database;--designer;--report;--form;--help")
endforeach()
execute_process(COMMAND ${DEMO} --no-such-option RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "kelbox_demo --no-such-option exited with ${rc}, not 2")
endif()
