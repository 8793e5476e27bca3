#!/bin/sh
# Completes an assembled tools tree for the analyses:
#   install-analysis-tools.sh TREE
# - Wrappers (wrappers/<folder>/<name>) take the place of the program of their name in
#   TREE/<folder>/bin; the program's own link moves to TREE/<folder>/libexec, where the
#   wrapper finds it. They make Debian's programs accept the application's command lines.
# - eprimer32 finds Debian's primer3_core under the name it runs, primer32_core.
# - The data folder becomes a folder of links to Debian's data with a REBASE folder of its
#   own: the enzyme files that rebaseextract makes from the Staden package's enzyme list
#   (Debian ships EMBOSS without them), with isoschizomer groups of those enzymes only.
set -eu

tree=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "install-analysis-tools: $*" >&2; exit 1; }

for folder in emboss blast; do
    mkdir -p "$tree/$folder/libexec"
    for wrapper in "$here/wrappers/$folder"/*; do
        [ -f "$wrapper" ] || continue
        name=${wrapper##*/}
        if [ -e "$tree/$folder/bin/$name" ] || [ -L "$tree/$folder/bin/$name" ]; then
            mv "$tree/$folder/bin/$name" "$tree/$folder/libexec/$name"
        fi
        cp "$wrapper" "$tree/$folder/bin/$name"
        chmod 755 "$tree/$folder/bin/$name"
    done
done

primer3=$(readlink "$tree/emboss/bin/primer3_core") || fail "the tree has no primer3_core"
ln -sf "$primer3" "$tree/emboss/bin/primer32_core"

# The file of the package whose path ends with the given name.
package_file() {
    dpkg -L "$1" 2>/dev/null | while IFS= read -r file; do
        case $file in */"$2") [ -f "$file" ] && { echo "$file"; break; } ;; esac
    done
}
enzymes=$(package_file staden-common RENZYM.ALL)
suppliers=$(package_file staden-common renzyme_bairoch)
[ -n "$enzymes" ] || fail "staden-common lists no RENZYM.ALL (scripts/setup.sh installs it)"

data=$(readlink "$tree/emboss/data") || fail "the tree's data folder is no link to Debian's"
rm "$tree/emboss/data"
mkdir "$tree/emboss/data" "$tree/emboss/data/REBASE"
for entry in "$data"/*; do
    [ "${entry##*/}" = REBASE ] || ln -s "$entry" "$tree/emboss/data/"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make-rebase.py" "$enzymes" ${suppliers:+"$suppliers"} \
    "$work/withrefm" "$work/proto"
# rebaseextract writes into $EMBOSS_DATA/REBASE, here the tree's own folder.
(cd "$work" && EMBOSS_DATA="$tree/emboss/data" "$tree/emboss/bin/rebaseextract" \
    -infile "$work/withrefm" -protofile "$work/proto" -auto) ||
    fail "rebaseextract failed"
[ -s "$tree/emboss/data/REBASE/embossre.enz" ] || fail "rebaseextract wrote no enzyme file"
for entry in "$data/REBASE"/*; do
    [ -e "$tree/emboss/data/REBASE/${entry##*/}" ] || ln -s "$entry" "$tree/emboss/data/REBASE/"
done
