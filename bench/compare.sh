#!/bin/bash
# Opening files with Tarmelo against other programs of the field, whole process each time:
# reading from disk into records (features made where the case says so), from process start
# to exit, and the peak resident size of the process (/usr/bin/time %M).
#
#   bench/compare.sh [BUILD_DIR]      (default: build-release; configure it Release)
#
# RUNS (default 5) runs of every program, in turn; medians are printed. The data is made
# once under /tmp/bench-data (BENCH_DATA to change it; about 1 GB); remove it when done. The
# peers come from Debian, installed from bench/peer-packages.txt when missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build-release}" && pwd)
runs=${RUNS:-5}
data=${BENCH_DATA:-/tmp/bench-data}
open_file=$build/bin/open_file
python=/usr/bin/python3

install_peers() {
    local missing=()
    while read -r package; do
        [ -n "$package" ] || continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done <"$here/peer-packages.txt"
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

make_data() {
    mkdir -p "$data"
    [ -s "$data/one.fa" ] && [ -s "$data/many.fa" ] && [ -s "$data/entries.embl" ] && return
    echo "making data in $data" >&2
    "$python" - "$data" <<'EOF'
import os, sys
out = sys.argv[1]
table = bytes.maketrans(bytes(range(256)), b"ACGT" * 64)
def bases(n):
    return os.urandom(n).translate(table)
def lines(residues, width=60):
    return b"".join(residues[i:i + width] + b"\n" for i in range(0, len(residues), width))
# One chromosome of 250 Mbp in lines of 60: 254 MB.
with open(os.path.join(out, "one.fa"), "wb") as f:
    f.write(b">chr1 synthetic chromosome\n")
    block = bases(1 << 24)
    for start in range(0, 250_000_000, len(block)):
        f.write(lines(block[:min(len(block), 250_000_000 - start)]))
# 242,000 reads of 1,000 bases: 253 MB.
with open(os.path.join(out, "many.fa"), "wb") as f:
    pool = bases(1 << 22)
    chunk = []
    for i in range(242_000):
        at = (i * 7919) % (len(pool) - 1000)
        chunk.append(b">read%d synthetic read\n" % i + lines(pool[at:at + 1000]))
        if len(chunk) == 4096:
            f.write(b"".join(chunk))
            chunk = []
    f.write(b"".join(chunk))
# Real EMBL entries with their feature tables, repeated to 205 MB.
test = "/usr/share/EMBOSS/test/embl"
entries = b"".join(open(os.path.join(test, name), "rb").read()
                   for name in sorted(os.listdir(test))
                   if name.endswith(".dat") and name != "condiv.dat")
with open(os.path.join(out, "entries.embl"), "wb") as f:
    written = 0
    while written < 205_000_000:
        f.write(entries)
        written += len(entries)
EOF
}

# run LABEL COMMAND...: one run; appends "seconds kilobytes" to $data/results/LABEL.
run() {
    local label=$1
    shift
    /usr/bin/time -f '%e %M' -o "$data/time.out" "$@" >/dev/null 2>"$data/stderr.out" || {
        echo "$label failed:" >&2
        cat "$data/stderr.out" >&2
        exit 1
    }
    tail -n 1 "$data/time.out" >>"$data/results/$label"
}

median() { # column of $data/results/LABEL
    sort -g -k"$2" "$data/results/$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

size_kb() { echo $(($(stat -c %s "$1") / 1024)); }

report() { # LABEL FILE
    local seconds kilobytes
    seconds=$(median "$1" 1)
    kilobytes=$(median "$1" 2)
    printf '  %-34s %7.2f s  peak %8.0f MiB  %5.2fx the file\n' "$1" "$seconds" \
        "$(echo "$kilobytes / 1024" | bc -l)" "$(echo "$kilobytes / $(size_kb "$2")" | bc -l)"
}

ratio() { # DESCRIPTION SLOWER FASTER GOAL
    printf '  %-58s %6.2fx  (goal %s)\n' "$1" \
        "$(echo "$(median "$2" 1) / $(median "$3" 1)" | bc -l)" "$4"
}

biopython_fasta='import sys
from Bio import SeqIO
print(sum(len(r.seq) for r in SeqIO.parse(sys.argv[1], "fasta")))'
biopython_embl='import sys
from Bio import SeqIO
print(sum(len(r.features) for r in SeqIO.parse(sys.argv[1], "embl")))'

install_peers
[ -x "$open_file" ] || { echo "no $open_file: build the tree first" >&2; exit 1; }
make_data
rm -rf "$data/results"
mkdir -p "$data/results"
one=$data/one.fa
many=$data/many.fa
embl=$data/entries.embl

echo "$runs runs each, in turn; medians of whole-process time and peak resident size"
echo "load before: $(uptime)"
for ((i = 1; i <= runs; ++i)); do
    echo "run $i of $runs" >&2
    run "one: tarmelo" "$open_file" "$one"
    run "one: seqtk seq -A" seqtk seq -A "$one"
    run "one: seqkit stats" seqkit stats "$one"
    run "many: tarmelo" "$open_file" "$many"
    run "many: seqkit stats" seqkit stats "$many"
    run "many: seqtk seq -A" seqtk seq -A "$many"
    run "embl: tarmelo, every feature" "$open_file" --features "$embl"
    run "embl: seqret embl -> fasta" seqret -auto -sequence "embl::$embl" \
        -outseq "fasta::/dev/null"
    run "embl: tarmelo, features left" "$open_file" "$embl"
done
# Slow peers run once: a median of one.
run "many: biopython" "$python" -c "$biopython_fasta" "$many"
run "embl: biopython, features" "$python" -c "$biopython_embl" "$embl"

echo "load after: $(uptime)"
echo "One FASTA record of 250 Mbp ($(($(stat -c %s "$one") / 1000000)) MB)"
report "one: tarmelo" "$one"
report "one: seqtk seq -A" "$one"
report "one: seqkit stats" "$one"
ratio "seqtk seq -A time / tarmelo time" "one: seqtk seq -A" "one: tarmelo" ">= 2"
echo "242,000 FASTA records of 1 kb ($(($(stat -c %s "$many") / 1000000)) MB)"
report "many: tarmelo" "$many"
report "many: seqkit stats" "$many"
report "many: seqtk seq -A" "$many"
report "many: biopython" "$many"
ratio "seqkit stats time / tarmelo time" "many: seqkit stats" "many: tarmelo" ">= 1"
echo "EMBL entries of emboss-test, repeated ($(($(stat -c %s "$embl") / 1000000)) MB)"
report "embl: tarmelo, every feature" "$embl"
report "embl: tarmelo, features left" "$embl"
report "embl: seqret embl -> fasta" "$embl"
report "embl: biopython, features" "$embl"
ratio "seqret time / tarmelo time (every feature)" "embl: seqret embl -> fasta" \
    "embl: tarmelo, every feature" ">= 3"
ratio "biopython time / tarmelo time (every feature)" "embl: biopython, features" \
    "embl: tarmelo, every feature" ">= 10"

echo "Typing into the middle of the freshly opened 250 Mbp record (20 keystrokes)"
"$open_file" --type 20 "$one" | sed -n 's/^first/  first/p'
