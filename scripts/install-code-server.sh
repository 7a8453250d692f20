#!/bin/sh
# Installs the editor builds that the end-to-end tests run against: code-server
# from the npm registry, each pinned with its whole tree by
# e2e/code-server/VERSION/package-lock.json (the editor's own nested trees carry
# their shrinkwrap files), into /opt/quillvane-code-server-VERSION, with the
# Node that build needs (e2e/builds.json).
#
# Usage: install-code-server.sh [VERSION...]   (default: every build in the table)
# Does nothing for a build whose folder already holds its pin.
#
# Why the install looks like this:
# - `npm install -g` fails for this package as root; a plain local folder works.
# - Its postinstall runs npm again inside lib/vscode and refuses to run as root
#   without unsafe-perm; the native modules build with node-gyp against the
#   headers of the Node that runs the build (nodedir), so no headers are
#   downloaded. kerberos needs libkrb5-dev, keytar (older builds) libsecret-1-dev.
# - Older builds' @vscode/ripgrep postinstall downloads a ripgrep release unless
#   the archive is already in its cache under os.tmpdir(); the machine reaches
#   no download host, so Debian's rg is packed there under the name it expects.
#   Newer builds ship the binaries in the package.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/e2e/builds.json"
field() { node -e 'const b = require(process.argv[1])[process.argv[2]]; if (!b) process.exit(1); console.log(b[process.argv[3]] ?? "")' "$table" "$1" "$2"; }
[ $# -gt 0 ] || set -- $(node -e 'console.log(Object.keys(require(process.argv[1])).join(" "))' "$table")

for version in "$@"; do
    pin="$root/e2e/code-server/$version"
    dir=/opt/quillvane-code-server-$version
    stamp="$dir/.installed-lock"
    if [ -x "$dir/node_modules/.bin/code-server" ] && cmp -s "$pin/package-lock.json" "$stamp"; then
        continue
    fi
    node_version=$(field "$version" node) || { echo "install-code-server: $version is not in $table" >&2; exit 1; }
    rg_cache=$(field "$version" ripgrepCache)

    "$root/scripts/apt-install.sh" libkrb5-dev libsecret-1-dev ripgrep python3 g++ make pkg-config
    if [ "$node_version" = system ]; then
        node_home=/usr node_bin=/usr/bin
    else
        node_home=$("$root/scripts/install-node.sh" "$node_version") node_bin=$node_home/../.bin
    fi

    echo "installing code-server $version into $dir"
    start=$(date +%s)
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$pin/package.json" "$pin/package-lock.json" "$dir/"
    tmp="$dir/.install-tmp"
    mkdir -p "$tmp"
    if [ -n "$rg_cache" ]; then
        mkdir -p "$tmp/$(dirname "$rg_cache")"
        tar -czf "$tmp/$rg_cache" -C /usr/bin rg
    fi
    # The build's Node (and its pinned npm, when the toolchain has one) first on
    # PATH, so the nested installs and native builds use them too.
    (
        cd "$dir"
        PATH=$node_bin:$PATH \
        TMPDIR=$tmp \
        npm_config_unsafe_perm=true \
        npm_config_yes=true \
        npm_config_nodedir=$node_home \
        npm ci --no-audit --no-fund
    )

    # The nested install must have taken the seeded archive or the shipped
    # binary, not a download; the version check gets a throwaway config
    # folder, since code-server writes one.
    modules=$dir/node_modules/code-server/lib/vscode/node_modules/@vscode
    rg_found=
    for rg in "$modules/ripgrep/bin/rg" "$modules/ripgrep-universal/bin/linux-x64/rg"; do
        if [ -x "$rg" ]; then "$rg" --version >/dev/null; rg_found=$rg; fi
    done
    [ -n "$rg_found" ] || { echo "install-code-server: no ripgrep under $modules" >&2; exit 1; }
    XDG_CONFIG_HOME=$tmp "$node_bin/node" "$dir/node_modules/code-server/out/node/entry.js" --version
    rm -rf "$tmp"
    cp "$pin/package-lock.json" "$stamp"
    echo "installed code-server $version in $(( $(date +%s) - start )) s"
done
