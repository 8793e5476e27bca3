#!/bin/sh
# Puts the molecule viewer 3Dmol.js (npm package 3dmol) into TREE/share/jmol:
#   install-3dmol.sh TREE CACHE
# The version is pinned and the tarball is checked against the integrity npm records for
# it before anything of it is unpacked; a verified tarball is kept in CACHE, so later
# assemblies need no network. When npm cannot fetch it the folder is left out (the
# structure window then says the viewer is missing) and the assembly goes on.
set -eu

tree=$1
cache=$2
version=2.5.5
integrity=sha512-kqNHouGqq3YfW58174tdERvm0XYTmP0tavQKOqIw1ouc2OJ7epkXEFrtEkVXV0clBZT2Ze2xHRC/qxX0u0qCdw==
tarball="$cache/3dmol-$version.tgz"

warn() { echo "install-3dmol: $*; the structure viewer is left out" >&2; }

verified() {
    [ -f "$1" ] || return 1
    actual="sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
    [ "$actual" = "$integrity" ]
}

mkdir -p "$cache"
if ! verified "$tarball"; then
    rm -f "$tarball"
    if ! command -v npm >/dev/null 2>&1; then
        warn "npm is not installed"
        exit 0
    fi
    fetch=$(mktemp -d "$cache/fetch.XXXXXX")
    # No install scripts run: the package is only unpacked.
    if ! (cd "$fetch" && timeout 120 npm pack --ignore-scripts --silent "3dmol@$version" \
            >/dev/null 2>&1); then
        rm -rf "$fetch"
        warn "npm could not fetch 3dmol@$version"
        exit 0
    fi
    mv "$fetch/3dmol-$version.tgz" "$tarball" 2>/dev/null || true
    rm -rf "$fetch"
    if ! verified "$tarball"; then
        rm -f "$tarball"
        warn "the fetched 3dmol@$version does not match its recorded integrity"
        exit 0
    fi
fi

mkdir -p "$tree/share/jmol"
tar -xzf "$tarball" -C "$tree/share/jmol" --strip-components=1 --no-same-owner \
    package/build/3Dmol-min.js package/LICENSE package/package.json
