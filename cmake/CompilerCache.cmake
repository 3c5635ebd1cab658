# Compiles through ccache where the machine has it. The cache lives outside the
# checkout and is shared by every clone and copy on the machine: paths under
# the source folder are hashed relative to it, and the build folder is not
# hashed, so a clone elsewhere finds what another clone compiled.
option(ZADE_COMPILER_CACHE "Compile through ccache where it is installed" ON)
find_program(ZADE_CCACHE ccache)
find_program(ZADE_ENV env)
if(NOT ZADE_COMPILER_CACHE OR NOT ZADE_CCACHE OR NOT ZADE_ENV)
    return()
endif()

if(DEFINED ENV{ZADE_CCACHE_DIR})
    set(cache_dir "$ENV{ZADE_CCACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(cache_dir "$ENV{XDG_CACHE_HOME}/ostrelzade/ccache")
else()
    set(cache_dir "$ENV{HOME}/.cache/ostrelzade/ccache")
endif()

# Bounded: the oldest objects go once the cache holds 2 GB (every configuration
# of one version takes about 200 MB). A cache that cannot be written is not used.
execute_process(COMMAND ${ZADE_ENV} "CCACHE_DIR=${cache_dir}" ${ZADE_CCACHE} --max-size=2G
                RESULT_VARIABLE cache_set OUTPUT_QUIET ERROR_QUIET)
if(NOT cache_set EQUAL 0)
    message(STATUS "Compiler cache ${cache_dir} cannot be written: compiling without it")
    return()
endif()

# The sloppiness lets precompiled headers be cached.
set(launcher ${ZADE_ENV} "CCACHE_DIR=${cache_dir}" "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
    CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${ZADE_CCACHE})
set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
