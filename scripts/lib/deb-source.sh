# shellcheck shell=bash
# Fetches a Debian source package without changing the machine's apt configuration or state:
# the deb-src entries, derived from the machine's own deb entries so that no archive host is
# named here, go into a private sources folder, and apt keeps the source indexes and its cache in
# private folders too, for these calls only. /etc/apt and /var/lib/apt/lists stay as they are,
# and no root rights are needed.
#
#   source scripts/lib/deb-source.sh
#   deb_source_fetch PACKAGE DEST WORK
#       Unpacks PACKAGE's source into DEST as `apt-get source` does, with WORK, an empty folder
#       that the caller removes, for apt's sources, indexes and cache.

# Writes into FOLDER one deb-src entry for each enabled deb entry of the machine's sources.
deb_source_entries() {
    local folder=$1
    local dir=/etc/apt/sources.list.d
    local sources=() lists=() file
    for file in "$dir"/*.sources; do
        [[ -e $file ]] && sources+=("$file")
    done
    for file in /etc/apt/sources.list "$dir"/*.list; do
        [[ -e $file ]] && lists+=("$file")
    done
    mkdir -p "$folder"
    local written=0
    if ((${#sources[@]} > 0)); then
        # deb822: each enabled stanza whose Types include deb, again with Types: deb-src.
        awk '
            function flush() {
                if (n > 0 && is_deb && !disabled) {
                    if (printed++) print ""
                    for (i = 1; i <= n; i++) print lines[i]
                }
                n = 0; is_deb = 0; disabled = 0
            }
            FNR == 1 { flush() }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            tolower($0) ~ /^types:/ {
                split(substr($0, 7), types, /[ \t]+/)
                for (k in types) if (types[k] == "deb") is_deb = 1
                lines[++n] = "Types: deb-src"
                next
            }
            tolower($0) ~ /^enabled:[ \t]*no/ { disabled = 1 }
            { lines[++n] = $0 }
            END { flush() }' "${sources[@]}" >"$folder/deb-src.sources"
        [[ -s $folder/deb-src.sources ]] && written=1
    fi
    if ((${#lists[@]} > 0)); then
        # One-line format: each deb line, again as deb-src.
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "${lists[@]}" >"$folder/deb-src.list"
        [[ -s $folder/deb-src.list ]] && written=1
    fi
    if ((written == 0)); then
        echo "no apt source entries to derive deb-src entries from" >&2
        return 1
    fi
}

deb_source_fetch() {
    local package=$1 dest=$2 work=$3
    deb_source_entries "$work/sources.list.d"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$dest"
    # The main sources list is a name that does not exist, so only the private entries count.
    local apt_options=(
        -o "Dir::Etc::SourceList=$work/sources.list"
        -o "Dir::Etc::SourceParts=$work/sources.list.d"
        -o "Dir::State::Lists=$work/lists"
        -o "Dir::Cache=$work/cache"
    )
    # As root apt downloads as the user _apt, who cannot enter a folder in root's home; it would
    # fall back to root with a warning for every file.
    if [[ $(id -u) -eq 0 ]]; then apt_options+=(-o APT::Sandbox::User=root); fi
    apt-get -q "${apt_options[@]}" update >"$work/update.log" 2>&1 ||
        { cat "$work/update.log" >&2; return 1; }
    (cd "$dest" && apt-get -q "${apt_options[@]}" source "$package")
}
