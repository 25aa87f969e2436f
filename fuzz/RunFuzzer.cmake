# Runs one fuzz target for SECONDS on a fresh copy of its seed corpus (new inputs land in the
# copy, never in the source tree). A finding fails the test and leaves its input in WORK.
#   cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DDICTIONARY=... -DSECONDS=... -DMAX_LEN=...
#         -P RunFuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)
execute_process(
    COMMAND ${FUZZER} ${WORK}/corpus -dict=${DICTIONARY} -max_total_time=${SECONDS}
            -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=2048 -artifact_prefix=${WORK}/
            -print_final_stats=1
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(GLOB findings ${WORK}/crash-* ${WORK}/leak-* ${WORK}/timeout-* ${WORK}/oom-*)
    message(FATAL_ERROR "${FUZZER} stopped with ${result}; inputs kept: ${findings}")
endif()
