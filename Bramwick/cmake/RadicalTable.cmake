# Makes the table of the CJK Radicals Supplement characters that stand for a unified ideograph
# (U+2ED3 ⻓ for U+957F 长), from the Unicode data installed by Debian's unicode-data package.
# -DIN=EquivalentUnifiedIdeograph.txt -DOUT=the generated include file
file(STRINGS "${IN}" lines REGEX "^2E[89A-F][0-9A-F][ \t]+;")
set(body "")
foreach(line ${lines})
  if(line MATCHES "^(2E[89A-F][0-9A-F])[ \t]+;[ \t]+([0-9A-F]+)")
    string(APPEND body "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}: do not edit.\n${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
