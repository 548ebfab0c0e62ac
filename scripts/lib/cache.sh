# shellcheck shell=sh
# Where the slow builds are kept between runs, outside the tree (SDL2's,
# the Debian roots' bases, the archives' build root): TESSALOOM_CACHE, or
# the user's cache folder. Sourced.
# shellcheck disable=SC2034
tessaloom_cache=${TESSALOOM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaloom}
