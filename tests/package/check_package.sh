#!/usr/bin/env bash
# One check of the Debian package built by scripts/package.sh:
#   check_package.sh CHECK PACKAGE-DIR VERSION SOURCE-DIR
# CHECK is one of
#   contents  every program and stand-in in /usr/bin with its manual page; each service's unit,
#             desktop entry and program together; the demo, the documents, the registry file
#   control   version, architecture, dependencies computed from the libraries, the conffile,
#             the maintainer scripts
#   lintian   no error, and every warning one that README.md lists with its reason
#   units     systemd-analyze verify of every unit, against the unpacked programs
#   versions  every program's --version, run from the unpacked tree, names it and the version
# Exits 77 (skipped) when no package was built.
set -euo pipefail
check=$1 dir=$2 version=$3 source=$4

arch=$(dpkg --print-architecture)
deb="$dir/orvanta_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  echo "no package at $deb (scripts/package.sh builds it): skipped"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d /tmp/orvanta-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root"
programs=()
for p in "$root"/usr/bin/*; do programs+=("$(basename "$p")"); done
[ ${#programs[@]} -gt 0 ] || fail "no program in /usr/bin"

case "$check" in
  contents)
    listing=$(dpkg-deb -c "$deb")
    for p in "${programs[@]}"; do
      [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
      [ -s "$root/usr/share/man/man1/$p.1.gz" ] || fail "no manual page for $p"
      if [ -s "$root/usr/share/man/man1/$p.1.gz" ]; then
        # The page names the program and carries the text of its --help.
        page=$(zcat "$root/usr/share/man/man1/$p.1.gz")
        grep -qF -- "${p//-/\\-} \\- " <<<"$page" || fail "$p.1 has no name line"
        grep -q '^\.SH DESCRIPTION' <<<"$page" || fail "$p.1 has no description from --help"
        if grep -q '?????' <<<"$page"; then fail "$p.1 lost its Chinese text"; fi
      fi
    done
    # The programs and stand-ins every build with windows makes.
    for p in waiterhub shoplink shoplink-admin radiohub frontdesk-sim devclient handset-sim \
      platform-sim; do
      [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is missing"
    done
    # A service's program, unit and desktop entry come together (backupkeeper too, once built).
    for program in waiterhub shoplink radiohub backupkeeper; do
      unit="$root/lib/systemd/system/orvanta-$program.service"
      entry="$root/usr/share/applications/orvanta-$program.desktop"
      if [ -x "$root/usr/bin/$program" ]; then
        [ -f "$unit" ] || fail "$program has no unit"
        [ -f "$entry" ] || fail "$program has no desktop entry"
        grep -qx "ExecStart=/usr/bin/$program --headless --home /var/lib/orvanta/$program" "$unit" ||
          fail "orvanta-$program.service does not start $program headless in its folder"
        grep -qx "Exec=/usr/libexec/orvanta/run-on-desktop $program" "$entry" ||
          fail "orvanta-$program.desktop does not start $program"
      else
        [ ! -e "$unit" ] || fail "orvanta-$program.service without its program"
        [ ! -e "$entry" ] || fail "orvanta-$program.desktop without its program"
      fi
    done
    for f in usr/share/orvanta/demo/radaru.ini usr/share/orvanta/demo/txt \
      usr/share/doc/orvanta/README.md usr/share/doc/orvanta/copyright \
      usr/share/doc/orvanta/changelog.gz usr/share/doc/orvanta/docs/waiterhub.md \
      etc/orvanta/registry.ini usr/share/icons/hicolor/scalable/apps/orvanta.svg; do
      [ -e "$root/$f" ] || fail "/$f is missing"
    done
    [ -x "$root/usr/libexec/orvanta/run-on-desktop" ] || fail "run-on-desktop is not executable"
    # Every file belongs to root; the program folders are made on the machine, never shipped.
    if grep -v ' root/root ' <<<"$listing" | grep -q .; then fail "files not owned by root/root"; fi
    if grep -q '\./var/' <<<"$listing"; then fail "the package ships files under /var"; fi
    ;;

  control)
    info=$(dpkg-deb -I "$deb")
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = orvanta ] || fail "package name $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
    [ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
    changelog=$(zcat "$root/usr/share/doc/orvanta/changelog.gz" | head -1)
    [[ "$changelog" == "orvanta ($version) "* ]] || fail "changelog starts with: $changelog"
    depends=$(field Depends)
    # From dpkg-shlibdeps: the C library and Qt with versions, none written by hand.
    for lib in 'libc6 (>=' 'libqt6core6 (>=' 'libsqlite3-0 (>=' 'libsystemd0' 'adduser'; do
      [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
    done
    [ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/orvanta/registry.ini ] ||
      fail "registry.ini is not the conffile"
    for script in postinst prerm postrm; do
      grep -q " $script" <<<"$info" || fail "no $script"
      text=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script")
      sh -n <<<"$text" || fail "$script is no valid shell script"
      # Each names every unit in the package, and none that is not.
      for unit in "$root"/lib/systemd/system/*.service; do
        grep -q "$(basename "$unit")" <<<"$text" || fail "$script does not name $(basename "$unit")"
      done
      if grep -o 'orvanta-[a-z]*\.service' <<<"$text" | while read -r u; do
        [ -f "$root/lib/systemd/system/$u" ] || echo "$u"; done | grep -q .; then
        fail "$script names a unit the package lacks"
      fi
    done
    # The units are installed, never enabled or started by the package.
    if dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -v '^[[:space:]]*#' |
      grep -Eq '\b(enable|start)\b'; then
      fail "postinst enables or starts a unit"
    fi
    ;;

  lintian)
    command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
    out=$(lintian --no-cfg --display-level '>=warning' "$deb" 2>&1) || true
    echo "$out"
    if grep -q '^E: ' <<<"$out"; then fail "lintian reports errors"; fi
    # Each warning that stays is listed in the README with its reason.
    for tag in $(grep '^W: ' <<<"$out" | awk '{print $3}' | sort -u); do
      grep -q "\`$tag\`" "$source/README.md" || fail "lintian warning $tag is not explained in README.md"
    done
    ;;

  units)
    command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: skipped"; exit 77; }
    units=("$root"/lib/systemd/system/*.service)
    [ -e "${units[0]}" ] || fail "no unit"
    for unit in "${units[@]}"; do
      name=$(basename "$unit")
      # The unit as installed, with its program taken from the unpacked tree.
      sed "s#/usr/bin/#$root/usr/bin/#g" "$unit" >"$work/$name"
      out=$(systemd-analyze verify --man=no "$work/$name" 2>&1) || fail "$name: verify failed"
      if [ -n "$out" ]; then
        echo "$out"
        fail "$name: systemd-analyze verify complains"
      fi
      # What the services rely on: the bus, the folder, the watchdog, the hardening.
      for line in "User=orvanta" "Environment=ORVANTA_BUS=/run/orvanta" "RuntimeDirectory=orvanta" \
        "RuntimeDirectoryPreserve=yes" "Restart=on-failure" "NoNewPrivileges=yes" \
        "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes"; do
        grep -qx "$line" "$unit" || fail "$name lacks $line"
      done
      program=${name#orvanta-}
      program=${program%.service}
      grep -qx "ReadWritePaths=/var/lib/orvanta/$program" "$unit" ||
        fail "$name does not write in /var/lib/orvanta/$program"
      [ -s "$root/usr/share/man/man1/$program.1.gz" ] || fail "$name: Documentation names no page"
      case "$program" in
        waiterhub|shoplink)
          grep -qx "Type=notify" "$unit" || fail "$name is not Type=notify"
          grep -q "^WatchdogSec=" "$unit" || fail "$name has no watchdog" ;;
        radiohub)
          grep -qx "SupplementaryGroups=dialout" "$unit" || fail "$name is not in dialout" ;;
      esac
    done
    ;;

  versions)
    for p in "${programs[@]}"; do
      out=$(env -u LD_LIBRARY_PATH -u ORVANTA_HOME QT_QPA_PLATFORM=offscreen \
        timeout 20 "$root/usr/bin/$p" --version 2>&1) || fail "$p --version ended with $?"
      [ "$out" = "$p $version" ] || fail "$p --version says \"$out\", not \"$p $version\""
    done
    ;;

  *) echo "unknown check $check" >&2; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$check: $failures failure(s) in $deb"
  exit 1
fi
echo "$check: $deb passes"
