#!/usr/bin/env bash
# Builds the Debian package from ./build (built before), unpacks it into a
# scratch root and checks it: no file below /usr/local, owners and modes,
# stripped programs, both systemd units and the system unit's hardening, the
# maintainer scripts, lintian (errors fail; warnings are listed). Then the
# system unit's ExecStartPre= and ExecStart= command lines run from the scratch
# root against an emulated controller bus (tests/packaging).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

failures=0
fail() {
  echo "package: $*" >&2
  failures=$((failures + 1))
}

rm -f "$build"/tarvexfile_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tarvexfile_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "package: cpack made no package" >&2; exit 1; }
echo "package: $deb, $(du -k "$deb" | cut -f1) kB, installed size $(dpkg-deb -f "$deb" Installed-Size) kB"

root=$(mktemp -d /tmp/tarvex-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
listing="$root.list"
trap 'rm -rf "$root" "$listing"' EXIT
dpkg-deb -c "$deb" >"$listing"

# What the package needs at run time beyond the library scan: the web
# interface's server libraries and the chart library its reports page loads.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6httpserver6 libqt6websockets6 libjs-chart.js libqt6sql6-sqlite qt6-qpa-plugins; do
  grep -Eq "(^|, )$package( |,|\$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# File list: the programs, their links, both units; nothing below /usr/local.
grep -q '\./usr/local' "$listing" && fail "files below /usr/local: $(grep -c '\./usr/local' "$listing")"
programs=(TarvexFile Watchdog tarvex-hub tarvex-setup tarvex-report)
for program in "${programs[@]}"; do
  grep -Eq "^-rwxr-xr-x root/root .* \./usr/lib/tarvexfile/$program\$" "$listing" ||
    fail "/usr/lib/tarvexfile/$program missing or not 0755 root:root"
  grep -Eq "^lrwxrwxrwx root/root .* \./usr/bin/$program -> \.\./lib/tarvexfile/$program\$" "$listing" ||
    fail "/usr/bin/$program is not a link to ../lib/tarvexfile/$program"
done
for unit in user/tarvexfile.service system/tarvex-hub.service; do
  grep -Eq "^-rw-r--r-- root/root .* \./usr/lib/systemd/$unit\$" "$listing" ||
    fail "/usr/lib/systemd/$unit missing or not 0644 root:root"
done
for doc in copyright changelog.gz; do
  grep -Eq "^-rw-r--r-- root/root .* \./usr/share/doc/tarvexfile/$doc\$" "$listing" ||
    fail "/usr/share/doc/tarvexfile/$doc missing"
done

# Modes: root owns everything; directories 0755; files 0644 except the
# programs; no set-id bit, nothing writable by group or others.
while read -r mode owner _ _ _ path _; do
  [ "$owner" = root/root ] || fail "$path owned by $owner"
  case "$mode" in
    d*) [ "$mode" = drwxr-xr-x ] || fail "$path has mode $mode" ;;
    l*) ;;
    -rwxr-xr-x) [[ "$path" == ./usr/lib/tarvexfile/* ]] || fail "$path is executable" ;;
    -rw-r--r--) ;;
    *) fail "$path has mode $mode" ;;
  esac
done <"$listing"

# Stripped: no symbol table and no debug information in any ELF file.
while IFS= read -r -d '' file; do
  if [ "$(head -c4 "$file" | od -An -c | tr -d ' ')" = 177ELF ]; then
    if readelf -S -W "$file" | grep -Eq '\] \.(symtab|debug_[a-z]+) '; then
      fail "${file#"$root"} is not stripped"
    fi
  fi
done < <(find "$root" -type f -print0)

# The system unit: the service user, the data folder and the hardening.
unit="$root/usr/lib/systemd/system/tarvex-hub.service"
for line in User=tarvex SupplementaryGroups=dialout Environment=TARVEX_PROGRAMDATA=/var/lib/tarvexfile \
  NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
  PrivateTmp=yes ReadWritePaths=/var/lib/tarvexfile Restart=always; do
  grep -qx "$line" "$unit" || fail "tarvex-hub.service lacks $line"
done
# Under systemd the daily restart only ends the hub; Restart=always brings it back.
exec_start="ExecStart=/usr/lib/tarvexfile/tarvex-hub --restart-by-service-manager"
grep -qx "$exec_start" "$unit" || fail "tarvex-hub.service lacks $exec_start"


# Maintainer scripts: executable and valid shell.
control="$root.control"
trap 'rm -rf "$root" "$listing" "$control"' EXIT
dpkg-deb -e "$deb" "$control"
for script in postinst prerm postrm; do
  [ -x "$control/$script" ] || fail "$script missing or not executable"
  sh -n "$control/$script" || fail "$script is not valid shell"
done

# lintian: errors fail, warnings are listed.
if command -v lintian >/dev/null; then
  report=$(lintian --no-tag-display-limit "$deb" 2>&1 || true)
  [ -z "$report" ] || echo "$report" | sed 's/^/lintian: /'
  errors=$(echo "$report" | grep -c '^E:' || true)
  [ "$errors" -eq 0 ] || fail "lintian reports $errors errors"
else
  fail "lintian is not installed (scripts/bootstrap.sh --package installs it)"
fi

# The unit's command lines, run from the scratch root against the bus.
TARVEX_PACKAGE_ROOT="$root" "$build/tests/tst_packagedservice" || fail "the packaged service test failed"

if [ "$failures" -ne 0 ]; then
  echo "package: $failures checks failed" >&2
  exit 1
fi
echo "package: all checks passed"
