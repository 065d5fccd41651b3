# Embeds the picture files of resources/images/ (*.bmp, *.cur) into the plug-in as byte arrays: a
# generated source defines them and FindEmbeddedFile. Included by the top-level CMakeLists.txt.
file(GLOB KELVANE_IMAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/*.bmp
     ${CMAKE_SOURCE_DIR}/resources/images/*.cur)
set(KELVANE_EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/EmbeddedFiles.cpp)
add_custom_command(
  OUTPUT ${KELVANE_EMBEDDED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DIMAGE_DIR=${CMAKE_SOURCE_DIR}/resources/images -DOUTPUT=${KELVANE_EMBEDDED_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/resources/EmbedFiles.cmake
  DEPENDS ${KELVANE_IMAGE_FILES} ${CMAKE_SOURCE_DIR}/resources/EmbedFiles.cmake
  COMMENT "Embedding the module's pictures"
  VERBATIM)
target_sources(kelvane_plugin_objects PRIVATE ${KELVANE_EMBEDDED_SOURCE})
