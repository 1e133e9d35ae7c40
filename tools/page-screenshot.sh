#!/bin/bash
# Takes a picture of one page of the console over a sample show, on an
# 800x480 virtual X screen (xvfb-run -s "-screen 0 800x480x24").
#   tools/page-screenshot.sh <page id | demo | fields> [output.png] [script]
# The page id is an E_PageId (0 Home ... 40 Credits); "demo" shows the touch
# widgets' demo page, "fields" a page of text fields for the on-screen
# keyboard; an id without a page object in the program shows its extra page
# (tests/widgets/ProgramPageVisits.cpp). The script (see
# tests/widgets/page_screenshot.cpp) plays touches, keys, faders, wings and
# input overrides before the picture, for instance
#   tools/page-screenshot.sh demo docs/screens/widgets-demo.png "w:2600"
#   tools/page-screenshot.sh 23 docs/screens/pin-unlock.png "pin:unlock t:btn1 t:btn7"
#   tools/page-screenshot.sh 0 home.png "wing:1:on kd:200 ku:200 k:rec ovr:0"
#   tools/page-screenshot.sh 4 patch.png "wing:1:on k:nav g:4 t:btnDec10"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
page="${1:?usage: tools/page-screenshot.sh <page id | demo | fields> [output.png] [script]}"
exec "$root/tools/take-screenshot.sh" page_screenshot tests/widgets/page_screenshot 800x480x24 \
    "${2:-$build/page-$page.png}" "$page" "${3:-}"
