# Lists what the portable program carries, as "SOURCE<TAB>PATH" lines for
# qp-pack-runtime: the program, every shared library it and its plug-ins
# load (resolved as the loader would, from the files themselves), the
# plug-ins, and the fonts and settings of the runtime.
#
#   cmake -DPROGRAM=... -DPLUGINS=a;b -DPLUGIN_ROOT=... -DEXTRAS=src=path;...
#         -DCOMPILER=c++ -DWORK=folder -DOUT=manifest -P ResolveRuntime.cmake
#
# ICU's data library goes trimmed (TrimIcuData.cmake), made in WORK/icu.

cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TrimIcuData.cmake)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "linux+elf")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROGRAM}"
  MODULES ${PLUGINS}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  CONFLICTING_DEPENDENCIES_PREFIX conflict)
if(unresolved)
  message(FATAL_ERROR "the portable runtime misses libraries: ${unresolved}")
endif()
# With /lib a link to /usr/lib one library is found twice; both are the
# same file.
foreach(name IN LISTS conflict_FILENAMES)
  list(GET conflict_${name} 0 first)
  list(APPEND resolved "${first}")
endforeach()

set(lines "${PROGRAM}\tquillpost\n")
set(loader "")
foreach(library IN LISTS resolved)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "^ld-linux")
    set(loader "${library}")
    string(APPEND lines "${library}\tld.so\n")
  elseif(name MATCHES "^libicudata\\.so")
    trim_icu_data("${library}" "${WORK}/icu" "${COMPILER}" data)
    string(APPEND lines "${data}\tlib/${name}\n")
  else()
    string(APPEND lines "${library}\tlib/${name}\n")
  endif()
endforeach()
if(NOT loader)
  message(FATAL_ERROR "the portable runtime found no dynamic loader among ${resolved}")
endif()
foreach(plugin IN LISTS PLUGINS)
  file(RELATIVE_PATH place "${PLUGIN_ROOT}" "${plugin}")
  string(APPEND lines "${plugin}\tplugins/${place}\n")
endforeach()
foreach(extra IN LISTS EXTRAS)
  string(REPLACE "=" "\t" line "${extra}")
  string(APPEND lines "${line}\n")
endforeach()
file(WRITE "${OUT}.new" "${lines}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
