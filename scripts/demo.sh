#!/usr/bin/env bash
# Installs what is missing, builds, and runs tshost on the bundled printer example with a case
# that every one of the three questions answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build/release
build/release/bin/tshost run examples/printer/printer.net \
    ProductClass=MF-500 SourceId=ENGINE EventId=1001 'EventData=tray=2,EC=J02,page=14'
