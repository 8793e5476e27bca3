#!/usr/bin/env bash
# What a user of a native database pays, measured on whole program runs:
#   bench/bench_databases.sh [BUILD-DIR] [MEGABYTES]
# - indexing MEGABYTES (100) of EMBL entries with "mrs.pl" (megabytes per second);
# - a word query and the fetch of one entry through "db.rb" (milliseconds per run, the
#   median of 21 runs), beside the start of a plain `ruby -e ''` for comparison.
# The entries are emboss-test's EMBL entries of ordinary size (under 20 kB; its few
# megabase entries would make the figure one of sequence lines), copied under new
# identifiers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
megabytes=${2:-100}
mrs=$build/lib/tarmelo/quarrow/mrs/bin/mrs.pl
[ -x "$mrs" ] || { echo "bench_databases: build the tree first ($mrs is missing)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package="$work/Bench Database.tdb"
mkdir -p "$package/data" "$package/raw/database"

ruby --disable-gems - "$package/raw/database/file1.embl" "$megabytes" <<'RUBY'
entries = Dir['/usr/share/EMBOSS/test/embl/*.dat'].sort
          .flat_map { |file| File.binread(file).split(%r{^//\n}).map { |e| e + "//\n" } }
          .select { |entry| entry.start_with?('ID ') && entry.size < 20_000 }
limit = Integer(ARGV[1]) * 1_000_000
File.open(ARGV[0], 'wb') do |out|
  n = 0
  while out.pos < limit
    entry = entries[n % entries.size]
    id = format('BN%07d', n)
    out.write(entry.sub(/\AID   [^;\s]+/, "ID   #{id}").sub(/^AC   [^;\s]+/, "AC   #{id}"))
    n += 1
  end
  File.write("#{ARGV[0]}.count", n.to_s)
end
RUBY
count=$(cat "$package/raw/database/file1.embl.count")
rm "$package/raw/database/file1.embl.count"
middle=$(printf 'BN%07d' $((count / 2)))
bytes=$(stat -c %s "$package/raw/database/file1.embl")

start=$(date +%s.%N)
MRS_DATA_DIR="$package/data" MRS_RAW_DIR="$package/raw/" MRS_SCRIPT_DIR="$root/resources/mrs" \
    "$mrs" create -d database -s embl >/dev/null
end=$(date +%s.%N)
ruby --disable-gems -e 'b, s, e = ARGV.first(3).map(&:to_f); printf("indexing: %.1f MB (%d entries) in %.2f s = %.1f MB/s (goal >= 10)\n", b / 1e6, ARGV[3].to_i, e - s, b / 1e6 / (e - s))' \
    "$bytes" "$start" "$end" "$count"

client=$root/resources/dbclient/db.rb
location="file://$(printf '%s' "$package/data" | sed 's/ /%20/g')"
median_ms() {
    ruby --disable-gems -e '
      times = Array.new(21) do
        t = Process.clock_gettime(Process::CLOCK_MONOTONIC)
        system(*ARGV, out: File::NULL, err: File::NULL) or abort("failed: #{ARGV.join(" ")}")
        Process.clock_gettime(Process::CLOCK_MONOTONIC) - t
      end
      printf("%.1f", times.sort[10] * 1000)' -- "$@"
}
echo "plain \`ruby -e ''\` start: $(median_ms ruby -e '') ms"
echo "word query (rhodopsin receptor): $(median_ms "$client" "mrs.query@$location" database 'rhodopsin receptor') ms (goal < 50)"
echo "field query (os:rattus): $(median_ms "$client" "mrs.query@$location" database 'os:rattus') ms"
echo "fetch one entry ($middle): $(median_ms "$client" "mrs.fetch@$location" database "$middle") ms (goal < 20)"
echo "databank: $(stat -c %s "$package/data/database") bytes for $bytes bytes of entries"
