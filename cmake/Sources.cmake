# Collects the C++ sources under a folder. Folders may not exist yet: each appears with its first file.
function(kx_sources out dir)
  set(found "")
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
