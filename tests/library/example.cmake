# Runs the example client of liblodrin4, built in the tree, on a generated
# program folder with a korvo.ini and compares what it prints.
#
#   cmake -DEXAMPLE=<lodrin4-example> -DWORK=<scratch folder> -P example.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/example_run.cmake)

file(REMOVE_RECURSE ${WORK})
check_example(${EXAMPLE} ${WORK})
file(REMOVE_RECURSE ${WORK})
