# Sourced by the build scripts. Where ccache is installed (scripts/setup.sh installs it), sets
# compiler_launcher to the CMake option that compiles through it, else to nothing: a run after
# another on the same machine then compiles only what changed, in every build tree, also from
# a fresh clone in another folder (paths inside the clone are hashed relative to it, and the
# folder itself not at all). The cache is told to trust the precompiled headers, which each
# build tree makes anew. PANYON_NO_COMPILER_CACHE=1 builds without it.
compiler_launcher=()
if [ -z "${PANYON_NO_COMPILER_CACHE:-}" ] && command -v ccache >/dev/null; then
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
  export CCACHE_NOHASHDIR=1
  compiler_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
