# Installs the build into a scratch prefix and builds the tiny host against
# the installed files alone, once by the CMake package and once by
# pkg-config; each reads a return through the installed plug-in.
# The host is compiled with the build's own flags (FLAGS), as a host must be
# to link the installed static library (a sanitized build needs them).
#   cmake -DBUILD=... -DSOURCE=... -DSCRATCH=... -DRETURN=... [-DFLAGS=...] -P InstallTest.cmake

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

file(GLOB plugin ${prefix}/lib*/libtarvelo.so.*)
run(readelf -d ${plugin})
if(NOT out MATCHES "SONAME\\) *Library soname: \\[libtarvelo\\.so\\.[0-9]+\\.[0-9]+\\]")
  message(FATAL_ERROR "the plug-in has no versioned soname:\n${out}")
endif()

build(${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH}/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${FLAGS}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
build(${CMAKE_COMMAND} --build ${SCRATCH}/cmake)
file(MAKE_DIRECTORY ${SCRATCH}/db-cmake ${SCRATCH}/db-pc)
run(${SCRATCH}/cmake/tiny-host ${SCRATCH}/db-cmake ${RETURN})
message(STATUS "by the CMake package: ${out}")

file(GLOB pcdir ${prefix}/lib*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
run(pkg-config --cflags --libs tarvelo)
separate_arguments(flags UNIX_COMMAND "${FLAGS} ${out}")
run(pkg-config --variable=plugin tarvelo)
string(STRIP "${out}" pcplugin)
build(c++ -std=c++20 -O1 -DTARVELO_PLUGIN="${pcplugin}" ${SOURCE}/TinyHost.cpp -o ${SCRATCH}/tiny-host-pc ${flags} -ldl)
run(${SCRATCH}/tiny-host-pc ${SCRATCH}/db-pc ${RETURN})
message(STATUS "by pkg-config: ${out}")
