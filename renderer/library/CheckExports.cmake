# The library's dynamic symbols are exactly its exports.
execute_process(COMMAND nm -D --defined-only --format=just-symbols ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
list(REMOVE_ITEM symbols "")
list(SORT symbols)
set(expected
  ZubRendererCreate ZubRendererDelete ZubRendererGetErrorText ZubRendererGetInterfaceVersion ZubRendererGetVersion
  ZubRendererGetVersionText ZubRendererRegisterPrinterSurface ZubRendererUnregisterPrinterSurface
  _Z25renderer_status_to_stringi)
list(SORT expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "exported: ${symbols}\nexpected: ${expected}")
endif()
