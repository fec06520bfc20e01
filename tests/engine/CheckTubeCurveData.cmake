# Runs tools/generate_tube_curves.py into a temporary file and requires the result byte for byte
# equal to the committed dsp/TubeCurveData.cpp.
#   cmake -DPYTHON=<python3> -DSOURCE_DIR=<project> -DOUTPUT=<temporary file> -P CheckTubeCurveData.cmake
set(committed ${SOURCE_DIR}/dsp/TubeCurveData.cpp)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/generate_tube_curves.py ${OUTPUT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/generate_tube_curves.py failed (${result}):\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${committed} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "dsp/TubeCurveData.cpp is not what tools/generate_tube_curves.py writes (its output is in "
        "${OUTPUT}); change the generator, then run: python3 tools/generate_tube_curves.py dsp/TubeCurveData.cpp")
endif()
file(REMOVE ${OUTPUT})
