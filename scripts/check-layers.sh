#!/usr/bin/env bash
# Fails when a file includes a header from a floor above its own. Floors run
# bottom to top; folders on one line share a floor and may include each
# other. A file belongs to the longest folder that holds it.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(
  "plugins/include"
  "platform"
  "engine"
  "game/foundation"
  "game/app/shared"
  "game/map"
  "game/units"
  "game/battle"
  "game/scenario"
  "game/screens game/gui game/app/gui game/net"
  "game/app"
  "plugins tools"
)

grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' platform engine game plugins tools |
  awk -v list="$(printf '%s\n' "${floors[@]}")" '
    BEGIN {
      n = split(list, lines, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(lines[i], dirs, " ")
        for (j = 1; j <= m; ++j) level[dirs[j]] = i
      }
    }
    # The floor of a path: its longest folder with a floor, 0 when none.
    function floorOf(path,   dir) {
      dir = path
      while (sub(/\/[^\/]*$/, "", dir))
        if (dir in level) return level[dir]
      return 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
      if (header !~ /\//) {
        dir = file; sub(/[^\/]*$/, "", dir)
        header = dir header
      }
      from = floorOf(file); to = floorOf(header)
      if (from && to > from) {
        printf "%s includes %s from a floor above its own\n", file, header
        bad = 1
      }
    }
    END { exit bad }'

# The layout binding shares the GUI platform's floor but takes of the
# application only its shared state: the platform reaches it through hooks.
if grep -rnE --include='*.h' --include='*.cpp' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/app/' game/gui | grep -v '"game/app/shared/'; then
  echo "game/gui includes from game/app beyond game/app/shared"
  exit 1
fi
