#!/usr/bin/env bash
# Starts the application with the README's run command under a virtual X display and saves
# what the screen shows: empty.png (started without documents: an empty sequence window),
# file.png (started with a sample EMBL file: its sequence window) and alignment.png (started
# with a sample FASTA file of several sequences: its alignment window).
#
# Usage: scripts/screenshot.sh [output-folder]        (default: build/screenshots)
# With TARMELO_BUILD_DIR set, the application of that built tree runs instead of
# scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)

if [ -n "${TARMELO_BUILD_DIR:-}" ]; then
    run=("$TARMELO_BUILD_DIR/bin/tarmelo")
else
    "$root/scripts/build.sh"
    run=("$root/scripts/run.sh")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/sample.embl" <<'EOF'
ID   SAMPLE1; SV 1; linear; genomic DNA; STD; SYN; 240 BP.
XX
AC   X99999;
XX
DE   A sample sequence for the screenshot.
XX
FH   Key             Location/Qualifiers
FT   CDS             31..210
FT                   /gene="smp"
XX
SQ   Sequence 240 BP;
     atggcgtacg attcgatcga ttagcgcgat atgaaagcgc tgacctgatc gatcgatgca        60
     tgcatgcaag ctagctagct agcatcgatc gatcgactag ctagcatcga tcgatcgatc       120
     gactacgtac gtagctagct agctagctac gatcgatcga tcgatgctag ctagctagct       180
     acgtacgatc gatcgatcga tgctagctag ctagctaacg tacgatcgat cgatcgatga       240
//
EOF

cat >"$work/alignment.fasta" <<'EOF'
>alpha sample member one
ATGGCGTACGATTCGATCGATTAGCGCGATATGAAAGCGCTGACCTGATCGATCGATGCATGCATGCAAGCTAGC
>beta sample member two
ATGGCGTACG-TTCGATCGATTAGCGC--TATGAAAGCGCTGACCTGTTCGATCGATGCATGCATGCAAGCTAGC
>gamma sample member three
ATGGCATACGATTCGATCGAT---GCGCGATATGAAAGCGCTGACCTGATCGATCGTTGCATGCATGCAAGCTAGC
>delta sample member four
ATGGCGTACGATTCGTTCGATTAGCGCGATATGAAAGCGCTGAC--GATCGATCGATGCATGCATGCAAGCTTGC
EOF

# Waits until a window whose name contains the text is mapped, then captures the screen.
shoot() {
    local name=$1 png=$2
    shift 2
    XDG_CONFIG_HOME="$work/config-$name" XDG_DATA_HOME="$work/data-$name" \
        xvfb-run -a -s "-screen 0 1280x860x24" bash -c '
            title=$1 png=$2; shift 2
            "$@" >"'"$work"'/app.log" 2>&1 &
            app=$!
            for _ in $(seq 1 600); do
                xwininfo -root -tree 2>/dev/null | grep -q "\"$title" && break
                sleep 0.1
            done
            sleep 1.5
            import -window root "$png"
            kill "$app" 2>/dev/null || true
            wait "$app" 2>/dev/null || true
        ' shoot "$name" "$png" "$@"
    echo "wrote $png"
}

shoot Untitled "$out/empty.png" "${run[@]}"
shoot sample.embl "$out/file.png" "${run[@]}" "$work/sample.embl"
shoot alignment.fasta "$out/alignment.png" "${run[@]}" "$work/alignment.fasta"
