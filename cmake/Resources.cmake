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
    # The framework's generator depends on its list of files only: an edited locale table or
    # image would stay out of an incremental build.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_KorvaneResources/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${KORVANE_RESOURCE_FILES})
    target_link_libraries(KorvaneLimiter PUBLIC KorvaneResources)
endif()
