# Locale tables, artwork and other files under resources/ are compiled into the binary.
file(GLOB_RECURSE KORVANE_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.json"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.svg"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.html")

if(KORVANE_RESOURCE_FILES)
    juce_add_binary_data(KorvaneResources
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${KORVANE_RESOURCE_FILES})
    set_target_properties(KorvaneResources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    target_link_libraries(KorvaneLimiter PUBLIC KorvaneResources)
endif()
