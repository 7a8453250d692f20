#!/bin/sh
# Installs the named Debian packages that are missing; quiet when all are present.
set -eu
missing=""
for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
echo "apt-get install:$missing"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold dpkg's lock (parallel suites, a second checkout): wait for it.
lock="-o DPkg::Lock::Timeout=900"
# shellcheck disable=SC2086
apt-get $lock update -qq
# shellcheck disable=SC2086
apt-get $lock install -y -qq --no-install-recommends $missing
