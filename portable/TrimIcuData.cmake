# ICU's data library is a third of the runtime. Qt draws locale names,
# currencies, units, time-zone names, collation and legacy charsets from
# tables of its own or not at all, and the program converts charsets with
# iconv, so the runtime carries ICU's data without those categories: the
# core (properties, normalization, break rules, locale formats) stays. ICU
# reports a missing item as an error to its caller, which Qt handles, never
# as a crash.
set(icu_unused_items "^(zone|unit|curr|lang|region|rbnf|translit|coll)/|\\.cnv$")

# Writes a libicudata like `library` holding only the items ICU is asked for
# here, into `work`; sets `result` to it, or to `library` when the tools for
# it (nm, readelf, icupkg, a compiler) are missing.
function(trim_icu_data library work compiler result)
  set(${result} "${library}" PARENT_SCOPE)
  find_program(ICUPKG icupkg)
  find_program(NM nm)
  find_program(READELF readelf)
  if(NOT ICUPKG OR NOT NM OR NOT READELF OR NOT compiler)
    message(WARNING "icupkg, nm or readelf missing: the portable runtime carries all of ICU's data")
    return()
  endif()
  # The data is one symbol, icudtNN_dat; where it lies in the file follows
  # from the segment that loads it.
  execute_process(COMMAND ${NM} -D --defined-only -S "${library}" OUTPUT_VARIABLE symbols
    COMMAND_ERROR_IS_FATAL ANY)
  if(NOT symbols MATCHES "([0-9a-f]+) ([0-9a-f]+) [Rr] (icudt[0-9]+_dat)")
    message(FATAL_ERROR "no ICU data symbol in ${library}")
  endif()
  math(EXPR address "0x${CMAKE_MATCH_1}")
  math(EXPR size "0x${CMAKE_MATCH_2}")
  set(symbol "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "_dat$" "l" package "${symbol}")
  execute_process(COMMAND ${READELF} -lW "${library}" OUTPUT_VARIABLE segments
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "LOAD +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+" loads "${segments}")
  set(offset "")
  foreach(load IN LISTS loads)
    string(REGEX MATCH "LOAD +(0x[0-9a-f]+) (0x[0-9a-f]+) 0x[0-9a-f]+ (0x[0-9a-f]+)" _ "${load}")
    math(EXPR start "${CMAKE_MATCH_2}")
    math(EXPR end "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
    if(address GREATER_EQUAL start AND address LESS end)
      math(EXPR offset "${CMAKE_MATCH_1} + ${address} - ${start}")
    endif()
  endforeach()
  if(offset STREQUAL "")
    message(FATAL_ERROR "ICU's data in ${library} lies in no loaded segment")
  endif()

  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND dd "if=${library}" "of=${work}/${package}.dat" bs=1M
    iflag=skip_bytes,count_bytes skip=${offset} count=${size} status=none
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${ICUPKG} -l "${work}/${package}.dat" OUTPUT_VARIABLE items
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" items "${items}")
  list(FILTER items INCLUDE REGEX "${icu_unused_items}")
  list(JOIN items "\n" removed)
  file(WRITE "${work}/removed.txt" "${removed}\n")
  file(REMOVE "${work}/trimmed.dat")
  execute_process(COMMAND ${ICUPKG} -r "${work}/removed.txt" "${work}/${package}.dat"
    "${work}/trimmed.dat" COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  file(WRITE "${work}/data.s" "\t.section .rodata
\t.globl ${symbol}
\t.type ${symbol}, @object
\t.balign 16
${symbol}:
\t.incbin \"${work}/trimmed.dat\"
\t.size ${symbol}, . - ${symbol}
\t.section .note.GNU-stack,\"\",@progbits
")
  get_filename_component(name "${library}" NAME)
  execute_process(COMMAND ${compiler} -shared -nostdlib "-Wl,-soname,${name}"
    -o "${work}/${name}" "${work}/data.s" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${work}/${package}.dat")
  set(${result} "${work}/${name}" PARENT_SCOPE)
endfunction()
