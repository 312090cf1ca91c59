# QuickJS-ng, built from the sources of Debian's qjs-src package (scripts/setup.sh unpacks them).
if(NOT EXISTS "${BW_QUICKJS_DIR}/quickjs.c")
  message(FATAL_ERROR "QuickJS-ng sources not found in ${BW_QUICKJS_DIR}: run scripts/setup.sh")
endif()
# The engine's script host is written and tested against these QuickJS-ng releases.
set(BW_QUICKJS_SUPPORTED "0.17")
file(STRINGS "${BW_QUICKJS_DIR}/quickjs.h" _qjs_version_lines REGEX "^#define QJS_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(line ${_qjs_version_lines})
  if(line MATCHES "QJS_VERSION_([A-Z]+) ([0-9]+)")
    set(_qjs_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT DEFINED _qjs_MAJOR OR NOT DEFINED _qjs_MINOR)
  message(FATAL_ERROR "QuickJS-ng in ${BW_QUICKJS_DIR} states no version: not the sources the engine was written for")
endif()
set(BW_QUICKJS_VERSION "${_qjs_MAJOR}.${_qjs_MINOR}.${_qjs_PATCH}")
if(NOT "${_qjs_MAJOR}.${_qjs_MINOR}" IN_LIST BW_QUICKJS_SUPPORTED)
  message(FATAL_ERROR "QuickJS-ng ${BW_QUICKJS_VERSION} is not one the engine was written for "
    "(supported: ${BW_QUICKJS_SUPPORTED}). Remove .cache/quickjs-ng and run scripts/setup.sh, "
    "or add the release to BW_QUICKJS_SUPPORTED after checking the script host against it.")
endif()
message(STATUS "QuickJS-ng ${BW_QUICKJS_VERSION}")

add_library(quickjs STATIC
  ${BW_QUICKJS_DIR}/quickjs.c
  ${BW_QUICKJS_DIR}/libregexp.c
  ${BW_QUICKJS_DIR}/libunicode.c
  ${BW_QUICKJS_DIR}/dtoa.c)
target_include_directories(quickjs SYSTEM PUBLIC ${BW_QUICKJS_DIR})
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE)
target_compile_options(quickjs PRIVATE -w -fvisibility=hidden)
target_link_libraries(quickjs PUBLIC m Threads::Threads)
