# Helpers shared by the module, host and test targets.

# The C++ run-time is shared by all modules so that an exception thrown in one is caught in another.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    # winpthread lives with the target's libraries rather than with the compiler
    find_file(path_found ${dll} PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH)
    set(path "${path_found}")
    unset(path_found CACHE)
  endif()
  if(EXISTS "${path}")
    file(COPY "${path}" DESTINATION ${ENGINE_BIN_DIR})
  endif()
endforeach()

# engine_module(<name> SOURCES ... [LIBRARIES ...])
# An engine module is an object library (which the tests link) plus a thin DLL named <name>.codelib
# that exports GetFactory2, and on x86 also its decorated stdcall alias.
function(engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;EXPORTS" ${ARGN})
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_link_libraries(${name}_objects PUBLIC core ${ARG_LIBRARIES})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name} PRIVATE ${name}_objects)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".codelib")
  engine_exports(${name} GetFactory2 0 ${ARG_EXPORTS})
endfunction()

# engine_exports(<target> <function> <argument bytes> ...): exports each function under its plain
# name and, on x86, also under its decorated stdcall name (_name@bytes), the name that stdcall
# importers look for. The export list also pulls the functions out of the core library.
function(engine_exports target)
  set(def "EXPORTS\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args fn bytes)
    string(APPEND def "  ${fn}\n")
    if(ENGINE_ARCH STREQUAL "x86")
      string(APPEND def "  _${fn}@${bytes} = ${fn}\n")
    endif()
  endwhile()
  set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(WRITE ${def_file} "${def}")
  target_sources(${target} PRIVATE ${def_file})
endfunction()
