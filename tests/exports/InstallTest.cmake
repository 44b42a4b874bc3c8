# Installs the build into a scratch prefix and builds the tiny host against
# the installed files alone, once by the CMake package and once by
# pkg-config. Each runs on a demo database of its own (the product's
# database, as the host stand-in HOST makes it) with its Bradesco CNAB 240
# batch put back to approved: it sends the batch, reads the bank's return
# of it and opens the credit list, through the installed plug-in.
# The host is compiled with the build's own flags (FLAGS), as a host must be
# to link the installed static library (a sanitized build needs them).
#   cmake -DBUILD=... -DSOURCE=... -DSCRATCH=... -DHOST=... [-DFLAGS=...] -P InstallTest.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The build and install tools compare the files' times with the clock: they
# run on the real one when the test runs on a shifted clock (faketime).
function(build)
  run(${CMAKE_COMMAND} -E env --unset=LD_PRELOAD ${ARGN})
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
build(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

file(GLOB linked ${prefix}/lib*/libtarvelo.so*)
if(linked)
  message(FATAL_ERROR "the plug-in is where -ltarvelo finds it: ${linked}")
endif()
file(GLOB plugin ${prefix}/lib*/tarvelo/libtarvelo.so.*)
run(readelf -d ${plugin})
if(NOT out MATCHES "SONAME\\) *Library soname: \\[libtarvelo\\.so\\.[0-9]+\\.[0-9]+\\]")
  message(FATAL_ERROR "the plug-in has no versioned soname:\n${out}")
endif()

build(${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH}/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${FLAGS}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
build(${CMAKE_COMMAND} --build ${SCRATCH}/cmake)

# A demo folder with the Bradesco CNAB 240 batch (3) approved again, and
# the return the bank sent for it.
function(database dir)
  run(${HOST} demo ${dir})
  if(NOT out MATCHES "batch 3 sent as (PG[0-9]+)")
    message(FATAL_ERROR "the demo sent no batch 3:\n${out}")
  endif()
  set(return ${dir}/retorno/${CMAKE_MATCH_1}.RET PARENT_SCOPE)
  run(${HOST} reset ${dir} 3)
endfunction()

database(${SCRATCH}/db-cmake)
run(${SCRATCH}/cmake/tiny-host ${SOURCE}/queries ${SCRATCH}/db-cmake 3 ${return})
message(STATUS "by the CMake package: ${out}")

# On a server, the demo's database there, reached with HOST.md's session
# settings alone.
if(DEFINED ENV{TARVELO_TEST_SERVER})
  set(dir ${SCRATCH}/db-server)
  run(${HOST} demo ${dir} --server $ENV{TARVELO_TEST_SERVER})
  if(NOT out MATCHES "batch 3 sent as (PG[0-9]+)")
    message(FATAL_ERROR "the demo sent no batch 3 on the server:\n${out}")
  endif()
  set(return ${dir}/retorno/${CMAKE_MATCH_1}.RET)
  run(${HOST} reset ${dir} 3)
  file(STRINGS ${dir}/demo-server.txt named)
  list(GET named 1 dbname)
  run(${SCRATCH}/cmake/tiny-host ${SOURCE}/queries ${dir} 3 ${return} "$ENV{TARVELO_TEST_SERVER} dbname=${dbname}")
  message(STATUS "on the server: ${out}")
endif()

file(GLOB pcdir ${prefix}/lib*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
run(pkg-config --cflags --libs tarvelo)
separate_arguments(flags UNIX_COMMAND "${FLAGS} ${out}")
run(pkg-config --variable=plugin tarvelo)
string(STRIP "${out}" pcplugin)
# Debian's Qt asks its users for position-independent code; the host chooses it.
build(c++ -std=c++20 -O1 -fPIC -DTARVELO_PLUGIN="${pcplugin}" ${SOURCE}/TinyHost.cpp -o ${SCRATCH}/tiny-host-pc ${flags} -ldl)
database(${SCRATCH}/db-pc)
run(${SCRATCH}/tiny-host-pc ${SOURCE}/queries ${SCRATCH}/db-pc 3 ${return})
message(STATUS "by pkg-config: ${out}")
