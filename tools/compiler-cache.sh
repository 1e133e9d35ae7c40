# Sourced by the build scripts: compiles go through ccache where it is
# installed, with paths below the checkout rewritten relative to it, so that
# a second checkout or a rebuild after a clean reuses the objects of the
# first. Sets the array compiler_cache to the cmake arguments that say so.
compiler_cache=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    compiler_cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
