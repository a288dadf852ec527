#!/usr/bin/env bash
# A fleet's replay: the accounting save (the fiscal year moved one year ahead)
# replayed over COUNT working folders, one after the other, as a script that
# prepares many companies runs it; then the same durable UPDATEs made by the
# sqlite3 shell over COUNT other copies of the same folder. Prints the total
# and the time per folder of each, and their ratio. The copies are made
# before the clock starts; everything made is removed.
#
# Usage: bench/replay_fleet.sh [COUNT [FOLDER]]
#        (1000 folders; FOLDER defaults to the current one, so the files go to
#        the disk the bench is started on). The programs are taken from
#        build/bin unless Q7_PROGRAM and Q7_SAMPLEDATA name them.
set -euo pipefail

count=${1:-1000}
base=${2:-$PWD}
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${Q7_PROGRAM:-$here/build/bin/q7UpdateModulo}")
sampledata=$(realpath "${Q7_SAMPLEDATA:-$here/build/bin/q7SampleData}")
[[ $count =~ ^[1-9][0-9]*$ ]] || { echo "COUNT is a whole number from 1: $count" >&2; exit 64; }

work=$(mktemp -d "$base/replay_fleet-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$sampledata" "$work/muestra" "$work/programa" >/dev/null

year=$(sqlite3 "$work/muestra/DataSistema/q7CEmpresas.dat" \
  "SELECT substr(FECHA_INIEJER, 1, 4) + 1 FROM q7CEmpresas WHERE CODIGO = 'DEMO'")
printf '[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=%s\n' "$year" >"$work/contabilidad.ini"

# The rows one replay leaves, as the floor's UPDATEs.
cp -a "$work/muestra" "$work/referencia"
(cd "$work/referencia" && "$program" 2 --answers "$work/contabilidad.ini" >/dev/null)
{
  echo "ATTACH 'DataDemo/DATA/q7CActivos.dat' AS activos;"
  echo "BEGIN;"
  sqlite3 "$work/referencia/DataDemo/DATA/q7CActivos.dat" \
    "SELECT 'UPDATE activos.q7CActivos SET FECHA_ADQ = ' || quote(FECHA_ADQ) || ', FECHA_INC = ' || quote(FECHA_INC)
            || ', FECHA_INICIO = ' || quote(FECHA_INICIO) || ', FECHA_DEPINI = ' || quote(FECHA_DEPINI)
            || ', FECHA_ULTDEP = ' || quote(FECHA_ULTDEP) || ' WHERE CODIGO = ' || quote(CODIGO) || ';'
     FROM q7CActivos"
  sqlite3 "$work/referencia/DataSistema/q7CEmpresas.dat" \
    "SELECT 'UPDATE main.q7CEmpresas SET PERIODOS = ' || quote(PERIODOS) || ', FECHA_INIEJER = ' || quote(FECHA_INIEJER)
            || ', FECHA_FINEJER = ' || quote(FECHA_FINEJER) || ', FECHA_ULTDEPREC = ' || quote(FECHA_ULTDEPREC)
            || ' WHERE CODIGO = ''DEMO'';'
     FROM q7CEmpresas WHERE CODIGO = 'DEMO'"
  echo "COMMIT;"
} >"$work/floor.sql"

for kind in replay floor; do
  mkdir "$work/$kind"
  for ((i = 0; i < count; i++)); do cp -a "$work/muestra" "$work/$kind/$i"; done
done
sync

now() { date +%s.%N; }
failed=0
start=$(now)
for ((i = 0; i < count; i++)); do
  (cd "$work/replay/$i" && "$program" 2 --answers "$work/contabilidad.ini" >/dev/null) || failed=$((failed + 1))
done
replay=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')
start=$(now)
for ((i = 0; i < count; i++)); do
  (cd "$work/floor/$i" && sqlite3 -bail DataSistema/q7CEmpresas.dat ".read $work/floor.sql") || failed=$((failed + 1))
done
floor=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

printf '%d folders in %s (copies made before the clock)\n' "$count" "$base"
printf '| replays | total | per folder | sqlite3 shell total | per folder | ratio |\n'
printf '|------:|------:|------:|------:|------:|------:|\n'
awk -v n="$count" -v r="$replay" -v f="$floor" \
  'BEGIN { printf "| %d | %.2f s | %.1f ms | %.2f s | %.1f ms | %.2fx |\n", n, r, r * 1000 / n, f, f * 1000 / n, r / f }'
if ((failed > 0)); then
  echo "$failed runs failed" >&2
  exit 1
fi
