#!/usr/bin/env bash
# Builds a desktop release from an application folder (the folder that holds
# the `corvane` executable) and signs it with minisign, laid out the way the
# reference service's /main/api/desktop/update endpoint reads it. The archive
# always holds the marker `.corvane-app` (the updater only replaces a folder
# that has it), and the signature's trusted comment names the release,
# "corvane <version> <target>-<arch>", which the updater checks:
#
#   <releases>/<version>/<target>-<arch>.tar.gz(.minisig) and release.json
#
# Usage: scripts/make-release.sh -a APP_DIR -v VERSION -k SECRET_KEY [-r RELEASES_DIR]
#                                [-t TARGET] [-m ARCH] [-n NOTES]
# RELEASES_DIR defaults to var/demo/releases (the data folder of `make run`).
# The public key that the host must be built with (CORVANE_UPDATER_PUBKEY) or
# started with (CORVANE_UPDATE_PUBKEY) is the Base64 of the .pub file:
#   base64 -w0 minisign.pub
set -euo pipefail

app= version= key= releases=var/demo/releases target=linux arch=$(uname -m) notes=
while getopts "a:v:k:r:t:m:n:h" opt; do
  case $opt in
    a) app=$OPTARG ;;
    v) version=$OPTARG ;;
    k) key=$OPTARG ;;
    r) releases=$OPTARG ;;
    t) target=$OPTARG ;;
    m) arch=$OPTARG ;;
    n) notes=$OPTARG ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
  esac
done
[ -n "$app" ] && [ -n "$version" ] && [ -n "$key" ] || { sed -n '2,20p' "$0"; exit 2; }
[ -x "$app/corvane" ] || { echo "make-release: $app has no corvane executable" >&2; exit 1; }
[[ $version =~ ^v*[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?$ ]] || { echo "make-release: $version is not a version" >&2; exit 1; }
[[ $target$arch =~ ^[A-Za-z0-9_]+$ ]] || { echo "make-release: bad target or arch" >&2; exit 1; }
command -v minisign >/dev/null || { echo "make-release: minisign is not installed (scripts/install-deps.sh)" >&2; exit 1; }

out="$releases/$version"
archive="$out/$target-$arch.tar.gz"
mkdir -p "$out"
# The archive holds the folder's contents; the updater unpacks them in place of the installed folder.
marker=
if [ ! -f "$app/.corvane-app" ]; then
  marker=$(mktemp -d)
  trap 'rm -rf "$marker"' EXIT
  printf 'Corvane application folder: the updater replaces this whole folder.\n' >"$marker/.corvane-app"
fi
tar --sort=name --owner=0 --group=0 --numeric-owner -czf "$archive" -C "$app" . ${marker:+-C "$marker" ./.corvane-app}
rm -f "$archive.minisig"
minisign -S -s "$key" -m "$archive" -x "$archive.minisig" -t "corvane $version $target-$arch" >/dev/null
pub_date=$(date -u +%Y-%m-%dT%H:%M:%SZ)
if command -v python3 >/dev/null; then
  NOTES=$notes PUB_DATE=$pub_date python3 -c 'import json, os; print(json.dumps({"notes": os.environ["NOTES"], "pub_date": os.environ["PUB_DATE"]}))' >"$out/release.json"
else
  printf '{"pub_date":"%s"}\n' "$pub_date" >"$out/release.json"
fi
echo "$archive"
