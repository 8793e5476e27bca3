#!/bin/sh
# Assembles the Quarrow tools tree from the programs Debian installed:
#   assemble-quarrow.sh DEST VERSION [FRONTEND]
# Programs and data are symbolic links to Debian's files, found through `dpkg -L`;
# the stand-ins in emboss-commands/ (files ending in .in are filled in) replace any
# link of the same name. The tree is built beside DEST and then put in its place.
# FRONTEND, our EMBOSS front-end program, goes to libexec/; each program that wossname
# lists gets a "<program>.kaptn" script in emboss/bin that opens its form there, and
# "embosslauncher.kaptn" opens the list of all programs.
set -eu

dest=$1
version=$2
frontend=${3:-}
name="Quarrow $version (Debian)"
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "assemble-quarrow: $*" >&2; exit 1; }
dpkg-query -W -f='${Status}\n' emboss emboss-data >/dev/null 2>&1 ||
    fail "EMBOSS is not installed (scripts/setup.sh installs it)"

# The executable files that the packages install directly in the folder.
programs() {
    folder=$1; shift
    dpkg -L "$@" 2>/dev/null | while IFS= read -r file; do
        case $file in
            "$folder"/*/*) ;;
            "$folder"/*) [ -f "$file" ] && [ -x "$file" ] && echo "$file" ;;
        esac
    done | sort -u
}

# The package's first folder whose path ends with the given name.
package_folder() {
    dpkg -L "$1" 2>/dev/null | while IFS= read -r file; do
        case $file in */"$2") [ -d "$file" ] && { echo "$file"; break; } ;; esac
    done
}

link_all() {
    target=$1
    while IFS= read -r program; do
        ln -sf "$program" "$target/${program##*/}"
    done
}

mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$dest.new.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/emboss/bin" "$work/emboss/html" "$work/blast/bin" "$work/staden/bin" \
         "$work/mrs/bin" "$work/mrs/data"

programs /usr/lib/emboss emboss | link_all "$work/emboss/bin"
# The aligners and primer3 that EMBOSS programs and analyses run, found here first.
programs /usr/bin primer3 clustalw muscle kalign t-coffee | link_all "$work/emboss/bin"
for stand_in in "$here"/emboss-commands/*; do
    [ -f "$stand_in" ] || continue
    case $stand_in in
        *.in) target="$work/emboss/bin/$(basename "$stand_in" .in)"
              rm -f "$target"
              sed -e "s|@QUARROW_VERSION@|$version|g" -e "s|@QUARROW_NAME@|$name|g" \
                  "$stand_in" > "$target" ;;
        *)    target="$work/emboss/bin/$(basename "$stand_in")"
              rm -f "$target"
              cp "$stand_in" "$target" ;;
    esac
    chmod 755 "$target"
done

acd=$(package_folder emboss-data EMBOSS/acd)
data=$(package_folder emboss-data EMBOSS/data)
[ -n "$acd" ] && [ -n "$data" ] || fail "emboss-data lists no acd or data folder"
ln -s "$acd" "$work/emboss/acd"
ln -s "$data" "$work/emboss/data"

# Debian ships manual pages only; one awk pass turns them all into HTML pages.
dpkg -L emboss | grep '/man1/.*\.1e\.gz$' | tr '\n' '\0' |
    xargs -0 -r gzip -dc | awk -v out="$work/emboss/html" -f "$here/man2html.awk"

programs /usr/bin ncbi-blast+ ncbi-blast+-legacy | link_all "$work/blast/bin"
programs /usr/lib/staden/bin staden | link_all "$work/staden/bin"

# MRS: the stand-in "mrs.pl" of mrs-commands/ builds the native databases' local databanks
# (SQLite FTS5 through ruby-sqlite3, entries read with ruby-bio).
for command in "$here"/mrs-commands/*; do
    [ -f "$command" ] || continue
    cp "$command" "$work/mrs/bin/${command##*/}"
    chmod 755 "$work/mrs/bin/${command##*/}"
done

# Hook of the analyses: their program wrappers and the REBASE data overlay.
sh "$here/install-analysis-tools.sh" "$work"

# The structure viewer's page script (npm's 3dmol) in share/jmol; left out without a network.
sh "$here/install-3dmol.sh" "$work" "$(dirname "$dest")/npm-cache"

# The front-end scripts, written by one awk pass. Program names are checked so that none
# can change what a script does; each script finds the front-end from its own folder,
# wherever the tree lies.
if [ -n "$frontend" ]; then
    [ -x "$frontend" ] || fail "the front-end $frontend is no executable file"
    mkdir -p "$work/libexec"
    cp "$frontend" "$work/libexec/emboss-frontend"
    chmod 755 "$work/libexec/emboss-frontend"
    # In the environment the application runs it in: wossname leaves out the programs
    # that it does not find on PATH (Debian keeps cons and pscan out of /usr/bin).
    PATH="$work/emboss/bin:$PATH" EMBOSS_ACDROOT="$work/emboss/acd" \
        EMBOSS_DATA="$work/emboss/data" \
        "$work/emboss/bin/wossname" -auto -alphabetic \
        -outfile stdout > "$work/programs" || fail "wossname failed"
    awk -v bin="$work/emboss/bin" '
        function script(file, comment, arguments) {
            printf "#!/bin/sh\n# %s\nexec \"$(dirname -- \"$0\")/../../libexec/emboss-frontend\" %s \"$@\"\n",
                comment, arguments > file
            close(file)
        }
        NR == 1 || NF < 2 { next }
        $1 !~ /^[a-z0-9_]+$/ { print "unexpected program name: " $1 > "/dev/stderr"; exit 1 }
        { script(bin "/" $1 ".kaptn", "Opens the form of the EMBOSS program " $1 ".",
                 "--program " $1); count++ }
        END {
            if (count == 0) { print "wossname listed no programs" > "/dev/stderr"; exit 1 }
            script(bin "/embosslauncher.kaptn", "Opens the searchable list of the EMBOSS programs.",
                   "--launcher")
        }' "$work/programs" || fail "writing the front-end scripts failed"
    rm "$work/programs"
    chmod 755 "$work/emboss/bin"/*.kaptn
fi

chmod 755 "$work"
rm -rf "$dest.old"
[ -e "$dest" ] && mv "$dest" "$dest.old"
mv "$work" "$dest"
trap - EXIT
rm -rf "$dest.old"
