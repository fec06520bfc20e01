# The editor's embedded resources: two name-to-bytes tables generated at build time.
#   SharedResources  - the maker's bottom-bar art and the typeface
#   ProductResources - this product's panel art and film strips
# The art is committed in resources/ (drawn by tools/art); the typeface is fetched, pinned and
# hash-checked, by tools/fetch-font.sh at configure time and copied with its licence into the
# build folder. Nothing is read from disk at run time.

set(LUMORA_RESOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(LUMORA_FONT_CACHE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/.deps/source-sans-pro-3.6.0 CACHE PATH
    "Folder holding source_sans_pro.otf and its LICENSE.md (filled by tools/fetch-font.sh)")

# The script returns at once when the pinned font is already there with its hash; otherwise
# it fetches it again (a damaged copy included).
execute_process(
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/fetch-font.sh ${LUMORA_FONT_CACHE_DIR}
    RESULT_VARIABLE lumora_fetch_result)
if(NOT lumora_fetch_result EQUAL 0 OR NOT EXISTS ${LUMORA_FONT_CACHE_DIR}/source_sans_pro.otf)
    message(FATAL_ERROR
        "Lumora-20C: the typeface source_sans_pro.otf is missing and tools/fetch-font.sh could not fetch it "
        "(it needs npm and access to the npm registry). Run tools/fetch-font.sh by hand, or put "
        "source_sans_pro.otf and LICENSE.md of npm source-sans-pro 3.6.0 into ${LUMORA_FONT_CACHE_DIR}.")
endif()

# The build embeds its own copy, with the licence beside it.
set(LUMORA_FONT_BUILD_DIR ${CMAKE_BINARY_DIR}/fonts)
configure_file(${LUMORA_FONT_CACHE_DIR}/source_sans_pro.otf ${LUMORA_FONT_BUILD_DIR}/source_sans_pro.otf COPYONLY)
configure_file(${LUMORA_FONT_CACHE_DIR}/LICENSE.md ${LUMORA_FONT_BUILD_DIR}/source_sans_pro.LICENSE.md COPYONLY)

set(LUMORA_ART_FILES banner.png settings.png Background.png About.png KnobTubeType.png KnobBias.png KnobMix.png
    KnobBass.png KnobMid.png KnobTreble.png KnobInput.png KnobOutput.png SwitchPower.png SwitchInOut.png
    SwitchLineMic.png VUNeedle.png)
set(lumora_missing_art "")
foreach(file IN LISTS LUMORA_ART_FILES)
    if(NOT EXISTS ${LUMORA_RESOURCE_DIR}/${file})
        list(APPEND lumora_missing_art ${file})
    endif()
endforeach()
# The art generator, built on request only; the build never runs it.
option(LUMORA_BUILD_TOOLS "Build the art generator (tools/art)" OFF)
if(LUMORA_BUILD_TOOLS)
    add_subdirectory(tools/art)
endif()

if(lumora_missing_art)
    if(LUMORA_BUILD_TOOLS)
        # Lets the generator be built to draw the art in the first place.
        message(WARNING "Lumora-20C: resources/ lacks ${lumora_missing_art}; only the art generator can be built")
        return()
    endif()
    message(FATAL_ERROR "Lumora-20C: resources/ lacks ${lumora_missing_art} (drawn by tools/art)")
endif()

juce_add_binary_data(LumoraSharedResources
    NAMESPACE SharedResources
    HEADER_NAME SharedResources.h
    SOURCES
        ${LUMORA_RESOURCE_DIR}/banner.png
        ${LUMORA_RESOURCE_DIR}/settings.png
        ${LUMORA_FONT_BUILD_DIR}/source_sans_pro.otf)

juce_add_binary_data(LumoraProductResources
    NAMESPACE ProductResources
    HEADER_NAME ProductResources.h
    SOURCES
        ${LUMORA_RESOURCE_DIR}/Background.png
        ${LUMORA_RESOURCE_DIR}/About.png
        ${LUMORA_RESOURCE_DIR}/KnobTubeType.png
        ${LUMORA_RESOURCE_DIR}/KnobBias.png
        ${LUMORA_RESOURCE_DIR}/KnobMix.png
        ${LUMORA_RESOURCE_DIR}/KnobBass.png
        ${LUMORA_RESOURCE_DIR}/KnobMid.png
        ${LUMORA_RESOURCE_DIR}/KnobTreble.png
        ${LUMORA_RESOURCE_DIR}/KnobInput.png
        ${LUMORA_RESOURCE_DIR}/KnobOutput.png
        ${LUMORA_RESOURCE_DIR}/SwitchPower.png
        ${LUMORA_RESOURCE_DIR}/SwitchInOut.png
        ${LUMORA_RESOURCE_DIR}/SwitchLineMic.png
        ${LUMORA_RESOURCE_DIR}/VUNeedle.png)

# Both tables end up in the plug-in's shared objects.
set_target_properties(LumoraSharedResources LumoraProductResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Lumora20C PUBLIC LumoraSharedResources LumoraProductResources)
