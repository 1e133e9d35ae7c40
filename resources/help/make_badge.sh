#!/bin/bash
# Draws the credits page's badge, BuiltWithQt.png (75 x 82): the words
# "Built with Qt" on a plain green plate in the credits' link colour.
# Needs ImageMagick and the DejaVu fonts (tools/setup.sh installs both).
#   resources/help/make_badge.sh [output.png]
set -euo pipefail
out="${1:-$(dirname "$0")/BuiltWithQt.png}"
convert -size 75x82 xc:none \
    -fill 'rgb(65,205,82)' -draw 'roundrectangle 1,1 73,80 8,8' \
    -fill 'rgb(24,21,22)' -font DejaVu-Sans -pointsize 12 -gravity north -annotate +0+10 'Built with' \
    -font DejaVu-Sans-Bold -pointsize 32 -gravity north -annotate +0+30 'Qt' \
    -strip "PNG32:$out"
