# skneng_embed_resources(target dir): every file dir/<TYPE>/<id>.<ext> becomes an entry of the
# library's built-in resource table (type, numeric id, bytes), compiled into object library
# <target>. The table is read through platform/Module.h.
function(skneng_embed_resources target dir)
  file(GLOB _files CONFIGURE_DEPENDS ${dir}/*/*)
  set(_out ${CMAKE_BINARY_DIR}/generated/BuiltinResources.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_out} -DDIR=${dir} -P ${CMAKE_SOURCE_DIR}/cmake/GenerateResources.cmake
    DEPENDS ${_files} ${CMAKE_SOURCE_DIR}/cmake/GenerateResources.cmake
    COMMENT "Embedding built-in resources")
  add_library(${target} OBJECT ${_out})
  target_link_libraries(${target} PUBLIC skneng_deps)
  add_library(${target}_lib STATIC $<TARGET_OBJECTS:${target}>)
endfunction()
