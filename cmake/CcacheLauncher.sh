#!/bin/sh
# Compiler launcher of the build: ccache with the settings precompiled headers need.
# ccache cannot see the defines and time macros inside a precompiled header, and the header is
# always newer than the build's start (sloppiness). A precompiled header is some 350 MB, which
# ccache would otherwise hash again for every file that uses it: it hashes a checksum written
# beside it instead (pch_external_checksum), in the same build step as the header itself.
# Usage: CcacheLauncher.sh <ccache> <compiler> <arguments...>
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
CCACHE_PCH_EXTSUM=1
export CCACHE_SLOPPINESS CCACHE_PCH_EXTSUM

ccache=$1
shift
output=
previous=
for argument in "$@"; do
    if [ "$previous" = "-o" ]; then
        output=$argument
    fi
    previous=$argument
done

case "$output" in
    *.gch)
        rm -f "$output.sum"
        "$ccache" "$@" || exit $?
        # The content alone: the same header in another checkout gets the same checksum.
        md5sum < "$output" > "$output.sum.tmp" && mv -f "$output.sum.tmp" "$output.sum"
        ;;
    *)
        exec "$ccache" "$@"
        ;;
esac
