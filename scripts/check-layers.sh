#!/usr/bin/env bash
# Checks the include rules the linker cannot: no file includes a header of a layer above its
# own, and outside host/ no file includes the third-party, POSIX file-system or memory-mapping
# headers the host wraps (they live in /usr/include, which every include path reaches). The
# links of the tower are checked by the build itself.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' '*.c' |
  xargs -0 grep -HE '^[[:space:]]*#[[:space:]]*include' |
  awk '
    BEGIN {
      n = split("host foundation platform ui picture paint studio app", tower, " ")
      for (i = 1; i <= n; i++) rank[tower[i]] = i
      wrapped = "^(SDL[^>]*|GL/.*|png\\.h|pngconf\\.h|jpeglib\\.h|jerror\\.h|turbojpeg\\.h|tiff.*\\.h|gif_lib\\.h|lcms2.*\\.h|zlib\\.h|X11/.*|sys/stat\\.h|sys/statvfs\\.h|sys/mman\\.h|dirent\\.h|fcntl\\.h|ftw\\.h)$"
    }
    function layer(path) {
      split(path, parts, "/")
      return parts[1]
    }
    {
      file = $0; sub(/:.*/, "", file)
      inc = $0; sub(/^[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", inc); sub(/[">].*/, "", inc)
      own = layer(file)
      if ((own in rank) && (layer(inc) in rank) && rank[layer(inc)] > rank[own]) {
        print file ": includes " inc " from a layer above its own"; bad = 1
      }
      if (own != "host" && inc ~ wrapped) {
        print file ": includes <" inc ">, which only host/ may see"; bad = 1
      }
      # unistd.h carries file-system calls too; tests may use it to control processes.
      if (own != "host" && inc == "unistd.h" && file !~ /\/tests\//) {
        print file ": includes <unistd.h>, which only host/ and tests may see"; bad = 1
      }
    }
    END { if (bad) { print "layer check failed"; exit 1 } }
  '
