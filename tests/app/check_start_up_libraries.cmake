# SPDX-License-Identifier: MIT
# Fails when PROGRAM names one of the UNWANTED libraries among those loaded when it starts (its
# NEEDED entries).
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
if(NOT needed)
  message(FATAL_ERROR "no libraries listed in ${PROGRAM}")
endif()
foreach(library IN LISTS UNWANTED)
  foreach(entry IN LISTS needed)
    if(entry MATCHES "${library}")
      message(FATAL_ERROR "${PROGRAM} loads ${library} at start-up (${entry}): define the functions "
                          "it calls from that library in src/app/delay_loaded_*.cpp")
    endif()
  endforeach()
endforeach()
