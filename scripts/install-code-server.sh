#!/bin/sh
# Installs the editor build that the end-to-end and package tests run against:
# code-server 4.100.3 from the npm registry, pinned with its whole tree by
# e2e/code-server/package-lock.json (the editor's own nested trees carry their
# shrinkwrap files), into a folder outside the checkout.
#
# Usage: install-code-server.sh   (CODE_SERVER_DIR picks the folder)
# Prints nothing and does nothing when that folder already holds this pin.
#
# Why the install looks like this:
# - `npm install -g` fails for this package as root; a plain local folder works.
# - Its postinstall runs npm again inside lib/vscode and refuses to run as root
#   without unsafe-perm; the native modules build with node-gyp against the
#   Debian Node headers (nodedir=/usr) so no headers are downloaded, and the
#   kerberos module needs libkrb5-dev.
# - @vscode/ripgrep's postinstall downloads a ripgrep release unless the
#   archive is already in its cache, os.tmpdir()/vscode-ripgrep-cache-VERSION;
#   the machine reaches no download host, so Debian's rg is packed there.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
pin="$root/e2e/code-server"
dir=${CODE_SERVER_DIR:-/opt/quillvane-code-server-4.100.3}
bin="$dir/node_modules/.bin/code-server"

stamp="$dir/.installed-lock"
if [ -x "$bin" ] && cmp -s "$pin/package-lock.json" "$stamp"; then
    exit 0
fi

"$root/scripts/apt-install.sh" libkrb5-dev ripgrep python3 g++ make pkg-config

echo "installing code-server into $dir"
rm -rf "$dir"
mkdir -p "$dir"
cp "$pin/package.json" "$pin/package-lock.json" "$dir/"

# The ripgrep package's version and asset name, as its postinstall forms them.
rg_version=1.15.11
rg_asset=ripgrep-v13.0.0-10-x86_64-unknown-linux-musl.tar.gz
tmp="$dir/.install-tmp"
mkdir -p "$tmp/vscode-ripgrep-cache-$rg_version"
tar -czf "$tmp/vscode-ripgrep-cache-$rg_version/$rg_asset" -C /usr/bin rg

(
    cd "$dir"
    TMPDIR=$tmp \
    npm_config_unsafe_perm=true \
    npm_config_yes=true \
    npm_config_nodedir=/usr \
    npm ci --no-audit --no-fund
)

# The nested install must have taken the seeded archive, not a download; the
# version check gets a throwaway config folder, since code-server writes one.
"$dir/node_modules/code-server/lib/vscode/node_modules/@vscode/ripgrep/bin/rg" --version >/dev/null
XDG_CONFIG_HOME=$tmp "$bin" --version
rm -rf "$tmp"
cp "$pin/package-lock.json" "$stamp"
